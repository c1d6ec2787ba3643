/**@file   slotmodel.cpp
 * @brief  problem data of slot models
 *
 * The record is rebuilt by every relaxator call from the current (transformed) problem. It is never
 * attached to SCIP's problem, so SCIP neither copies nor frees it.
 */

#include <algorithm>
#include <cassert>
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

// Splits the rows of a SCIP problem into slot rows and start rows, stores the slot rows as flat
// arrays, and uses arrays of that layout to move multipliers and to repair a choice of variables.
// A row with left-hand side 1.0 is a slot row, and its rank among those rows is the slot position
// that indexes lengths, end offsets, subgradients and multipliers. Variables are addressed by
// their index relative to the first variable, so this number has to agree with the array position.
// Apart from the record, the routines share only what callers pass in, and the record's arrays are
// valid until SCIPfreeprobdata().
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
   // Stays 0 in a record from SCIPcreateprobdata(), even when the problem has variables; only
   // probdataCreate() sets it.
   int                   nvars;              /**< number of entries of vars */
   int                   allnconsvars;       /**< total length of the slot rows */
   int*                  listnconsvars;      /**< length of each slot row, by slot position */
   // Entries are stored without a range check, so a negated variable can leave a number outside
   // the variable array. Readers have to test an entry before using it as an index.
   int*                  listconsvarids;     /**< variable indices of the slot rows, concatenated */
   // Slot row s occupies the entries from listincreasing[s] - listnconsvars[s] up to, but not
   // including, listincreasing[s]. Lengths 3, 2, 4 give offsets 3, 5, 9, so row 1 is found in
   // entries 3 and 4.
   int*                  listincreasing;     /**< end offset of each slot row in listconsvarids */
   int*                  storenconsvars;     /**< start-row lengths, ascending */
   int*                  arrangedgoodconss;  /**< start-row positions in the order of storenconsvars */
   // Holds a constraint position in SCIP's array, not a slot or start position, and -1 when no
   // good row contains the variable.
   int*                  varinwhichgoodconss;/**< per variable index, the last good row containing it */
};

/*
 * Local methods
 */

/** a record with every field empty */
static void clearProbdata(SCIP_ProbData* probdata)
{
   // Null pointers and zero counts matter here because each constructor fills only part of the
   // record, and probdataFree() decides by the null pointers what there is to release.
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
   // The list has to match the handlers that SCIPconsGetLhs() answers. If a handler is missing,
   // its slot rows are not collected and the names of all later slot positions shift.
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

/** a slot row: left-hand side exactly 1.0, asked without SCIP's warning for a handler without one */
static bool isSlotCons(Scip* scip, SCIP_Cons* cons)
{
   return isSlotLhs(consLhs(scip, cons));
}

/** orders the start rows by length; ties keep ascending position */
static void sortStartRowsByLength(int* lengths, int* positions, int nstart)
{
   // Length and position travel as one pair, so the two parallel arrays cannot get out of step.
   // Lengths 5, 2, 5 at positions 1, 3, 4 become 2, 5, 5 at positions 3, 1, 4.
   std::vector<std::pair<int, int>> rows((size_t)nstart);

   for( int i = 0; i < nstart; ++i )
      rows[(size_t)i] = std::make_pair(lengths[i], positions[i]);
   // The comparison looks at the length alone; stability of the sort is what keeps equal lengths
   // in ascending position.
   std::stable_sort(rows.begin(), rows.end(),
      [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
   for( int i = 0; i < nstart; ++i )
   {
      lengths[i] = rows[(size_t)i].first;
      positions[i] = rows[(size_t)i].second;
   }
}

namespace
{

/** what the builder takes from SCIP's buffer memory, until the record or the caller takes it over */
struct ProbdataBuild
{
   Scip*                 scip;
   FILE*                 log;                /**< probdata.txt */
   SCIP_Cons**           conss;
   int                   nconss;
   SCIP_Var**            vars;
   int                   nvars;
   int                   baseindex;
   std::vector<SCIP_Real> lhs;               /**< per row, its left-hand side as the classification sees it */
   int                   nslot;
   int                   nstart;
   int                   allnconsvars;       /**< total length of the slot rows */
   int                   maxslotlen;
   int*                  slotconsids;
   int*                  startconsids;
   int*                  storenconsvars;
   int*                  arrangedgoodconss;
   SCIP_Var**            goodvarbuf;
   int*                  varinwhichgoodconss;
   int*                  listconsvarids;
   int*                  listnconsvars;
   SCIP_Var**            consvarbuf;
   int*                  listincreasing;
};

}

/** counting pass: the left-hand side of every row, asked once, and the numbers of slot and start rows */
static void countRows(ProbdataBuild* b)
{
   b->lhs.resize((size_t)b->nconss);
   for( int c = 0; c < b->nconss; ++c )
      b->lhs[(size_t)c] = consLhs(b->scip, b->conss[c]);

   b->nslot = 0;
   b->nstart = 0;
   for( int c = 0; c < b->nconss; ++c )
   {
      if( isSlotLhs(b->lhs[(size_t)c]) )
         ++b->nslot;
      else
         ++b->nstart;
   }
   slotTracef(b->log, "%d nslot conss, %d nstart conss\n", b->nslot, b->nstart);
}

/** classification pass: the slot and start rows' positions, the start rows' lengths ordered ascending */
static SCIP_Retcode classifyRows(ProbdataBuild* b)
{
   Scip* scip = b->scip;
   int islot = 0;
   int istart = 0;

   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->slotconsids, b->nslot) );
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->startconsids, b->nstart) );
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->storenconsvars, b->nstart) );
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->arrangedgoodconss, b->nstart) );

   b->allnconsvars = 0;
   b->maxslotlen = 0;
   for( int c = 0; c < b->nconss; ++c )
   {
      SCIP_Bool success;
      int len = 0;

      SLOT_CALL( SCIPgetConsNVars(scip, b->conss[c], &len, &success) );
      if( isSlotLhs(b->lhs[(size_t)c]) )
      {
         b->slotconsids[islot++] = c;
         b->allnconsvars += len;
         b->maxslotlen = std::max(b->maxslotlen, len);
      }
      else
      {
         b->storenconsvars[istart] = len;
         b->startconsids[istart] = c;
         b->arrangedgoodconss[istart] = c;
         ++istart;
         slotTraceInt(b->log, len);
         slotTracePuts(b->log, " ");
      }
   }
   slotTracef(b->log, "\n");

   sortStartRowsByLength(b->storenconsvars, b->arrangedgoodconss, b->nstart);

   return SCIP_OKAY;
}

