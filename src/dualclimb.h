/**@file   dualclimb.h
 * @brief  relaxator "lagr": Lagrangian lower bound of the slot rows at the root node
 *
 * At the root the relaxator dualises every slot row (left-hand side 1.0) as "sum of its variables
 * >= 1" with a non-negative multiplier, solves the rest of the problem in a copy of SCIP in ten
 * projected-subgradient iterations and hands SCIP the best Lagrangian value as the node's lower bound.
 */

#ifndef SLOTSOLVE_DUALCLIMB_H
#define SLOTSOLVE_DUALCLIMB_H

#include "scipapi.h"

/** registers the relaxator "lagr" with SCIP */
extern "C" SCIP_Retcode SCIPincludeRelaxlagrangian(Scip* scip);

/** how often the slot rows list the variable */
int SCIPvardataGetnbadconssVarisin(SCIP_VarData* vardata);

/** slot positions of those occurrences, ascending with repeats (the record's own array) */
int* SCIPvardataGetconsscontainingvar(SCIP_VarData* vardata);

/** the variable's variable index */
int SCIPvardatagetVarindex(SCIP_VarData* vardata);

/** writes the first n elements of an int array as one line on standard output */
void printTheArray(int* arr, int n);

/** fills positions i..n-1 of *arr with 2 or -1, depth first with 2 first, and prints each completed array with
 *  printTheArray(); before each -1 branch it also writes 2 at position r */
void generateAllBinaryStrings(int n, int** arr, int i, int r);

#endif
