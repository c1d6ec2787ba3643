/**@file   slotmodel.cpp
 * @brief  problem data of slot models
 *
 * The record is rebuilt by every relaxator call from the current (transformed) problem. It is never
 * attached to SCIP's problem, so SCIP neither copies nor frees it.
 */

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "scipapi.h"
#include "slotmodel.h"
#include "colstore.h"
#include "dualclimb.h"
#include "tracefile.h"

#define SLOT_SOURCE  "slotmodel"
#define SLOT_MEMFILE "src/slotmodel"

/*
 * Data structures
 */

/** problem data of a slot model */
struct SCIP_ProbData
{
   SCIP_Cons**           conss;              /**< copy of a caller's constraint array (second constructor only) */
   SCIP_Var**            vars;               /**< not filled by any routine */
   int*                  slotvarids;         /**< not filled by any routine */
   int                   nslotconss;         /**< number of slot rows (entries of conss for the second constructor) */
   int                   nvars;              /**< number of entries of vars */
   int                   allnconsvars;       /**< total length of the slot rows */
   int*                  listnconsvars;      /**< length of each slot row, by slot position */
   int*                  listconsvarids;     /**< variable indices of the slot rows, concatenated */
   int*                  listincreasing;     /**< end offset of each slot row in listconsvarids */
   int*                  storenconsvars;     /**< start-row lengths, ascending */
   int*                  arrangedgoodconss;  /**< start-row positions in the order of storenconsvars */
   int*                  varinwhichgoodconss;/**< per variable index, the last good row containing it */
};

/*
 * Local methods
 */

/** variable index: SCIP index relative to the first variable of the array */
static int varIndexOf(SCIP_Var* var, int baseindex)
{
   return SCIPvarGetIndex(var) - baseindex;
}

/** a record with every field empty */
static void clearProbdata(SCIP_ProbData* probdata)
{
   probdata->conss = NULL;
   probdata->vars = NULL;
   probdata->slotvarids = NULL;
   probdata->nslotconss = 0;
   probdata->nvars = 0;
   probdata->allnconsvars = 0;
   probdata->listnconsvars = NULL;
   probdata->listconsvarids = NULL;
   probdata->listincreasing = NULL;
   probdata->storenconsvars = NULL;
   probdata->arrangedgoodconss = NULL;
   probdata->varinwhichgoodconss = NULL;
}

/** whether SCIPconsGetLhs() knows the row's handler; for any other it warns and answers a value that is never
 *  1.0, so such a row is never a slot row */
static bool lhsAnswered(SCIP_Cons* cons)
{
   static const char* const answering[] = {"linear", "setppc", "logicor", "knapsack", "varbound"};
   const char* hdlr = SCIPconshdlrGetName(SCIPconsGetHdlr(cons));

   for( const char* name : answering )
      if( strcmp(hdlr, name) == 0 )
         return true;
   return false;
}

/** the row's left-hand side as SCIPconsGetLhs() answers it, asked only of handlers that it knows: any other
 *  row is a start and bad row all the same, without SCIP's warning for every row and call */
static SCIP_Real consLhs(Scip* scip, SCIP_Cons* cons)
{
   SCIP_Bool success;

   return lhsAnswered(cons) ? SCIPconsGetLhs(scip, cons, &success) : SCIP_INVALID;
}

/** a slot row: left-hand side exactly 1.0 */
static bool isSlotLhs(SCIP_Real lhs)
{
   return lhs == 1.0;
}

