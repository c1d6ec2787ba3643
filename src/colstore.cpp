/**@file   colstore.cpp
 * @brief  cost-quotient variable records
 */

#include "colstore.h"