/** good-row pass: per variable the last good row containing it, each good row and its variables logged */
static SCIP_Retcode traceGoodRows(ProbdataBuild* b, SCIP_Real minusinf)
{
   Scip* scip = b->scip;
   int maxstartlen = b->nstart > 0 ? b->storenconsvars[b->nstart - 1] : 0;

   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->goodvarbuf, maxstartlen) );
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->varinwhichgoodconss, b->nvars) );
   std::fill(b->varinwhichgoodconss, b->varinwhichgoodconss + b->nvars, -1);

   for( int c = 0; c < b->nconss; ++c )
   {
      SCIP_Bool success;
      int len = 0;

      if( b->lhs[(size_t)c] != minusinf )
         continue;

      slotTracePuts(b->log, SCIPconsGetName(b->conss[c]));
      slotTracePuts(b->log, "->");
      SLOT_CALL( SCIPgetConsNVars(scip, b->conss[c], &len, &success) );
      SLOT_CALL( SCIPgetConsVars(scip, b->conss[c], b->goodvarbuf, len, &success) );
      if( !success )
         abort();
      for( int k = 0; k < len; ++k )
      {
         int w = slotVarIndex(b->goodvarbuf[k], b->baseindex);

         slotTracePuts(b->log, "(");
         slotTracePuts(b->log, SCIPvarGetName(b->goodvarbuf[k]));
         slotTracePuts(b->log, " in ");
         slotTraceInt(b->log, w);
         slotTracePuts(b->log, ")");
         /* a negated variable or one out of array order has no entry to write */
         if( w >= 0 && w < b->nvars )
            b->varinwhichgoodconss[w] = c;
      }
      slotTracef(b->log, "\n");
   }
   SLOT_FREE_BUFFER(scip, &b->goodvarbuf);

   return SCIP_OKAY;
}

