/**@file   slotmodel.h
 * @brief  problem data of slot models: classification of the rows by their left-hand side, the slot
 *         rows' variable lists and the length-ordered start rows
 *
 * A slot row has left-hand side exactly 1.0, every other row is a start row; a good row has
 * left-hand side exactly minus infinity, every other row is bad. Rows are addressed by their
 * position in SCIPgetConss(), variables by their variable index (SCIP index minus that of the first
 * variable of SCIPgetVars()).
 */

#ifndef SLOTSOLVE_SLOTMODEL_H
#define SLOTSOLVE_SLOTMODEL_H

#include "scipapi.h"

/** classifies the rows of the current problem and builds the problem data record; writes "probdata.txt" */
SCIP_Retcode SCIPcreateprobdata(
   Scip*                 scip,               /**< instance whose current problem is classified */
   SCIP_ProbData**       probdata,           /**< receives the record */
   SCIP_Var***           consvarbuf,         /**< receives scratch room for the longest slot row */
   int**                 slotconsids,        /**< receives the slot rows' positions, ascending */
   int**                 startconsids,       /**< receives the start rows' positions, ascending */
   int*                  unused              /**< accepted and not read */
   );

/** gives back what SCIPcreateprobdata() made: the record with its arrays and the three arrays it handed
 *  out; every pointer becomes NULL */
void SCIPfreeprobdata(
   Scip*                 scip,
   SCIP_ProbData**       probdata,
   SCIP_Var***           consvarbuf,
   int**                 slotconsids,
   int**                 startconsids
   );

int SCIPgetNSlotConss(SCIP_ProbData* probdata);
int SCIPgetallnconsvars(SCIP_ProbData* probdata);
/** length of each slot row, by slot position */
int* SCIPlistnconsvars(SCIP_ProbData* probdata);
/** variable indices of all slot rows, concatenated in slot order */
int* SCIPlistconsvarids(SCIP_ProbData* probdata);
/** end offset of each slot row in SCIPlistconsvarids() */
int* SCIPlistincreasing(SCIP_ProbData* probdata);
/** start-row lengths, ascending */
int* SCIPprobdataGetStorenconsvars(SCIP_ProbData* probdata);
/** start-row positions in the order of SCIPprobdataGetStorenconsvars() */
int* SCIPprobdataGetArrangedgoodconss(SCIP_ProbData* probdata);
/** per variable index, the position of the last good row containing the variable */
int* SCIPVarinwhichgoodconss(SCIP_ProbData* probdata);

/*
 * routines that the program does not call
 */

/** the record's slot variable list, which no routine fills */
int* SCIPslotgetvarids(SCIP_ProbData* probdata);

/** adds the numbers of good and bad rows of the current problem to *ngood and *nbad and prints the sums
 *  and the number of rows */
SCIP_Retcode GetNGoodandNbad(
   Scip*                 scip,
   int*                  ngood,              /**< good counter, incremented */
   int*                  nbad,               /**< bad counter, incremented */
   SCIP_ProbData**       probdata            /**< not read */
   );

/** makes a record in block memory that holds a copy of the constraint array (nslotconss entries) */
SCIP_Retcode probdataCreate(
   Scip*                 scip,
   SCIP_ProbData**       probdata,           /**< receives the record */
   SCIP_Cons**           conss,              /**< constraints to copy */
   int                   nconss,             /**< number of entries of conss */
   int                   nvars               /**< stored as the number of entries of the (empty) variable array */
   );

/** releases a record made by probdataCreate() (not one of SCIPcreateprobdata()); *probdata becomes NULL */
SCIP_Retcode probdataFree(Scip* scip, SCIP_ProbData** probdata);

/*
 * multiplier and repair routines that the program does not call
 */

/** multiplier of a row: 1.0 unless it is a slot row; in iteration 1 the smallest cost quotient of its
 *  variables (their records must be cost-quotient records), cut at 0.0; otherwise the projected step
 *  max(0, stepsize * subgradient + dual). A failure comes back as its code converted to a real. */