/** orders the start rows by length; ties keep ascending position */
static void sortStartRowsByLength(int* lengths, int* positions, int nstart)
{
   std::vector<std::pair<int, int>> rows((size_t)nstart);

   for( int i = 0; i < nstart; ++i )
      rows[(size_t)i] = std::make_pair(lengths[i], positions[i]);
   std::stable_sort(rows.begin(), rows.end(),
      [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
   for( int i = 0; i < nstart; ++i )
   {
      lengths[i] = rows[(size_t)i].first;
      positions[i] = rows[(size_t)i].second;
   }
}

/*
 * Interface methods
 */

SCIP_Retcode SCIPcreateprobdata(
   Scip*                 scip,
   SCIP_ProbData**       probdata,
   SCIP_Var***           consvarbuf,
   int**                 slotconsids,
   int**                 startconsids,
   int*                  unused
   )
{
   SCIP_Cons** conss;
   SCIP_Var** vars;
   SCIP_Var** goodvarbuf = NULL;
   SCIP_Bool success;
   SCIP_Real minusinf;
   SCIP_RETCODE retcode = SCIP_OKAY;
   FILE* log;
   int* storenconsvars = NULL;
   int* arrangedgoodconss = NULL;
   int* varinwhichgoodconss = NULL;
   int* listconsvarids = NULL;
   int* listnconsvars = NULL;
   int* listincreasing = NULL;
   std::vector<SCIP_Real> lhs;
   int nconss;
   int nvars;
   int nslot;
   int nstart;
   int allnconsvars;
   int maxslotlen;
   int maxstartlen;
   int baseindex;
   int fill;

   (void)unused;

   *probdata = NULL;
   *consvarbuf = NULL;
   *slotconsids = NULL;
   *startconsids = NULL;
   log = slotTraceOpen(scip, "probdata.txt", "wr");

   nconss = SCIPgetNConss(scip);
   vars = SCIPgetVars(scip);
   nvars = SCIPgetNVars(scip);
   conss = SCIPgetConss(scip);
   baseindex = nvars > 0 ? SCIPvarGetIndex(vars[0]) : 0;
   minusinf = -SCIPinfinity(scip);

   /* every pass classifies by the left-hand side: asked once per row */
   lhs.resize((size_t)nconss);
   for( int c = 0; c < nconss; ++c )
      lhs[(size_t)c] = consLhs(scip, conss[c]);

   /* counting pass */
   nslot = 0;
   nstart = 0;
   for( int c = 0; c < nconss; ++c )
   {
      if( isSlotLhs(lhs[(size_t)c]) )
         ++nslot;
      else
         ++nstart;
   }
   slotTracef(log, "%d nslot conss, %d nstart conss\n", nslot, nstart);

   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, slotconsids, nslot), TERMINATE );
   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, startconsids, nstart), TERMINATE );
   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &storenconsvars, nstart), TERMINATE );
   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &arrangedgoodconss, nstart), TERMINATE );

   /* classification pass */
   {
      int islot = 0;
      int istart = 0;

      allnconsvars = 0;
      maxslotlen = 0;
      for( int c = 0; c < nconss; ++c )
      {
         int len = 0;

         if( isSlotLhs(lhs[(size_t)c]) )
         {
            (*slotconsids)[islot++] = c;
            SLOT_CALL_TERMINATE( retcode, SCIPgetConsNVars(scip, conss[c], &len, &success), TERMINATE );
            allnconsvars += len;
            maxslotlen = std::max(maxslotlen, len);
         }
         else
         {
            SLOT_CALL_TERMINATE( retcode, SCIPgetConsNVars(scip, conss[c], &len, &success), TERMINATE );
            storenconsvars[istart] = len;
            (*startconsids)[istart] = c;
            arrangedgoodconss[istart] = c;
            ++istart;
            slotTraceInt(log, len);
            slotTracePuts(log, " ");
         }
      }
   }
   slotTracef(log, "\n");

   sortStartRowsByLength(storenconsvars, arrangedgoodconss, nstart);

   maxstartlen = nstart > 0 ? storenconsvars[nstart - 1] : 0;
   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &goodvarbuf, maxstartlen), TERMINATE );

   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &varinwhichgoodconss, nvars), TERMINATE );
   std::fill(varinwhichgoodconss, varinwhichgoodconss + nvars, -1);

   /* good pass */
   for( int c = 0; c < nconss; ++c )
   {
      int len = 0;

      if( lhs[(size_t)c] != minusinf )
         continue;

      slotTracePuts(log, SCIPconsGetName(conss[c]));
      slotTracePuts(log, "->");
      SLOT_CALL_TERMINATE( retcode, SCIPgetConsNVars(scip, conss[c], &len, &success), TERMINATE );
      SLOT_CALL_TERMINATE( retcode, SCIPgetConsVars(scip, conss[c], goodvarbuf, len, &success), TERMINATE );
      if( !success )
         abort();
      for( int k = 0; k < len; ++k )
      {
         int w = varIndexOf(goodvarbuf[k], baseindex);

         slotTracePuts(log, "(");
         slotTracePuts(log, SCIPvarGetName(goodvarbuf[k]));
         slotTracePuts(log, " in ");
         slotTraceInt(log, w);
         slotTracePuts(log, ")");
         /* a negated variable or one out of array order has no entry to write */
         if( w >= 0 && w < nvars )
            varinwhichgoodconss[w] = c;
      }
      slotTracef(log, "\n");
   }
   SLOT_FREE_BUFFER(scip, &goodvarbuf);

   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &listconsvarids, allnconsvars), TERMINATE );
   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &listnconsvars, nslot), TERMINATE );
   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, consvarbuf, maxslotlen), TERMINATE );

   slotTracef(log, "all = %d\n", allnconsvars);

   /* slot pass */
   fill = 0;
   for( int s = 0; s < nslot; ++s )
   {
      SCIP_Cons* cons = conss[(*slotconsids)[s]];
      int len = 0;

      SLOT_CALL_TERMINATE( retcode, SCIPgetConsNVars(scip, cons, &len, &success), TERMINATE );
      SLOT_CALL_TERMINATE( retcode, SCIPgetConsVars(scip, cons, *consvarbuf, len, &success), TERMINATE );
      if( !success )
         abort();
      listnconsvars[s] = len;
      slotTracePuts(log, " ");
      slotTraceInt(log, len);
      slotTracePuts(log, " ");
      for( int k = 0; k < len; ++k )
      {
         listconsvarids[fill++] = varIndexOf((*consvarbuf)[k], baseindex);
         slotTracePuts(log, SCIPvarGetName((*consvarbuf)[k]));
         slotTracePuts(log, " ");
      }
   }

   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_BUFFER_ARRAY(scip, &listincreasing, nslot), TERMINATE );
   for( int s = 0; s < nslot; ++s )
      listincreasing[s] = (s == 0 ? 0 : listincreasing[s - 1]) + listnconsvars[s];
   slotTracef(log, "\n Increasing order :\n");
   slotTracef(log, "\n");
   slotTraceClose(&log);

   SLOT_CALL_TERMINATE( retcode, SLOT_ALLOC_MEMORY(probdata), TERMINATE );
   clearProbdata(*probdata);
   (*probdata)->nslotconss = nslot;
   (*probdata)->allnconsvars = allnconsvars;
   (*probdata)->listnconsvars = listnconsvars;
   (*probdata)->listconsvarids = listconsvarids;
   (*probdata)->listincreasing = listincreasing;
   (*probdata)->storenconsvars = storenconsvars;
   (*probdata)->arrangedgoodconss = arrangedgoodconss;
   (*probdata)->varinwhichgoodconss = varinwhichgoodconss;

   return SCIP_OKAY;

