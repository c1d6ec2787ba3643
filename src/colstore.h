/**@file   colstore.h
 * @brief  cost-quotient variable records
 */

#ifndef SLOTSOLVE_COLSTORE_H
#define SLOTSOLVE_COLSTORE_H

#include "scipapi.h"

#endif
