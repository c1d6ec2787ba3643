/**@file   colstore.cpp
 * @brief  cost-quotient variable records and the cost reset with multipliers
 *
 * The record is a snapshot: its positions and quotient do not follow later changes of the rows or
 * of the variable's cost. SCIP knows nothing of it and never copies or frees it.
 */

#include <cassert>
#include <cstdlib>

#include "scipapi.h"
#include "colstore.h"

#define SLOT_SOURCE  "colstore"
#define SLOT_MEMFILE "src/colstore"

/** quotient of a variable that no good row lists */
#define COLSTORE_NOQUOTIENT    1e11

/*
 * Data structures
 */

namespace
{

/** cost-quotient form of the per-variable record; a type of its own, handed out under SCIP's tag
 *  SCIP_VarData, which the relaxator's module uses for its slot record. Unnamed, so that no name of it
 *  reaches a program that links the module. */
struct CostRecord
{
   SCIP_Cons**           slotconss;          /**< owned constraint array with nvarslotconss entries, or NULL */
   int                   nvarslotconss;      /**< occurrences of the variable in good rows */
   double                quotient;           /**< cost at construction / nvarslotconss, 1e11 without occurrences */
   int*                  consids;            /**< row positions of the occurrences, ascending */
   int                   varid;              /**< the caller's identifier */
};

}

/*
 * Local methods
 */

static CostRecord* record(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
   return reinterpret_cast<CostRecord*>(vardata);
}

/*
 * Interface methods
 */

SCIP_Retcode SCIPvardataCreateLagrangian(
   Scip*                 scip,
   SCIP_VarData*         vardata,
   SCIP_Var**            var,
   int                   nconss,
   int                   varid
   )
{
   SCIP_Cons** conss;
   SCIP_Var** consvars = NULL;
   CostRecord* newdata = NULL;
   int* positions = NULL;
   SCIP_RETCODE retcode = SCIP_OKAY;
   SCIP_Real minusinf;
   int room;
   int varindex;
   int count;

   (void)vardata;

   conss = SCIPgetConss(scip);
   varindex = SCIPvarGetIndex(*var);
   minusinf = -SCIPinfinity(scip);

   room = nconss > 0 ? nconss : 0;
   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &positions, room), TERMINATE );

   count = 0;
   for( int i = 0; i < nconss; ++i )
   {
      SCIP_Bool success;
      int nconsvars = 0;

      if( !(SCIPconsGetLhs(scip, conss[i], &success) == minusinf) )
         continue;

      SLOT_CALL_TERMINATE( retcode, SCIPgetConsNVars(scip, conss[i], &nconsvars, &success), TERMINATE );
      if( !success )
         abort();

      SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &consvars, nconsvars), TERMINATE );
      SLOT_CALL_TERMINATE( retcode, SCIPgetConsVars(scip, conss[i], consvars, nconsvars, &success), TERMINATE );
      if( !success )
         abort();

      for( int k = 0; k < nconsvars; ++k )
      {
         if( SCIPvarGetIndex(consvars[k]) != varindex )
            continue;

         /* a row listing the variable repeatedly can give more occurrences than scanned rows */
         if( count == room )
         {
            room = 2 * room + 1;
            SLOT_CALL_TERMINATE( retcode, SLOT_REALLOC_BUFFER_ARRAY(scip, &positions, room), TERMINATE );
         }
         positions[count++] = i;
      }
      SLOT_FREE_BUFFER(scip, &consvars);
   }

   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BLOCK(scip, &newdata), TERMINATE );
   newdata->slotconss = NULL;
   newdata->nvarslotconss = count;
   newdata->quotient = count != 0 ? SCIPvarGetObj(*var) / (double)count : COLSTORE_NOQUOTIENT;
   newdata->varid = varid;
   SLOT_CALL_TERMINATE( retcode, SLOT_DUPLICATE_BLOCK_ARRAY(scip, &newdata->consids, positions, count), TERMINATE );

   SCIPvarSetData(*var, reinterpret_cast<SCIP_VarData*>(newdata));
   newdata = NULL;

TERMINATE:
   if( newdata != NULL )
      SLOT_FREE_BLOCK(scip, &newdata);
   SLOT_FREE_BUFFER(scip, &consvars);
   SLOT_FREE_BUFFER(scip, &positions);

   return retcode;
}

SCIP_Retcode vardataDelete(Scip* scip, SCIP_VarData** vardata)
{
   CostRecord* data = record(*vardata);

   SLOT_FREE_BLOCK_ARRAY(scip, &data->consids, data->nvarslotconss);
   SLOT_FREE_BLOCK(scip, &data);
   *vardata = NULL;

   return SCIP_OKAY;
}

SCIP_Retcode vardatafree(Scip* scip, SCIP_VarData** vardata)
{
   CostRecord* data = record(*vardata);

   if( data->slotconss != NULL )
      SLOT_FREE_BLOCK_ARRAY(scip, &data->slotconss, data->nvarslotconss);
   SLOT_FREE_BLOCK(scip, &data);
   *vardata = NULL;

   return SCIP_OKAY;
}

SCIP_Cons** SCIPvardataGetSlotConss(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
   return record(vardata)->slotconss;
}

int SCIPvardataGetnVarSlotConss(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
   return record(vardata)->nvarslotconss;
}

int* SCIPvardataGetconsids(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
   return record(vardata)->consids;
}

int SCIPvardataGetVarID(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
   return record(vardata)->varid;
}

SCIP_Real SCIPvarGetQuotient(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
   return record(vardata)->quotient;
}

SCIP_Retcode SCIPvaridentifier(
   Scip*                 scip,
   SCIP_VarData*         vardata,
   SCIP_Var**            vars1,
   SCIP_Var**            vars2,
   int*                  ids1,
   int*                  ids2,
   int                   n
   )
{
   (void)scip;
   (void)vardata;
   (void)vars1;
   (void)vars2;
   (void)ids1;
   (void)ids2;
   (void)n;

   return SCIP_OKAY;
}

SCIP_Retcode SCIPvarchangeDuals(
   Scip*                 scip,
   SCIP_Var**            vars,
   SCIP_Real*            duals,
   SCIP_Real*            origobj
   )
{
   int nvars;

   /* read before the transformed problem goes */
   nvars = SCIPgetNVars(scip);

   for( int j = 0; j < nvars; ++j )
   {
      CostRecord* data;
      SCIP_Real sum;

      /* the coefficients can be set only on the problem as built; only the first call has work to do */
      SLOT_CALL( SCIPfreeTransform(scip) );
      SLOT_CALL( SCIPchgVarObj(scip, vars[j], origobj[j]) );

      data = record(SCIPvarGetData(vars[j]));
      sum = 0.0;
      for( int k = 0; k < data->nvarslotconss; ++k )
         sum += duals[data->consids[k]];
      SLOT_CALL( SCIPaddVarObj(scip, vars[j], sum) );
   }

   return SCIP_OKAY;
}