TERMINATE:
   /* a failure gives back what the builder took, last taken first */
   slotTraceClose(&log);
   SLOT_FREE_BUFFER(scip, &listincreasing);
   SLOT_FREE_BUFFER(scip, consvarbuf);
   SLOT_FREE_BUFFER(scip, &listnconsvars);
   SLOT_FREE_BUFFER(scip, &listconsvarids);
   SLOT_FREE_BUFFER(scip, &varinwhichgoodconss);
   SLOT_FREE_BUFFER(scip, &goodvarbuf);
   SLOT_FREE_BUFFER(scip, &arrangedgoodconss);
   SLOT_FREE_BUFFER(scip, &storenconsvars);
   SLOT_FREE_BUFFER(scip, startconsids);
   SLOT_FREE_BUFFER(scip, slotconsids);

   return retcode;
}

void SCIPfreeprobdata(
   Scip*                 scip,
   SCIP_ProbData**       probdata,
   SCIP_Var***           consvarbuf,
   int**                 slotconsids,
   int**                 startconsids
   )
{
   if( *probdata != NULL )
   {
      SLOT_FREE_BUFFER(scip, &(*probdata)->listincreasing);
      SLOT_FREE_BUFFER(scip, &(*probdata)->listnconsvars);
      SLOT_FREE_BUFFER(scip, &(*probdata)->listconsvarids);
      SLOT_FREE_BUFFER(scip, &(*probdata)->varinwhichgoodconss);
      SLOT_FREE_BUFFER(scip, &(*probdata)->arrangedgoodconss);
      SLOT_FREE_BUFFER(scip, &(*probdata)->storenconsvars);
      BMSfreeMemory_call((void**)probdata, SLOT_MEMFILE, __LINE__);
   }
   SLOT_FREE_BUFFER(scip, consvarbuf);
   SLOT_FREE_BUFFER(scip, startconsids);
   SLOT_FREE_BUFFER(scip, slotconsids);
}