/** slot-row pass: the slot rows' lengths, their variable indices concatenated and their end offsets */
static SCIP_Retcode collectSlotRows(ProbdataBuild* b)
{
   Scip* scip = b->scip;
   int fill = 0;

   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->listconsvarids, b->allnconsvars) );
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->listnconsvars, b->nslot) );
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->consvarbuf, b->maxslotlen) );

   slotTracef(b->log, "all = %d\n", b->allnconsvars);

   for( int s = 0; s < b->nslot; ++s )
   {
      SCIP_Cons* cons = b->conss[b->slotconsids[s]];
      SCIP_Bool success;
      int len = 0;

      SLOT_CALL( SCIPgetConsNVars(scip, cons, &len, &success) );
      SLOT_CALL( SCIPgetConsVars(scip, cons, b->consvarbuf, len, &success) );
      if( !success )
         abort();
      b->listnconsvars[s] = len;
      slotTracePuts(b->log, " ");
      slotTraceInt(b->log, len);
      slotTracePuts(b->log, " ");
      for( int k = 0; k < len; ++k )
      {
         b->listconsvarids[fill++] = slotVarIndex(b->consvarbuf[k], b->baseindex);
         slotTracePuts(b->log, SCIPvarGetName(b->consvarbuf[k]));
         slotTracePuts(b->log, " ");
      }
   }

   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &b->listincreasing, b->nslot) );
   for( int s = 0; s < b->nslot; ++s )
      b->listincreasing[s] = (s == 0 ? 0 : b->listincreasing[s - 1]) + b->listnconsvars[s];
   slotTracef(b->log, "\n Increasing order :\n");
   slotTracef(b->log, "\n");

   return SCIP_OKAY;
}

/** the builder's passes in their order, the log written along */
static SCIP_Retcode runBuilderPasses(ProbdataBuild* b)
{
   SCIP_Real minusinf = -SCIPinfinity(b->scip);

   countRows(b);
   SLOT_PASS( classifyRows(b) );
   SLOT_PASS( traceGoodRows(b, minusinf) );
   SLOT_PASS( collectSlotRows(b) );

   return SCIP_OKAY;
}

/** gives back what a failed build took, last taken first */
static void freeBuild(ProbdataBuild* b)
{
   Scip* scip = b->scip;

   SLOT_FREE_BUFFER(scip, &b->listincreasing);
   SLOT_FREE_BUFFER(scip, &b->consvarbuf);
   SLOT_FREE_BUFFER(scip, &b->listnconsvars);
   SLOT_FREE_BUFFER(scip, &b->listconsvarids);
   SLOT_FREE_BUFFER(scip, &b->varinwhichgoodconss);
   SLOT_FREE_BUFFER(scip, &b->goodvarbuf);
   SLOT_FREE_BUFFER(scip, &b->arrangedgoodconss);
   SLOT_FREE_BUFFER(scip, &b->storenconsvars);
   SLOT_FREE_BUFFER(scip, &b->startconsids);
   SLOT_FREE_BUFFER(scip, &b->slotconsids);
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
   ProbdataBuild b = {};
   SCIP_RETCODE retcode;

   assert(scip != NULL);
   assert(probdata != NULL);
   assert(consvarbuf != NULL);
   assert(slotconsids != NULL);
   assert(startconsids != NULL);

   (void)unused;

   *probdata = NULL;
   *consvarbuf = NULL;
   *slotconsids = NULL;
   *startconsids = NULL;

   b.scip = scip;
   b.log = slotTraceOpen(scip, "probdata.txt", "wr");
   b.nconss = SCIPgetNConss(scip);
   b.vars = SCIPgetVars(scip);
   b.nvars = SCIPgetNVars(scip);
   b.conss = SCIPgetConss(scip);
   b.baseindex = slotBaseIndex(b.vars, b.nvars);

   retcode = runBuilderPasses(&b);
   slotTraceClose(&b.log);
   if( retcode == SCIP_OKAY )
      retcode = SLOT_CHECK( SLOT_ALLOC_MEMORY(probdata) );
   if( retcode != SCIP_OKAY )
   {
      freeBuild(&b);
      return retcode;
   }

   clearProbdata(*probdata);
   (*probdata)->nslotconss = b.nslot;
   (*probdata)->allnconsvars = b.allnconsvars;
   (*probdata)->listnconsvars = b.listnconsvars;
   (*probdata)->listconsvarids = b.listconsvarids;
   (*probdata)->listincreasing = b.listincreasing;
   (*probdata)->storenconsvars = b.storenconsvars;
   (*probdata)->arrangedgoodconss = b.arrangedgoodconss;
   (*probdata)->varinwhichgoodconss = b.varinwhichgoodconss;
   *consvarbuf = b.consvarbuf;
   *slotconsids = b.slotconsids;
   *startconsids = b.startconsids;

   return SCIP_OKAY;
}