SCIP_Real SCIPconsGetMultiplier(
   Scip*                 scip,
   SCIP_Cons**           cons,               /**< address of the row's handle */
   SCIP_Real             stepsize,
   SCIP_Real             unused,             /**< not read */
   SCIP_Real             subgradient,
   unsigned int          iteration,          /**< 1 for the first iteration */
   SCIP_Real             dual                /**< the row's current multiplier */
   );

/** Euclidean norm of the first nvalues entries; 0.0 for nvalues <= 0 */
SCIP_Real getnorm(SCIP_Real* values, int nvalues);

/** returns 0 and reads nothing */
int SCIPgetSubgradients(Scip* scip, int n, int* a, int* b, int* c, int* d);

/** updates the slot multipliers from swaps between a solution of the sub-problem and a 0/1 status: in
 *  each start row, a kept variable at 0 in the solution takes over from the variables at 1 that the status
 *  excludes; its weight minus theirs, shared among its slot rows, becomes their subgradient; then
 *  duals += step * max(subgrad, 0). Variables carry the relaxator's slot records. Logs to *file. */
SCIP_Retcode SCIPsetdualmultipliers(
   Scip*                 scip,               /**< main instance */
   Scip*                 subscip,            /**< sub-problem with the main instance's variable order */
   SCIP_VarData*         vardata,            /**< not read */
   int*                  rows,               /**< start-row positions, SCIPgetNConss() - nslotconss of them */
   int*                  status,             /**< per variable index: 1 kept, 0 excluded */
   int                   nslotconss,
   int                   step,               /**< step factor */
   SCIP_Sol*             sol,                /**< solution of subscip */
   SCIP_Real**           duals,              /**< address of the multipliers, updated */
   SCIP_Real*            subgrad,            /**< subgradient by slot position, in and out */
   SCIP_Real*            weight,             /**< per variable index */
   SCIP_Real*            sumofduals,         /**< receives the sum of the new multipliers */
   SCIP_Var**            consvarbuf,         /**< room for the variables of every visited row */
   FILE**                file                /**< address of the open trace stream */
   );

/** primal repair: makes the proposed statuses (2 proposed, -1 undecided, 1 kept, 0 excluded) agree with
 *  the slot rows among the visited rows, turns them into a 0/1 solution, offers it to SCIP, prints it to
 *  *file and, when SCIP stores it, sets the objective limit to the best upper bound. Variables carry the
 *  relaxator's slot records. */
SCIP_Retcode SCIPgetFeasUpperbound(
   Scip*                 scip,
   SCIP_VarData**        vardata,            /**< receives the record last read */
   SCIP_Var***           consvarbuf,         /**< address of room for the longest slot row */
   int**                 status,             /**< address of the status array, changed in place */
   int                   nslotconss,
   int*                  listincreasing,     /**< slot lists of SCIPcreateprobdata() */
   int*                  listnconsvars,
   int*                  listconsvarids,
   int*                  rows,               /**< row positions, SCIPgetNConss() - nslotconss of them */
   FILE**                file,               /**< address of the open trace stream */
   SCIP_Real*            weight,             /**< per variable index */
   SCIP_Real*            bestupperbound,     /**< best known upper bound (user's objective), in and out */
   SCIP_Sol**            sol                 /**< receives the solution when SCIP stores it, else NULL */
   );

/** adds to each variable's cost the multipliers of the slot rows its relaxator record lists, lowers the
 *  objective constant by offset, silences the instance, solves it and writes its best solution to
 *  "solutions2.txt" ("varobj.txt" and "problemstate.txt" are left empty). The instance must be in the
 *  problem stage. *vals (n + 1 entries, buffer memory) belongs to the caller. */
SCIP_Retcode scipgetsolutions(
   Scip*                 scip,
   SCIP_Var**            vars,               /**< the instance's variables, with relaxator records */
   SCIP_Real**           vals,               /**< receives the values of the variables in the best solution */
   SCIP_Real*            objval,             /**< receives the primal bound */
   SCIP_Real*            duals,              /**< multipliers by slot position */
   SCIP_Real             offset,             /**< subtracted from the objective constant */
   SCIP_Sol**            bestsol             /**< receives the best solution, NULL without one */
   );

#endif