int SCIPgetNSlotConss(SCIP_ProbData* probdata)
{
   return probdata->nslotconss;
}

int SCIPgetallnconsvars(SCIP_ProbData* probdata)
{
   return probdata->allnconsvars;
}

int* SCIPlistnconsvars(SCIP_ProbData* probdata)
{
   return probdata->listnconsvars;
}

int* SCIPlistconsvarids(SCIP_ProbData* probdata)
{
   return probdata->listconsvarids;
}

int* SCIPlistincreasing(SCIP_ProbData* probdata)
{
   return probdata->listincreasing;
}

int* SCIPprobdataGetStorenconsvars(SCIP_ProbData* probdata)
{
   return probdata->storenconsvars;
}

int* SCIPprobdataGetArrangedgoodconss(SCIP_ProbData* probdata)
{
   return probdata->arrangedgoodconss;
}

int* SCIPVarinwhichgoodconss(SCIP_ProbData* probdata)
{
   return probdata->varinwhichgoodconss;
}

/*
 * Routines that the program does not call
 */

int* SCIPslotgetvarids(SCIP_ProbData* probdata)
{
   return probdata->slotvarids;
}

SCIP_Retcode GetNGoodandNbad(
   Scip*                 scip,
   int*                  ngood,
   int*                  nbad,
   SCIP_ProbData**       probdata
   )
{
   SCIP_Cons** conss = SCIPgetConss(scip);
   int nconss = SCIPgetNConss(scip);
   SCIP_Real minusinf = -SCIPinfinity(scip);

   (void)probdata;

   for( int c = 0; c < nconss; ++c )
   {
      SCIP_Bool success;

      if( SCIPconsGetLhs(scip, conss[c], &success) == minusinf )
         ++(*ngood);
      else
         ++(*nbad);
   }
   printf("\n%d, %d, %d\n", *ngood, *nbad, nconss);

   return SCIP_OKAY;
}

SCIP_Retcode probdataCreate(
   Scip*                 scip,
   SCIP_ProbData**       probdata,
   SCIP_Cons**           conss,
   int                   nconss,
   int                   nvars
   )
{
   SLOT_CALL( SLOT_ALLOC_BLOCK(scip, probdata) );
   clearProbdata(*probdata);

   /* an empty array may come as NULL; the copy is then an empty block all the same */
   if( conss != NULL )
      SLOT_CALL( SLOT_DUPLICATE_BLOCK_ARRAY(scip, &(*probdata)->conss, conss, nconss) );
   else
      SLOT_CALL( SLOT_ALLOC_BLOCK_ARRAY(scip, &(*probdata)->conss, nconss) );
   (*probdata)->nslotconss = nconss;
   (*probdata)->nvars = nvars;

   return SCIP_OKAY;
}

SCIP_Retcode probdataFree(Scip* scip, SCIP_ProbData** probdata)
{
   if( (*probdata)->conss != NULL )
      SLOT_FREE_BLOCK_ARRAY(scip, &(*probdata)->conss, (*probdata)->nslotconss);
   if( (*probdata)->vars != NULL )
      SLOT_FREE_BLOCK_ARRAY(scip, &(*probdata)->vars, (*probdata)->nvars);
   SLOT_FREE_BLOCK(scip, probdata);
   *probdata = NULL;

   return SCIP_OKAY;
}

/*
 * Multiplier and repair routines
 */