void SCIPfreeprobdata(
   Scip*                 scip,
   SCIP_ProbData**       probdata,
   SCIP_Var***           consvarbuf,
   int**                 slotconsids,
   int**                 startconsids
   )
{
   assert(scip != NULL);
   assert(probdata != NULL && consvarbuf != NULL && slotconsids != NULL && startconsids != NULL);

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
   assert(probdata != NULL);
   return probdata->nslotconss;
}

int SCIPgetallnconsvars(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
   return probdata->allnconsvars;
}

int* SCIPlistnconsvars(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
   return probdata->listnconsvars;
}

int* SCIPlistconsvarids(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
   return probdata->listconsvarids;
}

int* SCIPlistincreasing(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
   return probdata->listincreasing;
}

int* SCIPprobdataGetStorenconsvars(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
   return probdata->storenconsvars;
}

int* SCIPprobdataGetArrangedgoodconss(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
   return probdata->arrangedgoodconss;
}

int* SCIPVarinwhichgoodconss(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
   return probdata->varinwhichgoodconss;
}

/*
 * Routines that the program does not call
 */

int* SCIPslotgetvarids(SCIP_ProbData* probdata)
{
   assert(probdata != NULL);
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

   // The counters are increased and not reset, so the caller has to set them to zero first.
   // Starting from zero, left-hand sides of minus infinity, 1.0 and minus infinity give 2 and 1.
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
   // Block memory of this SCIP instance, so probdataFree() has to be given the same instance.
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
   // SCIP's block memory needs the original length on release, so nslotconss must not change
   // between creation and this point. Only the pointer array is released, not the constraints it
   // points to.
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

   if( !isSlotCons(scip, *cons) )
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

   // The array is not read for a count of zero or less, so it may be null then.
   if( nvalues <= 0 )
      return 0.0;
   // Euclidean norm: the values 3 and 4 give 5.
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

   // All arguments are ignored and no array is written; the result is 0 for every call.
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
         if( isSlotCons(scip, conss[c]) )
            slotconss.push_back(conss[c]);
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
   baseindex = slotBaseIndex(vars, nvars);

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
         j = slotVarIndex(v, baseindex);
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
            int i = slotVarIndex(consvarbuf[l], baseindex);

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
         if( slotVarIndex(vars[u], baseindex) == w )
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
   baseindex = slotBaseIndex(vars, nvars);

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
      if( !isSlotCons(scip, cons) )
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

   // Read before the transformation, so that the count belongs to the problem whose variables the
   // caller passed; afterwards SCIP would report the transformed problem.
   nvars = SCIPgetNVars(scip);

   for( int j = 0; j < nvars; ++j )
   {
      SCIP_VarData* vardata = SCIPvarGetData(vars[j]);
      int* slots = SCIPvardataGetconsscontainingvar(vardata);
      int nslots = SCIPvardataGetnbadconssVarisin(vardata);
      SCIP_Real sum = 0.0;

      // Each variable's objective grows by the multipliers of the slot rows that contain it: slots
      // 0 and 2 with multipliers 1.5 and 2 add 3.5. The change is permanent in this SCIP instance,
      // so a second call would add it again.
      for( int e = 0; e < nslots; ++e )
         sum += duals[slots[e]];
      SLOT_CALL( SCIPaddVarObj(scip, vars[j], sum) );
   }

   // SCIP accepts a change of the original offset only before the problem is transformed, so this
   // has to come before SCIPtransformProb(). The objective value returned already has offset
   // subtracted.
   SLOT_CALL( SCIPaddOrigObjoffset(scip, -offset) );
   SCIPsetMessagehdlrQuiet(scip, TRUE);
   SLOT_CALL( SCIPtransformProb(scip) );
   // The best solution fetched afterwards still belongs to SCIP and lives no longer than its
   // solution store, so the caller must not free it.
   SLOT_CALL( SCIPsolve(scip) );

   *objval = SCIPgetPrimalbound(scip);
   *bestsol = SCIPgetBestSol(scip);

   // One entry more than needed, so the request is not empty for a problem without variables. The
   // buffer passes to the caller, who has to release it.
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, vals, nvars + 1) );

   /* SCIP would print to standard output without a file */
   if( solutionsfile != NULL )
      SLOT_CALL( SCIPprintBestSol(scip, solutionsfile, FALSE) );
   (void)SCIPgetSolVals(scip, *bestsol, nvars, vars, *vals);

   closeSolveFiles(&varobjfile, &solutionsfile, &statefile);

   return SCIP_OKAY;
}
