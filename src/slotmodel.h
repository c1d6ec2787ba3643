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

#endif