SCIP_Real SCIPconsGetMultiplier(
   Scip*                 scip,
   SCIP_Cons**           cons,
   SCIP_Real             stepsize,
   SCIP_Real             unused,
   SCIP_Real             subgradient,
   unsigned int          iteration,
   SCIP_Real             dual
   )
{
   SCIP_Var** consvars = NULL;
   SCIP_Bool success;
   SCIP_RETCODE retcode;
   SCIP_Real minquotient;
   int nconsvars = 0;

   (void)unused;

   if( !(SCIPconsGetLhs(scip, *cons, &success) == 1.0) )
      return 1.0;

   if( iteration != 1 )
   {
      SCIP_Real value = stepsize * subgradient + dual;
      return value < 0.0 ? 0.0 : value;
   }

   minquotient = SCIPinfinity(scip);

   retcode = SLOT_CHECK( SCIPgetConsNVars(scip, *cons, &nconsvars, &success) );
   if( retcode != SCIP_OKAY )
      return (SCIP_Real)retcode;

   retcode = SLOT_CHECK( SLOT_ALLOC_BUFFER_ARRAY(scip, &consvars, nconsvars) );
   if( retcode != SCIP_OKAY )
      return (SCIP_Real)retcode;

   retcode = SLOT_CHECK( SCIPgetConsVars(scip, *cons, consvars, nconsvars, &success) );
   if( retcode != SCIP_OKAY )
   {
      SLOT_FREE_BUFFER(scip, &consvars);
      return (SCIP_Real)retcode;
   }
   if( !success )
      abort();

   for( int k = 0; k < nconsvars; ++k )
   {
      SCIP_Real quotient = SCIPvarGetQuotient(SCIPvarGetData(consvars[k]));

      if( quotient < minquotient )
         minquotient = quotient;
   }
   SLOT_FREE_BUFFER(scip, &consvars);

   if( nconsvars == 0 )
      return 0.0;
   return minquotient < 0.0 ? 0.0 : minquotient;
}

SCIP_Real getnorm(SCIP_Real* values, int nvalues)
{
   SCIP_Real sum = 0.0;

   if( nvalues <= 0 )
      return 0.0;
   for( int i = 0; i < nvalues; ++i )
      sum += values[i] * values[i];
   return sqrt(sum);
}

int SCIPgetSubgradients(Scip* scip, int n, int* a, int* b, int* c, int* d)
{
   (void)scip;
   (void)n;
   (void)a;
   (void)b;
   (void)c;
   (void)d;

   return 0;
}

/** name of the slot row at slot position s: the (s+1)-th row with left-hand side 1.0, as the builder numbers
 *  them; "?" when there is none. The slot rows are collected once, at the first name asked for, asking only
 *  the rows whose handler answers, so that the lookup adds no warning of its own to the log. */
static const char* slotConsName(Scip* scip, std::vector<SCIP_Cons*>& slotconss, bool& collected, int s)
{
   if( !collected )
   {
      SCIP_Cons** conss = SCIPgetConss(scip);
      int nconss = SCIPgetNConss(scip);

      for( int c = 0; c < nconss; ++c )
      {
         SCIP_Bool success;

         if( lhsAnswered(conss[c]) && SCIPconsGetLhs(scip, conss[c], &success) == 1.0 )
            slotconss.push_back(conss[c]);
      }
      collected = true;
   }
   return s >= 0 && (size_t)s < slotconss.size() ? SCIPconsGetName(slotconss[(size_t)s]) : "?";
}

