/**@file   colstore.h
 * @brief  cost-quotient variable records and the cost reset with multipliers
 *
 * The record hangs on a variable as its user data (without SCIP's variable-data callbacks) and
 * tells which good rows (left-hand side exactly minus infinity) list the variable, one entry per
 * occurrence, and the variable's cost divided by the number of occurrences (1e11 when there are
 * none). It bears SCIP's tag SCIP_VarData like the relaxator's slot record, but is a type of its
 * own: a variable carries one of the two at a time.
 */

#ifndef SLOTSOLVE_COLSTORE_H
#define SLOTSOLVE_COLSTORE_H

#include "scipapi.h"

/** builds the record of *var from the first nconss rows of SCIPgetConss() and hangs it on the variable;
 *  the variable's previous user data is replaced, not released */
SCIP_Retcode SCIPvardataCreateLagrangian(
   Scip*                 scip,               /**< instance of the variable */
   SCIP_VarData*         vardata,            /**< not read */
   SCIP_Var**            var,                /**< address of the variable's handle */
   int                   nconss,             /**< number of rows to scan, at most SCIPgetNConss() */
   int                   varid               /**< identifier stored in the record */
   );

/** releases the record and its row positions (not its constraint array); *vardata becomes NULL */
SCIP_Retcode vardataDelete(Scip* scip, SCIP_VarData** vardata);

/** releases the record and its constraint array when present (not its row positions); *vardata becomes NULL */
SCIP_Retcode vardatafree(Scip* scip, SCIP_VarData** vardata);

/** the record's constraint array; NULL for every record the constructor makes */
SCIP_Cons** SCIPvardataGetSlotConss(SCIP_VarData* vardata);

/** number of occurrences of the variable in good rows (the name notwithstanding) */
int SCIPvardataGetnVarSlotConss(SCIP_VarData* vardata);

/** positions of the good rows listing the variable, one per occurrence, ascending */
int* SCIPvardataGetconsids(SCIP_VarData* vardata);

/** the identifier given to the constructor */
int SCIPvardataGetVarID(SCIP_VarData* vardata);

/** the cost quotient; takes the record (SCIPvarGetData() of the variable), not the variable */
SCIP_Real SCIPvarGetQuotient(SCIP_VarData* vardata);

/** returns success and touches none of its arguments */
SCIP_Retcode SCIPvaridentifier(
   Scip*                 scip,
   SCIP_VarData*         vardata,
   SCIP_Var**            vars1,
   SCIP_Var**            vars2,
   int*                  ids1,
   int*                  ids2,
   int                   n
   );

/** frees the transformed problem and sets each variable's cost to its saved cost plus the multipliers of
 *  the good rows its record lists; the caller transforms and solves again */
SCIP_Retcode SCIPvarchangeDuals(
   Scip*                 scip,               /**< instance, not in the middle of a solve */
   SCIP_Var**            vars,               /**< problem-stage variables, each with a cost-quotient record */
   SCIP_Real*            duals,              /**< multipliers by row position */
   SCIP_Real*            origobj             /**< saved costs in the order of vars */
   );

#endif
