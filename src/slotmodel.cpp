/**@file   slotmodel.cpp
 * @brief  problem data of slot models
 *
 * The record is rebuilt by every relaxator call from the current (transformed) problem. It is never
 * attached to SCIP's problem, so SCIP neither copies nor frees it.
 */

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "scipapi.h"
#include "slotmodel.h"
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

/** orders the start rows by length; ties keep ascending position, as the adjacent-swap passes would */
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
   SCIP_Var** goodvarbuf;
   SCIP_Bool success;
   SCIP_Real minusinf;
   FILE* log;
   int* storenconsvars;
   int* arrangedgoodconss;
   int* varinwhichgoodconss;
   int* listconsvarids;
   int* listnconsvars;
   int* listincreasing;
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

   log = slotTraceOpen(scip, "probdata.txt", "wr");

   nconss = SCIPgetNConss(scip);
   vars = SCIPgetVars(scip);
   nvars = SCIPgetNVars(scip);
   conss = SCIPgetConss(scip);
   baseindex = nvars > 0 ? SCIPvarGetIndex(vars[0]) : 0;
   minusinf = -SCIPinfinity(scip);

   /* counting pass */
   nslot = 0;
   nstart = 0;
   for( int c = 0; c < nconss; ++c )
   {
      if( SCIPconsGetLhs(scip, conss[c], &success) == 1.0 )
         ++nslot;
      else
         ++nstart;
   }
   slotTracef(log, "%d nslot conss, %d nstart conss\n", nslot, nstart);

   SLOT_ALLOC_BUFFER_ARRAY(scip, slotconsids, nslot);
   SLOT_ALLOC(*slotconsids);
   SLOT_ALLOC_BUFFER_ARRAY(scip, startconsids, nstart);
   SLOT_ALLOC(*startconsids);
   SLOT_ALLOC_BUFFER_ARRAY(scip, &storenconsvars, nstart);
   SLOT_ALLOC(storenconsvars);
   SLOT_ALLOC_BUFFER_ARRAY(scip, &arrangedgoodconss, nstart);
   SLOT_ALLOC(arrangedgoodconss);

   /* classification pass */
   {
      int islot = 0;
      int istart = 0;

      allnconsvars = 0;
      maxslotlen = 0;
      for( int c = 0; c < nconss; ++c )
      {
         int len = 0;

         if( SCIPconsGetLhs(scip, conss[c], &success) == 1.0 )
         {
            (*slotconsids)[islot++] = c;
            SLOT_CALL( SCIPgetConsNVars(scip, conss[c], &len, &success) );
            allnconsvars += len;
            maxslotlen = std::max(maxslotlen, len);
         }
         else
         {
            SLOT_CALL( SCIPgetConsNVars(scip, conss[c], &len, &success) );
            storenconsvars[istart] = len;
            (*startconsids)[istart] = c;
            arrangedgoodconss[istart] = c;
            ++istart;
            slotTracef(log, "%d ", len);
         }
      }
   }
   slotTracef(log, "\n");

   sortStartRowsByLength(storenconsvars, arrangedgoodconss, nstart);

   maxstartlen = nstart > 0 ? storenconsvars[nstart - 1] : 0;
   SLOT_ALLOC_BUFFER_ARRAY(scip, &goodvarbuf, maxstartlen);
   SLOT_ALLOC(goodvarbuf);

   SLOT_ALLOC_BUFFER_ARRAY(scip, &varinwhichgoodconss, nvars);
   SLOT_ALLOC(varinwhichgoodconss);
   std::fill(varinwhichgoodconss, varinwhichgoodconss + nvars, -1);

   /* good pass */
   for( int c = 0; c < nconss; ++c )
   {
      int len = 0;

      if( SCIPconsGetLhs(scip, conss[c], &success) != minusinf )
         continue;

      slotTracef(log, "%s->", SCIPconsGetName(conss[c]));
      SLOT_CALL( SCIPgetConsNVars(scip, conss[c], &len, &success) );
      SLOT_CALL( SCIPgetConsVars(scip, conss[c], goodvarbuf, len, &success) );
      if( !success )
         abort();
      for( int k = 0; k < len; ++k )
      {
         int w = varIndexOf(goodvarbuf[k], baseindex);

         slotTracef(log, "(%s in %d)", SCIPvarGetName(goodvarbuf[k]), w);
         /* a negated variable or one out of array order has no entry to write */
         if( w >= 0 && w < nvars )
            varinwhichgoodconss[w] = c;
      }
      slotTracef(log, "\n");
   }

   SLOT_ALLOC_BUFFER_ARRAY(scip, &listconsvarids, allnconsvars);
   SLOT_ALLOC(listconsvarids);
   SLOT_ALLOC_BUFFER_ARRAY(scip, &listnconsvars, nslot);
   SLOT_ALLOC(listnconsvars);
   SLOT_ALLOC_BUFFER_ARRAY(scip, consvarbuf, maxslotlen);
   SLOT_ALLOC(*consvarbuf);

   slotTracef(log, "all = %d\n", allnconsvars);

   /* slot pass */
   fill = 0;
   for( int s = 0; s < nslot; ++s )
   {
      SCIP_Cons* cons = conss[(*slotconsids)[s]];
      int len = 0;

      SLOT_CALL( SCIPgetConsNVars(scip, cons, &len, &success) );
      SLOT_CALL( SCIPgetConsVars(scip, cons, *consvarbuf, len, &success) );
      if( !success )
         abort();
      listnconsvars[s] = len;
      slotTracef(log, " %d ", len);
      for( int k = 0; k < len; ++k )
      {
         listconsvarids[fill++] = varIndexOf((*consvarbuf)[k], baseindex);
         slotTracef(log, "%s ", SCIPvarGetName((*consvarbuf)[k]));
      }
   }

   SLOT_ALLOC_BUFFER_ARRAY(scip, &listincreasing, nslot);
   SLOT_ALLOC(listincreasing);
   for( int s = 0; s < nslot; ++s )
      listincreasing[s] = (s == 0 ? 0 : listincreasing[s - 1]) + listnconsvars[s];
   slotTracef(log, "\n Increasing order :\n");
   slotTracef(log, "\n");
   slotTraceClose(&log);

   SLOT_ALLOC_MEMORY(probdata);
   SLOT_ALLOC(*probdata);
   (*probdata)->conss = NULL;
   (*probdata)->vars = NULL;
   (*probdata)->slotvarids = NULL;
   (*probdata)->nslotconss = nslot;
   (*probdata)->nvars = 0;
   (*probdata)->allnconsvars = allnconsvars;
   (*probdata)->listnconsvars = listnconsvars;
   (*probdata)->listconsvarids = listconsvarids;
   (*probdata)->listincreasing = listincreasing;
   (*probdata)->storenconsvars = storenconsvars;
   (*probdata)->arrangedgoodconss = arrangedgoodconss;
   (*probdata)->varinwhichgoodconss = varinwhichgoodconss;

   return SCIP_OKAY;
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