SCIP_Retcode SCIPsetdualmultipliers(
   Scip*                 scip,
   Scip*                 subscip,
   SCIP_VarData*         vardata,
   int*                  rows,
   int*                  status,
   int                   nslotconss,
   int                   step,
   SCIP_Sol*             sol,
   SCIP_Real**           duals,
   SCIP_Real*            subgrad,
   SCIP_Real*            weight,
   SCIP_Real*            sumofduals,
   SCIP_Var**            consvarbuf,
   FILE**                file
   )
{
   std::vector<SCIP_Cons*> slotconss;
   bool slotconsscollected = false;
   SCIP_Var** vars;
   SCIP_Var** subvars;
   int nvars;
   int nsubvars;
   int nvisit;
   int baseindex;

   (void)vardata;

   *sumofduals = 0.0;

   vars = SCIPgetVars(scip);
   nvars = SCIPgetNVars(scip);
   subvars = SCIPgetVars(subscip);
   nsubvars = SCIPgetNVars(subscip);
   nvisit = SCIPgetNConss(scip) - nslotconss;
   baseindex = nvars > 0 ? SCIPvarGetIndex(vars[0]) : 0;

   for( int r = 0; r < nvisit; ++r )
   {
      SCIP_Cons* cons;
      SCIP_Bool success = FALSE;
      int nconsvars = 0;

      if( rows[r] < 0 || rows[r] >= SCIPgetNConss(scip) )
         continue;
      cons = SCIPgetConss(scip)[rows[r]];
      SLOT_CALL( SCIPgetConsNVars(scip, cons, &nconsvars, &success) );
      SLOT_CALL( SCIPgetConsVars(scip, cons, consvarbuf, nconsvars, &success) );
      /* the buffer holds nothing usable then */
      if( !success )
         continue;

      for( int k = 0; k < nconsvars; ++k )
      {
         SCIP_Var* v = consvarbuf[k];
         SCIP_VarData* vdata = SCIPvarGetData(v);
         SCIP_Real difference;
         SCIP_Real share;
         int* slots;
         int nslots;
         int j;

         nslots = SCIPvardataGetnbadconssVarisin(vdata);
         if( nslots == 0 )
            continue;
         j = varIndexOf(v, baseindex);
         /* a variable outside the array (a negated one, say) has no status or weight */
         if( j < 0 || j >= nvars || j >= nsubvars )
            continue;
         if( !(SCIPgetSolVal(subscip, sol, subvars[j]) == 0.0 && status[j] == 1) )
            continue;

         difference = weight[j];
         slotTracef(*file, "\n %s from ", SCIPvarGetName(vars[j]));
         slotTracef(*file, "%f*", weight[j]);

         for( int l = 0; l < nconsvars; ++l )
         {
            int i = varIndexOf(consvarbuf[l], baseindex);

            if( i < 0 || i >= nvars || i >= nsubvars )
               continue;
            if( SCIPgetSolVal(subscip, sol, subvars[i]) == 1.0 && status[i] == 0 )
            {
               difference -= weight[i];
               slotTracef(*file, "\n to %s %f*", SCIPvarGetName(vars[i]), weight[i]);
               slotTracef(*file, "%f hence difference of %f*", weight[i], difference);
            }
         }

         share = difference / nslots;
         slots = SCIPvardataGetconsscontainingvar(vdata);
         for( int e = 0; e < nslots; ++e )
         {
            int s = slots[e];

            if( s < 0 || s >= nslotconss )
               continue;
            subgrad[s] = share;
            slotTracef(*file, "\n*%s*in**%s**%f**", SCIPconsGetName(cons),
               slotConsName(scip, slotconss, slotconsscollected, s), share);
         }
      }
   }
   slotTracef(*file, "\n");

   for( int i = 0; i < nslotconss; ++i )
   {
      if( subgrad[i] < 0.0 )
         subgrad[i] = 0.0;
      slotTracef(*file, "\n%d=>%f and dual multiplier*", i, subgrad[i]);
      (*duals)[i] = (SCIP_Real)step * subgrad[i] + (*duals)[i];
      *sumofduals += (*duals)[i];
   }
   slotTracef(*file, "\n sumofduals = %f", *sumofduals);

   return SCIP_OKAY;
}

/** conflict scan of the variable under examination (variable index w) over its slot rows */
static void repairConflictScan(
   SCIP_Var**            vars,
   int                   nvars,
   int                   baseindex,
   int                   w,
   int*                  slots,
   int                   nslots,
   int                   nslotconss,
   int*                  listincreasing,
   int*                  listnconsvars,
   int*                  listconsvarids,
   int*                  status,
   SCIP_Real*            weight,
   FILE*                 file
   )
{
   for( int e = 0; e < nslots; ++e )
   {
      int s = slots[e];
      int end = listincreasing[s];
      int len = listnconsvars[s];

      /* the list has one entry per slot row; an end offset beyond it shows as -1 */
      slotTracef(file, "(sid=%d, order=%d, nconsvars=%d,%d) \t", s, end, len,
         end >= 0 && end < nslotconss ? listincreasing[end] : -1);

      for( int i = end - len; i < end; ++i )
      {
         int u = listconsvarids[i];

         /* an entry without a place in the variable array (a negated variable) has no status */
         if( u < 0 || u >= nvars )
            continue;
         if( varIndexOf(vars[u], baseindex) == w )
            continue;

         slotTracef(file, "var = %s\t", SCIPvarGetName(vars[u]));
         if( status[u] == -1 )
         {
            slotTracef(file, "turned to 0");
            status[u] = 0;
         }
         else if( status[u] == 2 )
         {
            if( weight[u] >= weight[w] )
            {
               slotTracef(file, "of weight = %f\t", weight[u]);
               status[u] = 0;
            }
            else
            {
               slotTracef(file, "of weight = %f\t", weight[w]);
               status[w] = 0;
               break;
            }
         }
         else
            status[w] = 1;
      }
      slotTracef(file, "\n");
   }
}

SCIP_Retcode SCIPgetFeasUpperbound(
   Scip*                 scip,
   SCIP_VarData**        vardata,
   SCIP_Var***           consvarbuf,
   int**                 status,
   int                   nslotconss,
   int*                  listincreasing,
   int*                  listnconsvars,
   int*                  listconsvarids,
   int*                  rows,
   FILE**                file,
   SCIP_Real*            weight,
   SCIP_Real*            bestupperbound,
   SCIP_Sol**            sol
   )
{
   SCIP_Var** vars;
   SCIP_Real primalbound;
   SCIP_Bool stored;
   int* st = *status;
   int nvars;
   int nconss;
   int baseindex;

   /* SCIP's getters of this routine return values, not codes: outside the stages that they all allow they would
    * go on with garbage, so such a call ends here */
   if( SCIPgetStage(scip) < SCIP_STAGE_TRANSFORMED || SCIPgetStage(scip) > SCIP_STAGE_SOLVED )
      SLOT_CALL( SCIP_INVALIDCALL );

   slotTracef(*file, "================================\n");
   vars = SCIPgetVars(scip);
   nvars = SCIPgetNVars(scip);
   nconss = SCIPgetNConss(scip);
   baseindex = nvars > 0 ? SCIPvarGetIndex(vars[0]) : 0;

   /* constraint walk */
   for( int r = 0; r < nconss - nslotconss; ++r )
   {
      SCIP_Cons* cons;
      SCIP_Bool success = FALSE;
      SCIP_Bool varssuccess = FALSE;
      int c = rows[r];
      int nconsvars = 0;

      if( c < 0 || c >= nconss )
         continue;
      cons = SCIPgetConss(scip)[c];
      slotTracef(*file, "\n %s, %d\n", SCIPconsGetName(cons), c);
      if( !(SCIPconsGetLhs(scip, cons, &success) == 1.0) )
         continue;

      SLOT_CALL( SCIPgetConsNVars(scip, cons, &nconsvars, &success) );
      SLOT_CALL( SCIPgetConsVars(scip, cons, *consvarbuf, nconsvars, &varssuccess) );
      if( !success || !varssuccess )
         abort();

      for( int k = 0; k < nconsvars; ++k )
      {
         SCIP_Var* v = (*consvarbuf)[k];
         int* slots;
         int nslots;
         int w;

         *vardata = SCIPvarGetData(v);
         slotTracef(*file, "%s\t", SCIPvarGetName(v));
         w = SCIPvardatagetVarindex(*vardata);
         slotTracef(*file, "varbufindex %d\t", w);

         if( st[w] == 0 )
         {
            slotTracef(*file, "(%s,%d,%d)\n", SCIPvarGetName(v), w, 0);
            continue;
         }

         slots = SCIPvardataGetconsscontainingvar(*vardata);
         nslots = SCIPvardataGetnbadconssVarisin(*vardata);
         slotTracef(*file, "nvarincons = %d\t", nslots);

         if( nslots <= 1 )
            st[w] = 1;
         else
         {
            repairConflictScan(vars, nvars, baseindex, w, slots, nslots, nslotconss, listincreasing,
               listnconsvars, listconsvarids, st, weight, *file);
            if( st[w] == 0 )
               continue;
         }

         /* exclusion: the survivor keeps the row to itself */
         for( int j = 0; j < nconsvars; ++j )
         {
            int x;

            if( j == k )
               continue;
            *vardata = SCIPvarGetData((*consvarbuf)[j]);
            x = SCIPvardatagetVarindex(*vardata);
            slotTracef(*file, "nextvarindex %d \t", x);
            st[x] = 0;
         }
         slotTracef(*file, "(%s,%d,%d)\n", SCIPvarGetName(v), w, st[w]);
      }
      slotTracef(*file, "\n");
   }

   /* the solution */
   primalbound = SCIPgetPrimalbound(scip);
   SLOT_CALL( SCIPcreateSol(scip, sol, NULL) );
   for( int i = 0; i < nvars; ++i )
   {
      if( st[i] == -1 || st[i] == 2 )
         st[i] = 1;
      slotTracef(*file, " (%s %d weight %f) \n ", SCIPvarGetName(vars[i]), st[i], weight[i]);
      SLOT_CALL( SCIPsetSolVal(scip, *sol, vars[i], (SCIP_Real)st[i]) );
   }

   slotTracef(*file, "compare: previous %f, current %f", *bestupperbound, primalbound);
   if( *bestupperbound > primalbound )
   {
      *bestupperbound = primalbound;
      slotTracef(*file, "objval  in original value will be: %f", primalbound);
   }
   else
      slotTracef(*file, "not better upperbound");

   SLOT_CALL( SCIPtrySol(scip, *sol, TRUE, TRUE, TRUE, TRUE, TRUE, &stored) );
   /* SCIP would print to standard output without a stream */
   if( *file != NULL )
      SLOT_CALL( SCIPprintSol(scip, *sol, *file, FALSE) );

   if( stored )
   {
      SLOT_CALL( SCIPsetObjlimit(scip, *bestupperbound) );
      slotTracef(*file, "this heuristic found a solutions \n");
   }
   else
   {
      slotTracef(*file, "didn't work");
      SLOT_CALL( SCIPfreeSol(scip, sol) );
   }

   return SCIP_OKAY;
}

/** closes the three files of the direct solve, those that opened */
static void closeSolveFiles(FILE** varobjfile, FILE** solutionsfile, FILE** statefile)
{
   slotTraceClose(varobjfile);
   slotTraceClose(solutionsfile);
   slotTraceClose(statefile);
}

SCIP_Retcode scipgetsolutions(
   Scip*                 scip,
   SCIP_Var**            vars,
   SCIP_Real**           vals,
   SCIP_Real*            objval,
   SCIP_Real*            duals,
   SCIP_Real             offset,
   SCIP_Sol**            bestsol
   )
{
   FILE* varobjfile;
   FILE* statefile;
   FILE* solutionsfile;
   int nvars;

   varobjfile = slotTraceOpen(scip, "varobj.txt", "wr");
   statefile = slotTraceOpen(scip, "problemstate.txt", "w+");
   solutionsfile = slotTraceOpen(scip, "solutions2.txt", "w+");

   nvars = SCIPgetNVars(scip);

   for( int j = 0; j < nvars; ++j )
   {
      SCIP_VarData* vardata = SCIPvarGetData(vars[j]);
      int* slots = SCIPvardataGetconsscontainingvar(vardata);
      int nslots = SCIPvardataGetnbadconssVarisin(vardata);
      SCIP_Real sum = 0.0;

      for( int e = 0; e < nslots; ++e )
         sum += duals[slots[e]];
      SLOT_CALL( SCIPaddVarObj(scip, vars[j], sum) );
   }

   SLOT_CALL( SCIPaddOrigObjoffset(scip, -offset) );
   SCIPsetMessagehdlrQuiet(scip, TRUE);
   SLOT_CALL( SCIPtransformProb(scip) );
   SLOT_CALL( SCIPsolve(scip) );

   *objval = SCIPgetPrimalbound(scip);
   *bestsol = SCIPgetBestSol(scip);

   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, vals, nvars + 1) );

   /* SCIP would print to standard output without a file */
   if( solutionsfile != NULL )
      SLOT_CALL( SCIPprintBestSol(scip, solutionsfile, FALSE) );
   (void)SCIPgetSolVals(scip, *bestsol, nvars, vars, *vals);

   closeSolveFiles(&varobjfile, &solutionsfile, &statefile);

   return SCIP_OKAY;
}
