/**@file   dualclimb.cpp
 * @brief  relaxator "lagr": Lagrangian lower bound of the slot rows at the root node
 *
 * Every call classifies the rows (slotmodel), hangs a record with the variable's slot positions on
 * each variable, copies the problem into a second SCIP instance without its slot rows and runs ten
 * projected-subgradient iterations on it. Only a valid bound ever reaches SCIP: an iteration counts
 * with the smaller of its Lagrangian value and the copy's proven dual bound, and a slot row that
 * cannot be dualised soundly keeps its multiplier at zero.
 */

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "scipapi.h"
#include "dualclimb.h"
#include "slotmodel.h"
#include "tracefile.h"

#define SLOT_SOURCE  "dualclimb"
#define SLOT_MEMFILE "src/dualclimb"

#define RELAX_NAME             "lagr"
#define RELAX_DESC             "relaxator"
#define RELAX_PRIORITY         536870911
#define RELAX_FREQ             0

#define LAGR_NITERATIONS       10
#define LAGR_TARGETVALUE       90.0

/*
 * Data structures
 */

/** per-variable slot record, hung on the main instance's transformed variables without callbacks */
struct SCIP_VarData
{
   int                   nbadconss;          /**< how often the slot rows list the variable */
   int*                  consscontainingvar; /**< slot positions of those occurrences, ascending with repeats */
   int                   varindex;           /**< variable index */
};

/** the relaxator remembers the node it last ran at: SCIP calls it again at the same node after cuts,
 *  bound changes or new rows, and the ten solves would give no better a bound. SCIP numbers the nodes
 *  per run, so a restart's root is told apart by the run. */
struct SCIP_RelaxData
{
   int                   lastrun;            /**< run of the last call, -1 before the first */
   SCIP_Longint          lastnode;           /**< number of the node of the last call, -1 before the first */
   SCIP_VarData**        records;            /**< slot records of the last call, given back by the next one */
   int                   nrecords;
};

namespace
{

/** what one relaxator call carries from stage to stage */
struct LagrCall
{
   Scip*                 scip;
   int                   nvars;
   SCIP_Var**            vars;
   SCIP_ProbData*        probdata;
   SCIP_Var**            consvarbuf;
   int*                  slotconsids;
   int*                  startconsids;
   int                   nslotconss;
   int*                  listnconsvars;
   int*                  listconsvarids;
   int*                  listincreasing;
   int*                  slotscratch;        /**< scratch list of slot positions */
   int                   slotscratchsize;
   SCIP_Real*            origobj;            /**< saved costs, transformed space */
   std::vector<char>     dualisable;         /**< per slot row: is "sum of its variables >= 1" implied? */
   FILE*                 varobjsfile;
   FILE*                 feasolfile;
   FILE*                 lowerboundfile;
   FILE*                 iterfile;
   FILE*                 dualfile;
   FILE*                 subgradfile;
   FILE*                 solvingfile;
   Scip*                 subscip;
   SCIP_HASHMAP*         varmap;
   SCIP_HASHMAP*         consmap;
   std::vector<SCIP_Var*> subvars;           /**< per position of the main instance's array, the copy's
                                              *   variable (SCIPcopy orders its variables by type) */
   bool                  unmapped;           /**< some variable has no image in the copy */
   bool                  tracefailed;        /**< a print of the copy into iter.txt failed in this call */
   SCIP_Real*            duals;              /**< main instance's block memory: the copy's buffer must be empty
                                              *   whenever the copy starts a solve */
   SCIP_Real*            subgrad;
   int                   dualssize;          /**< entries allocated for duals and subgrad */
   SCIP_Real             sumofduals;
   bool                  stopped;            /**< the user's limits or Ctrl-C ended the iterations early */
   bool                  roundingwarned;     /**< an iteration's value was left out for its rounding error */
   std::vector<SCIP_Var*> transvars;         /**< the copy's transformed variables, by position */
   std::vector<SCIP_Real> bestvals;          /**< values of the copy's best solution, by position */
   std::vector<SCIP_Real> solvals;           /**< values of one stored solution, a block of positions */
   std::vector<std::vector<int>> nonzeros;   /**< per stored solution, the positions of its non-zero values */
   int                   bestpos;            /**< position of the best solution among the stored ones, -1 if none */
   std::vector<SCIP_VarData*> records;       /**< the slot record of each variable, by position */
   bool                  recordskept;        /**< the records are in the relaxator's list, which frees them */
};

/** outcome of one iteration */
struct LagrIteration
{
   SCIP_Real             lowerbound;         /**< the iteration's Lagrangian value, as printed */
   SCIP_Real             validbound;         /**< what may raise the node's bound */
   bool                  unbounded;          /**< the copy is unbounded at these multipliers */
};

}

/*
 * Local methods
 */

/** builds the occurrence lists of all variables in one pass over the slot rows (CSR by array position) */
static SCIP_Retcode buildSlotOccurrences(
   LagrCall*             call,
   int                   baseindex,
   std::vector<int>&     start,              /**< out: nvars + 1 offsets */
   std::vector<int>&     entries             /**< out: slot positions */
   )
{
   Scip* scip = call->scip;
   SCIP_Cons** conss = SCIPgetConss(scip);
   std::vector<int> position;                /* variable index -> array position, -1 if none */
   std::unordered_map<int, int> farindex;    /* the same for variables out of array order */
   std::vector<int> owner;                   /* per occurrence, the array position of its variable */
   std::vector<int> ownerslot;
   int nvars = SCIPgetNVars(scip);
   SCIP_Var** vars = SCIPgetVars(scip);

   /* the variable index is the array position when SCIP created the variables in array order; match
    * by SCIP index, so that a variable out of array order is found too */
   position.assign((size_t)nvars, -1);
   for( int v = 0; v < nvars; ++v )
   {
      int w = SCIPvarGetIndex(vars[v]) - baseindex;
      if( w >= 0 && w < nvars )
         position[(size_t)w] = v;
      else
         farindex.emplace(w, v);
   }

   for( int s = 0; s < call->nslotconss; ++s )
   {
      SCIP_Cons* cons = conss[call->slotconsids[s]];
      SCIP_Bool success;
      int n = 0;

      SLOT_CALL( SCIPgetConsNVars(scip, cons, &n, &success) );
      SLOT_CALL( SCIPgetConsVars(scip, cons, call->consvarbuf, n, &success) );
      if( !success )
         abort();
      for( int k = 0; k < n; ++k )
      {
         int w = SCIPvarGetIndex(call->consvarbuf[k]) - baseindex;
         int v = -1;

         if( w >= 0 && w < nvars )
            v = position[(size_t)w];
         else
         {
            auto it = farindex.find(w);
            if( it != farindex.end() )
               v = it->second;
         }
         /* a negated variable is a variable of its own with no place in the array */
         if( v >= 0 )
         {
            owner.push_back(v);
            ownerslot.push_back(s);
         }
      }
   }

   start.assign((size_t)nvars + 1, 0);
   for( int v : owner )
      ++start[(size_t)v + 1];
   for( int v = 0; v < nvars; ++v )
      start[(size_t)v + 1] += start[(size_t)v];
   entries.resize(owner.size());
   {
      std::vector<int> fill(start.begin(), start.end() - 1);
      for( size_t o = 0; o < owner.size(); ++o )
         entries[(size_t)fill[(size_t)owner[o]]++] = ownerslot[o];
   }

   return SCIP_OKAY;
}

/** fills the scratch list with the slot positions of variable v's occurrences and yields their number */
static int collectVarSlotConss(
   const std::vector<int>& start,
   const std::vector<int>& entries,
   int                   v,
   int*                  slotscratch
   )
{
   int count = start[(size_t)v + 1] - start[(size_t)v];

   if( count > 0 )
      memcpy(slotscratch, &entries[(size_t)start[(size_t)v]], (size_t)count * sizeof(int));
   return count;
}

/** creates the record of a variable with its own copy of the scratch entries and sets it on the variable,
 *  unless the variable carries data that is not a record of ours */
static SCIP_Retcode relaxVardataCreate(
   Scip*                 scip,
   SCIP_Var*             var,
   int                   varindex,
   int*                  slotscratch,
   int                   count,
   bool                  hang,               /**< may the record replace the variable's data? */
   SCIP_VarData**        created             /**< receives the record */
   )
{
   SCIP_VarData* vardata;

   SLOT_CALL( SLOT_ALLOC_BLOCK(scip, &vardata) );
   vardata->consscontainingvar = NULL;
   if( count > 0 )
   {
      SCIP_RETCODE retcode = SLOT_CHECK( SLOT_DUPLICATE_BLOCK_ARRAY(scip, &vardata->consscontainingvar, slotscratch,
            count) );

      if( retcode != SCIP_OKAY )
      {
         SLOT_FREE_BLOCK(scip, &vardata);
         return retcode;
      }
   }
   vardata->nbadconss = count;
   vardata->varindex = varindex;
   if( hang )
      SCIPvarSetData(var, vardata);
   *created = vardata;

   return SCIP_OKAY;
}

/** gives back the records of this call that the relaxator's list does not hold yet (a call that failed half
 *  way); their variables are left without a record */
static void dropNewSlotRecords(
   LagrCall*             call
   )
{
   SCIP_Var** vars = call->vars;

   for( size_t v = 0; v < call->records.size(); ++v )
   {
      SCIP_VarData* vardata = call->records[v];

      if( vardata == NULL )
         continue;
      if( SCIPvarGetData(vars[v]) == vardata )
         SCIPvarSetData(vars[v], NULL);
      SLOT_FREE_BLOCK_ARRAY(call->scip, &vardata->consscontainingvar, vardata->nbadconss);
      SLOT_FREE_BLOCK(call->scip, &vardata);
   }
   call->records.clear();
}

/** gives every variable of the main instance its slot record; a variable whose data belongs to someone else
 *  (a program of the user's with variable data of its own) keeps it: the iterations reach the records through
 *  the call's list */
static SCIP_Retcode createVarSlotRecords(
   LagrCall*             call,
   const SCIP_RelaxData* relaxdata,
   SCIP_Var*             firstvar
   )
{
   Scip* scip = call->scip;
   std::vector<int> start;
   std::vector<int> entries;
   int baseindex = firstvar != NULL ? SCIPvarGetIndex(firstvar) : 0;
   int nvars = SCIPgetNVars(scip);
   SCIP_Var** vars = SCIPgetVars(scip);
   int maxcount = 0;

   SLOT_PASS( buildSlotOccurrences(call, baseindex, start, entries) );

   /* a variable that a row lists twice can have more occurrences than there are slot rows */
   for( int v = 0; v < nvars; ++v )
      maxcount = std::max(maxcount, start[(size_t)v + 1] - start[(size_t)v]);
   if( maxcount > call->slotscratchsize )
   {
      SLOT_CALL( SLOT_REALLOC_BUFFER_ARRAY(scip, &call->slotscratch, maxcount) );
      call->slotscratchsize = maxcount;
   }

   /* the data a variable may carry is none or a record of the last call's */
   std::vector<SCIP_VarData*> own(relaxdata->records, relaxdata->records + relaxdata->nrecords);
   std::sort(own.begin(), own.end());

   /* the iterations read the records once per variable and iteration: keep them at hand */
   call->records.assign((size_t)nvars, NULL);
   for( int v = 0; v < nvars; ++v )
   {
      SCIP_VarData* current = SCIPvarGetData(vars[v]);
      bool hang = current == NULL || std::binary_search(own.begin(), own.end(), current);
      int w = SCIPvarGetIndex(vars[v]) - baseindex;
      int count = collectVarSlotConss(start, entries, v, call->slotscratch);

      SLOT_PASS( relaxVardataCreate(scip, vars[v], w, call->slotscratch, count, hang, &call->records[(size_t)v]) );
   }

   return SCIP_OKAY;
}

/** gives back the slot records of the last call (their variables may be gone with a restart's
 *  problem: the records are reached through the list, never through the variables) */
static void freeSlotRecords(
   Scip*                 scip,
   SCIP_RelaxData*       relaxdata
   )
{
   for( int v = 0; v < relaxdata->nrecords; ++v )
   {
      SCIP_VarData* vardata = relaxdata->records[v];

      SLOT_FREE_BLOCK_ARRAY(scip, &vardata->consscontainingvar, vardata->nbadconss);
      SLOT_FREE_BLOCK(scip, &vardata);
   }
   SLOT_FREE_BLOCK_ARRAY(scip, &relaxdata->records, relaxdata->nrecords);
   relaxdata->nrecords = 0;
}

/** the new records replace the last call's on every variable: those are given back, so that a call at
 *  every node does not add up */
static SCIP_Retcode keepSlotRecords(
   LagrCall*             call,
   SCIP_RelaxData*       relaxdata
   )
{
   SCIP_VarData** list = NULL;

   if( call->nvars > 0 )
      SLOT_CALL( SLOT_DUPLICATE_BLOCK_ARRAY(call->scip, &list, call->records.data(), call->nvars) );
   freeSlotRecords(call->scip, relaxdata);
   relaxdata->records = list;
   relaxdata->nrecords = call->nvars;
   call->recordskept = true;

   return SCIP_OKAY;
}

/** why slot rows keep their multiplier at zero, counted per call */
struct UndualisableRows
{
   int                   nnonimplied;        /**< rows of the user's with continuous or possibly negative variables */
   int                   nnegated;           /**< rows of the user's with negated variables */
   int                   nconflict;          /**< conflict rows that SCIP added itself */
};

/** marks the slot rows whose dualisation as "sum of the listed variables >= 1" holds for every feasible point
 *
 *  A row with left-hand side 1.0 implies it when all its variables are integer with lower bound 0 or more:
 *  some variable must then be at least 1. A listed variable outside the array (a negated variable) or a
 *  continuous or possibly negative one breaks this; such a row keeps its multiplier at zero.
 */
static UndualisableRows markDualisableSlotRows(
   LagrCall*             call
   )
{
   SCIP_Cons** conss = SCIPgetConss(call->scip);
   int baseindex = call->nvars > 0 ? SCIPvarGetIndex(call->vars[0]) : 0;
   UndualisableRows counts = {0, 0, 0};

   call->dualisable.assign((size_t)call->nslotconss, 1);
   for( int k = 0; k < call->nslotconss; ++k )
   {
      int end = call->listincreasing[k];
      int begin = end - call->listnconsvars[k];
      bool negated = false;

      for( int p = begin; p < end; ++p )
      {
         int w = call->listconsvarids[p];
         SCIP_Var* var;

         if( w < 0 || w >= call->nvars || SCIPvarGetIndex(call->vars[w]) - baseindex != w )
         {
            negated = true;
            call->dualisable[(size_t)k] = 0;
            break;
         }
         var = call->vars[w];
         /* SCIP 10 counts implied-integral continuous variables as integral; only declared ones are sure */
         if( (SCIPvarGetType(var) != SCIP_VARTYPE_BINARY && SCIPvarGetType(var) != SCIP_VARTYPE_INTEGER)
            || SCIPvarGetLbGlobal(var) < 0.0 )
         {
            call->dualisable[(size_t)k] = 0;
            break;
         }
      }
      if( call->dualisable[(size_t)k] )
         continue;
      if( SCIPconsIsConflict(conss[call->slotconsids[k]]) )
         ++counts.nconflict;
      else if( negated )
         ++counts.nnegated;
      else
         ++counts.nnonimplied;
   }

   return counts;
}

/** tells the user which slot rows are not dualised and why; conflict rows are SCIP's own business and are
 *  told only at SCIP's full verbosity */
static void reportUndualisableRows(
   Scip*                 scip,
   const UndualisableRows& counts
   )
{
   if( counts.nnonimplied > 0 )
      SCIPwarningMessage(scip, "%d slot rows hold continuous or possibly negative variables, so the sum of their "
         "variables need not reach 1; their multipliers stay 0\n", counts.nnonimplied);
   if( counts.nnegated > 0 )
      SCIPwarningMessage(scip, "%d slot rows hold negated variables, which have no place among the problem's "
         "variables; their multipliers stay 0\n", counts.nnegated);
   if( counts.nconflict > 0 )
      SCIPverbMessage(scip, SCIP_VERBLEVEL_FULL, NULL, "%d conflict rows that SCIP added have left-hand side 1 "
         "but are not dualised; their multipliers stay 0\n", counts.nconflict);
}

/** a failed print into iter.txt costs that print, not the solve (SCIP's LP writer refuses names of 256
 *  or more characters, say); the call warns once */
static void traceRetcode(
   LagrCall*             call,
   SCIP_RETCODE          retcode
   )
{
   if( retcode == SCIP_OKAY || call->tracefailed )
      return;
   call->tracefailed = true;
   SCIPwarningMessage(call->scip, "cannot write the relaxator's sub-problem into <iter.txt> (error <%d>) - "
      "the trace lacks it\n", (int)retcode);
}

/** the parameters that the relaxator sets in its copy: SCIPcopyLimits() sets the limits before every solve */
static const char* const subproblemParams[] = {
   "misc/catchctrlc", "presolving/maxrestarts", "limits/time", "limits/memory", "limits/softtime",
   "limits/absgap", "limits/bestsol", "limits/gap", "limits/nodes", "limits/restarts", "limits/solutions",
   "limits/stallnodes", "limits/totalnodes", "limits/primal", "limits/dual"
};

/** SCIPcopy carries the user's fixed flags into the copy; the copy is the relaxator's own instance, so its
 *  own settings are made there whatever the user fixed */
static SCIP_Retcode unfixSubproblemParams(
   Scip*                 subscip
   )
{
   for( const char* name : subproblemParams )
   {
      if( SCIPisParamFixed(subscip, name) )
         SLOT_CALL( SCIPunfixParam(subscip, name) );
   }

   return SCIP_OKAY;
}

/** builds the copy without slot rows, opens the iteration files and creates the multipliers */
static SCIP_Retcode createSubproblem(
   LagrCall*             call
   )
{
   Scip* scip = call->scip;
   SCIP_Cons** conss;
   SCIP_Bool valid;

   SLOT_CALL( SCIPcreate(&call->subscip) );
   SLOT_CALL( SCIPhashmapCreate(&call->varmap, SCIPblkmem(call->subscip), std::max(SCIPgetNVars(scip), 1)) );
   /* the copy lists its rows handler by handler: its slot rows are found through the map, not by position */
   SLOT_CALL( SCIPhashmapCreate(&call->consmap, SCIPblkmem(call->subscip), std::max(SCIPgetNConss(scip), 1)) );

   valid = FALSE;
   SLOT_CALL( SCIPcopy(scip, call->subscip, call->varmap, call->consmap, "relaxscip", FALSE, FALSE, FALSE, FALSE,
         &valid) );

   /* SCIPcopy lists the copy's variables by type (an integer within [0,1] becomes a binary and moves
    * ahead), so the copy of variable j is found through the map, never by position */
   call->subvars.assign((size_t)call->nvars, NULL);
   call->unmapped = false;
   for( int j = 0; j < call->nvars; ++j )
   {
      call->subvars[(size_t)j] = (SCIP_Var*)SCIPhashmapGetImage(call->varmap, call->vars[j]);
      if( call->subvars[(size_t)j] == NULL )
         call->unmapped = true;
   }
   if( call->unmapped )
      SCIPwarningMessage(scip, "some variables have no copy in the relaxator's sub-problem: no Lagrangian bound\n");

   SLOT_PASS( unfixSubproblemParams(call->subscip) );
   /* the main instance catches Ctrl-C: in the copy it ends the solve without being consumed, so that the
    * main instance sees it too */
   SLOT_CALL( SCIPsetBoolParam(call->subscip, "misc/catchctrlc", FALSE) );
   /* restarts pay off in the user's search, not in a sub-problem solved ten times; with the user's restart
    * settings (automatic restarts after a node, unlimited restarts) the copy could restart without end */
   SLOT_CALL( SCIPsetIntParam(call->subscip, "presolving/maxrestarts", 0) );

   conss = SCIPgetConss(scip);
   for( int s = 0; s < call->nslotconss; ++s )
   {
      SCIP_Cons* subcons = (SCIP_Cons*)SCIPhashmapGetImage(call->consmap, conss[call->slotconsids[s]]);

      if( subcons != NULL )
         SLOT_CALL( SCIPdelCons(call->subscip, subcons) );
   }
   SCIPhashmapFree(&call->consmap);

   call->iterfile = slotTraceOpen(scip, "iter.txt", "wr");
   call->dualfile = slotTraceOpen(scip, "dual.txt", "wr");
   call->subgradfile = slotTraceOpen(scip, "subgrad.txt", "wr");
   call->solvingfile = slotTraceOpen(scip, "solvingfile.txt", "wr");

   /* they live across the copy's solves: block memory, not the copy's buffer */
   call->dualssize = std::max(call->nslotconss, 1);
   SLOT_CALL( SLOT_ALLOC_BLOCK_ARRAY(scip, &call->duals, call->dualssize) );
   SLOT_CALL( SLOT_ALLOC_BLOCK_ARRAY(scip, &call->subgrad, call->dualssize) );
   call->sumofduals = 0.0;
   for( int k = 0; k < call->nslotconss; ++k )
   {
      call->duals[k] = 0.0;
      call->sumofduals += call->duals[k];
   }

   return SCIP_OKAY;
}

/** puts the copy back into the problem stage with the saved costs */
static SCIP_Retcode restoreSubproblemObjective(
   LagrCall*             call
   )
{
   /* the costs change in the problem stage: the next solve transforms the copy with them */
   SLOT_CALL( SCIPfreeTransform(call->subscip) );
   for( int j = 0; j < call->nvars; ++j )
      SLOT_CALL( SCIPchgVarObj(call->subscip, call->subvars[(size_t)j], call->origobj[j]) );

   return SCIP_OKAY;
}

/** the copy's proven dual bound in the space of the costs (objective offset of the copy removed) */
static SCIP_Real subproblemDualBound(
   Scip*                 subscip
   )
{
   SCIP_Real dualbound = SCIPgetDualbound(subscip);

   if( SCIPisInfinity(subscip, dualbound) || SCIPisInfinity(subscip, -dualbound) )
      return dualbound;
   return dualbound - SCIPgetOrigObjoffset(subscip);
}

/** lists, for every stored solution of the copy, the positions with a non-zero value, ascending, and
 *  keeps the values of the best solution */
static SCIP_Retcode readSolutionValues(
   LagrCall*             call,
   SCIP_Sol*             bestsol,
   SCIP_Sol**            sols,
   int                   nsols
   )
{
   const int blocksize = 1024;
   size_t n = (size_t)call->nvars;

   /* blocks of variables, all solutions per block: each variable's data is fetched once for all
    * solutions rather than once per solution */
   call->nonzeros.resize((size_t)nsols);
   for( auto& list : call->nonzeros )
      list.clear();
   call->solvals.resize((size_t)blocksize);
   call->bestvals.assign(n, 0.0);
   call->bestpos = -1;
   for( int i = nsols - 1; i >= 0; --i )
   {
      if( sols[i] == bestsol )
         call->bestpos = i;
   }
   if( bestsol != NULL && call->bestpos < 0 )
      SLOT_CALL( SCIPgetSolVals(call->subscip, bestsol, (int)n, call->transvars.data(), call->bestvals.data()) );
   for( size_t begin = 0; begin < n; begin += (size_t)blocksize )
   {
      int len = (int)std::min((size_t)blocksize, n - begin);

      for( int i = 0; i < nsols; ++i )
      {
         std::vector<int>& list = call->nonzeros[(size_t)i];

         const SCIP_Real* vals = call->solvals.data();

         SLOT_CALL( SCIPgetSolVals(call->subscip, sols[i], len, &call->transvars[begin], call->solvals.data()) );
         /* a mask of 64 values at a time, then its set bits: no branch on each value, whose zeros and
          * non-zeros alternate unpredictably */
         for( int t0 = 0; t0 < len; t0 += 64 )
         {
            int m = std::min(64, len - t0);
            uint64_t mask = 0;

            for( int k = 0; k < m; ++k )
               mask |= (uint64_t)(vals[t0 + k] != 0.0) << k;
            while( mask != 0 )
            {
               list.push_back((int)begin + t0 + __builtin_ctzll(mask));
               mask &= mask - 1;
            }
         }
         if( i == call->bestpos )
            std::copy(call->solvals.begin(), call->solvals.begin() + len, call->bestvals.begin() + (long)begin);
      }
   }

   return SCIP_OKAY;
}

/** the value of an integer variable as SCIP holds it: integral within the feasibility tolerance, so that a
 *  rounding error in the solution is no violation of a slot row */
static SCIP_Real integralValue(
   SCIP_Real             val,
   SCIP_Real             feastol
   )
{
   SCIP_Real rounded = std::round(val);

   return std::fabs(val - rounded) <= feastol ? rounded : val;
}

/** adds a non-zero term of the Lagrangian value, with its size for the rounding-error bound */
static void addTerm(
   SCIP_Real             term,
   SCIP_Real*            sum,
   SCIP_Real*            magnitude,
   int*                  nterms
   )
{
   if( term != 0.0 )
   {
      *sum += term;
      *magnitude += std::fabs(term);
      ++*nterms;
   }
}

/** whether the copy is unbounded at this iteration's costs: SCIP says so, or its best solution or the value
 *  lies at SCIP's infinity. Such an iteration has no value to bound with and no direction to step in. */
static bool subproblemUnbounded(
   LagrCall*             call,
   SCIP_Real             lowerbound
   )
{
   Scip* subscip = call->subscip;
   SCIP_STATUS status = SCIPgetStatus(subscip);

   if( status == SCIP_STATUS_UNBOUNDED || status == SCIP_STATUS_INFORUNBD )
      return true;
   if( SCIPgetBestSol(subscip) == NULL )
      return false;
   if( !std::isfinite(lowerbound) || SCIPisInfinity(subscip, std::fabs(lowerbound)) )
      return true;
   /* the zeros of the best solution are not at infinity: its list of non-zeros serves where it is at hand */
   if( call->bestpos >= 0 )
   {
      for( int j : call->nonzeros[(size_t)call->bestpos] )
         if( SCIPisInfinity(subscip, std::fabs(call->bestvals[(size_t)j])) )
            return true;
      return false;
   }
   for( SCIP_Real val : call->bestvals )
      if( SCIPisInfinity(subscip, std::fabs(val)) )
         return true;

   return false;
}

/** the projected multiplier of slot row k after a step of the given length */
static SCIP_Real steppedMultiplier(
   const LagrCall*       call,
   int                   k,
   SCIP_Real             stepsize
   )
{
   SCIP_Real u = stepsize * call->subgrad[k] + call->duals[k];

   return (0.0 > u) ? 0.0 : u;
}

/** whether a step keeps every multiplier and every cost it makes finite: SCIP refuses an infinite cost */
static bool stepKeepsCostsFinite(
   const LagrCall*       call,
   SCIP_Real             stepsize
   )
{
   Scip* subscip = call->subscip;

   for( int k = 0; k < call->nslotconss; ++k )
   {
      SCIP_Real u = steppedMultiplier(call, k, stepsize);

      if( call->dualisable[(size_t)k] && (!std::isfinite(u) || SCIPisInfinity(subscip, u)) )
         return false;
   }
   for( int j = 0; j < call->nvars; ++j )
   {
      const SCIP_VarData* vardata = call->records[(size_t)j];
      SCIP_Real cost = call->origobj[j];

      for( int e = 0; e < vardata->nbadconss; ++e )
      {
         int k = vardata->consscontainingvar[e];

         if( call->dualisable[(size_t)k] )
            cost -= steppedMultiplier(call, k, stepsize);
      }
      if( !std::isfinite(cost) || SCIPisInfinity(subscip, std::fabs(cost)) )
         return false;
   }

   return true;
}

/** one iteration: change the copy's costs, solve it, take the value, step the multipliers */
static SCIP_Retcode computeLagrangianBound(
   LagrCall*             call,
   LagrIteration*        it
   )
{
   Scip* scip = call->scip;
   Scip* subscip = call->subscip;
   SCIP_Var** subvars = call->subvars.data();
   SCIP_Sol* bestsol;
   SCIP_Sol** sols;
   SCIP_Real lowerbound;
   SCIP_Real upperbound;
   SCIP_Real sqrnorm;
   SCIP_Real stepsize;
   SCIP_Real usedsumofduals;
   SCIP_Real magnitude;
   SCIP_Real feastol;
   SCIP_Real dualbound;
   SCIP_Real errorbound;
   bool canstep;
   int nterms;
   int nsols;
   int n;

   /* subvars[j] is the copy of the main instance's variable j; the records were taken from the main
    * instance's array when they were made */
   n = call->nvars;

   /* lower each cost by the multipliers of the slot rows that list the variable */
   for( int j = 0; j < n; ++j )
   {
      SCIP_VarData* vardata = call->records[(size_t)j];
      SCIP_Real delta = 0.0;

      for( int e = 0; e < vardata->nbadconss; ++e )
         delta -= call->duals[vardata->consscontainingvar[e]];
      SLOT_CALL( SCIPaddVarObj(subscip, subvars[j], delta) );
   }

   if( call->iterfile != NULL )
      traceRetcode(call, SCIPprintOrigProblem(subscip, call->iterfile, "lp", FALSE));
   slotTracef(call->iterfile, "\n sumofduals = %f \n", call->sumofduals);
   usedsumofduals = call->sumofduals;

   /* as SCIP's own sub-SCIPs: what remains of the time and memory limits, no other limit, so that every
    * solve runs to the end unless the user's time or memory runs out */
   SLOT_CALL( SCIPcopyLimits(scip, subscip) );
   SLOT_CALL( SCIPsolve(subscip) );

   bestsol = SCIPgetBestSol(subscip);
   sols = SCIPgetSols(subscip);
   nsols = SCIPgetNSols(subscip);
   slotTracef(call->iterfile, "number of solutions %d \n", nsols);
   printf("\n msl=%f ", SCIPgetPrimalbound(subscip));

   /* the stored solutions are in the copy's transformed space: asking for the transformed variables
    * spares SCIP the detour through the problem variable for every value */
   call->transvars.resize((size_t)n);
   for( int j = 0; j < n; ++j )
   {
      SCIP_Var* transvar = SCIPvarGetTransVar(subvars[j]);
      call->transvars[(size_t)j] = transvar != NULL ? transvar : subvars[j];
   }

   /* the best solution's values serve the value and the subgradient, the others the upperbound */
   SLOT_PASS( readSolutionValues(call, bestsol, sols, nsols) );

   lowerbound = 0.0;
   upperbound = 0.0;
   magnitude = 0.0;
   nterms = 0;
   for( int i = 0; i < nsols; ++i )
   {
      slotTracef(call->iterfile, "================%d=====================\n", i);
      if( call->iterfile != NULL )
         traceRetcode(call, SCIPprintSol(subscip, sols[i], call->iterfile, FALSE));
      slotTracef(call->iterfile, "=================%d====================\n", i);

      if( i == 0 )
      {
         SCIP_Real measure = 0.0;

         /* the zeros of the best solution add nothing: its list of non-zeros serves where it is at hand */
         if( call->bestpos >= 0 )
         {
            for( int j : call->nonzeros[(size_t)call->bestpos] )
               addTerm(SCIPvarGetObj(subvars[j]) * call->bestvals[(size_t)j], &measure, &magnitude, &nterms);
         }
         else
         {
            for( int j = 0; j < n; ++j )
               addTerm(SCIPvarGetObj(subvars[j]) * call->bestvals[(size_t)j], &measure, &magnitude, &nterms);
         }
         printf("\n measure %f and sumofduals %f\n", measure, call->sumofduals);
         lowerbound = measure + call->sumofduals;
         printf("\n new lowerbound %f\n", lowerbound);
      }
   }

   /* upperbound: the saved costs of the non-zero positions of every stored solution, summed solution
    * by solution and position by position */
   for( int i = 0; i < nsols; ++i )
   {
      for( int j : call->nonzeros[(size_t)i] )
         upperbound += call->origobj[j];
   }
   printf("\n================================upperbound %f", upperbound);

   /* subgradient of the dualised rows; a row that cannot be dualised soundly, or an iteration without a
    * solution to read, contributes 0.0 */
   sqrnorm = 0.0;
   feastol = SCIPfeastol(subscip);
   for( int k = 0; k < call->nslotconss; ++k )
   {
      SCIP_Real g = 0.0;

      /* a dualised row lists integer variables only */
      if( call->dualisable[(size_t)k] && bestsol != NULL )
      {
         int end = call->listincreasing[k];
         int begin = end - call->listnconsvars[k];

         g = 1.0;
         for( int p = begin; p < end; ++p )
            g -= integralValue(call->bestvals[(size_t)call->listconsvarids[p]], feastol);
      }
      call->subgrad[k] = g;
      sqrnorm += g * g;
   }

   stepsize = (LAGR_TARGETVALUE - lowerbound) / sqrnorm;
   printf("\t \t \t stepsize %f \n", stepsize);

   /* with a zero norm, no solution or an unbounded copy the step is undefined, and a step that would make a
    * multiplier or a cost infinite is refused: the multipliers stay as they are */
   it->unbounded = subproblemUnbounded(call, lowerbound);
   canstep = bestsol != NULL && !it->unbounded && sqrnorm > 0.0 && std::isfinite(stepsize)
      && stepKeepsCostsFinite(call, stepsize);
   call->sumofduals = 0.0;
   for( int k = 0; k < call->nslotconss; ++k )
   {
      SCIP_Real newdual = canstep ? steppedMultiplier(call, k, stepsize) : call->duals[k];

      if( !call->dualisable[(size_t)k] || std::isnan(newdual) )
         newdual = call->dualisable[(size_t)k] ? call->duals[k] : 0.0;
      call->duals[k] = newdual;
      call->sumofduals += newdual;
      slotTracePuts(call->iterfile, "\t duals = ");
      slotTraceReal(call->iterfile, newdual);
      slotTracePuts(call->iterfile, "\n");
   }

   printf("=================================Greatlowerbound===============================%f \n", lowerbound);

   /* the value is a bound only where the copy was solved to optimality: its proven dual bound caps it */
   it->lowerbound = lowerbound;
   it->validbound = -SCIPinfinity(scip);
   dualbound = subproblemDualBound(subscip);
   if( !it->unbounded && !SCIPisInfinity(subscip, -dualbound) )
   {
      SCIP_Real cap = SCIPisInfinity(subscip, dualbound) ? SCIPinfinity(scip) : dualbound + usedsumofduals;
      SCIP_Real value = std::min(lowerbound, cap);

      /* the sums above (value, multipliers, dual bound plus multipliers) round with an error of at most
       * (terms + 3) * eps * (their magnitude); it is taken off the bound. Where that error is large against
       * the value itself, huge multipliers cancel and the value says nothing: it is not handed over. */
      magnitude += usedsumofduals + (SCIPisInfinity(subscip, dualbound) ? 0.0 : std::fabs(dualbound));
      errorbound = (nterms + 3) * DBL_EPSILON * magnitude;
      if( std::isfinite(errorbound) && errorbound <= SCIPfeastol(scip) * std::max(1.0, std::fabs(value)) )
         it->validbound = value - errorbound;
      else if( !call->roundingwarned )
      {
         call->roundingwarned = true;
         SCIPwarningMessage(scip, "the Lagrangian value %g may be off by %g through rounding: it is no bound "
            "for SCIP\n", lowerbound, errorbound);
      }
   }
   if( std::isnan(it->validbound) )
      it->validbound = -SCIPinfinity(scip);

   return SCIP_OKAY;
}

/** runs the ten iterations and raises the callback's bound */
static SCIP_Retcode runSubgradientIterations(
   LagrCall*             call,
   SCIP_Real*            lowerbound
   )
{
   /* the user's limits and Ctrl-C end the iterations; the bound of those done is valid */
   for( int iter = 0; iter < LAGR_NITERATIONS; ++iter )
   {
      LagrIteration it;

      if( SCIPisStopped(call->scip) )
      {
         call->stopped = true;
         break;
      }
      SLOT_PASS( computeLagrangianBound(call, &it) );
      if( it.validbound > *lowerbound )
         *lowerbound = it.validbound;
      slotTracef(call->dualfile, "%f\n", it.lowerbound);
      /* the multipliers stay where the copy is unbounded: every further solve would repeat this one */
      if( it.unbounded )
         break;

      if( SCIPgetStatus(call->subscip) == SCIP_STATUS_USERINTERRUPT )
         SLOT_CALL( SCIPinterruptSolve(call->scip) );
      /* a stopped run frees the copy as it stands: no restore for it */
      if( !SCIPisStopped(call->scip) )
         SLOT_PASS( restoreSubproblemObjective(call) );
   }

   return SCIP_OKAY;
}

/** one relaxator call from the problem data to the last iteration; what it takes is given back by
 *  freeLagrCall(), also after an error */
static SCIP_Retcode solveLagrangian(
   LagrCall*             call,
   SCIP_Relax*           relax,
   SCIP_RelaxData*       relaxdata,
   SCIP_Real*            lowerbound
   )
{
   Scip* scip = call->scip;

   SLOT_PASS( SCIPcreateprobdata(scip, &call->probdata, &call->consvarbuf, &call->slotconsids, &call->startconsids,
         NULL) );

   call->nslotconss = SCIPgetNSlotConss(call->probdata);
   call->listnconsvars = SCIPlistnconsvars(call->probdata);
   call->listconsvarids = SCIPlistconsvarids(call->probdata);
   call->listincreasing = SCIPlistincreasing(call->probdata);

   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &call->slotscratch, call->nslotconss) );
   call->slotscratchsize = call->nslotconss;

   call->varobjsfile = slotTraceOpen(scip, "varobjs.txt", "wr");

   SLOT_PASS( createVarSlotRecords(call, relaxdata, call->nvars > 0 ? call->vars[0] : NULL) );
   SLOT_PASS( keepSlotRecords(call, relaxdata) );

   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &call->origobj, call->nvars) );
   for( int j = 0; j < call->nvars; ++j )
      call->origobj[j] = SCIPvarGetObj(call->vars[j]);

   call->feasolfile = slotTraceOpen(scip, "feasol.txt", "wr");

   SLOT_CALL( SCIPclearRelaxSolVals(scip, relax) );

   /* told before the progress lines, whose last one the iterations continue */
   reportUndualisableRows(scip, markDualisableSlotRows(call));

   printf("\n");
   call->lowerboundfile = slotTraceOpen(scip, "lowerboundfile.txt", "wr");
   printf("\nlower = %f\n", 0.0);
   printf("\n");
   printf("upperbound ________%f", SCIPgetPrimalbound(scip));


   SLOT_PASS( createSubproblem(call) );
   if( !call->unmapped )
      SLOT_PASS( runSubgradientIterations(call, lowerbound) );

   return SCIP_OKAY;
}

/** closes the trace files and gives back the copy, its maps and the call's arrays, whatever stage the call
 *  reached; the records stay on the variables once the relaxator's list holds them */
static SCIP_Retcode freeLagrCall(
   LagrCall*             call
   )
{
   Scip* scip = call->scip;
   SCIP_RETCODE retcode = SCIP_OKAY;

   slotTraceClose(&call->solvingfile);
   slotTraceClose(&call->lowerboundfile);
   slotTraceClose(&call->subgradfile);
   slotTraceClose(&call->dualfile);
   slotTraceClose(&call->iterfile);
   slotTraceClose(&call->feasolfile);
   slotTraceClose(&call->varobjsfile);

   if( call->consmap != NULL )
      SCIPhashmapFree(&call->consmap);
   if( call->varmap != NULL )
      SCIPhashmapFree(&call->varmap);
   if( call->subscip != NULL )
      retcode = SLOT_CHECK( SCIPfree(&call->subscip) );

   SLOT_FREE_BLOCK_ARRAY(scip, &call->subgrad, call->dualssize);
   SLOT_FREE_BLOCK_ARRAY(scip, &call->duals, call->dualssize);
   if( !call->recordskept )
      dropNewSlotRecords(call);

   /* buffer memory goes back last taken first */
   SLOT_FREE_BUFFER(scip, &call->origobj);
   SLOT_FREE_BUFFER(scip, &call->slotscratch);
   SCIPfreeprobdata(scip, &call->probdata, &call->consvarbuf, &call->slotconsids, &call->startconsids);

   return retcode;
}

/*
 * Callback methods of the relaxator
 */

/** destructor */
static SCIP_DECL_RELAXFREE(relaxFreelagr)
{
   SCIP_RelaxData* relaxdata = SCIPrelaxGetData(relax);

   freeSlotRecords(scip, relaxdata);
   SLOT_FREE_BLOCK(scip, &relaxdata);
   SCIPrelaxSetData(relax, NULL);

   return SCIP_OKAY;
}

/** initialisation: node numbers start anew with every transformed problem */
static SCIP_DECL_RELAXINIT(relaxInitlagr)
{
   SCIP_RelaxData* relaxdata = SCIPrelaxGetData(relax);

   (void)scip;
   relaxdata->lastrun = -1;
   relaxdata->lastnode = -1;

   return SCIP_OKAY;
}

/** execution: the Lagrangian bound of the slot rows at the node */
static SCIP_DECL_RELAXEXEC(relaxExeclagr)
{
   SCIP_RelaxData* relaxdata = SCIPrelaxGetData(relax);
   SCIP_Longint node = SCIPnodeGetNumber(SCIPgetCurrentNode(scip));
   int run = SCIPgetNRuns(scip);
   LagrCall call = {};
   SCIP_RETCODE retcode;
   SCIP_RETCODE freecode;

   /* the node keeps the bound of the first call there */
   if( node == relaxdata->lastnode && run == relaxdata->lastrun )
   {
      *result = SCIP_DIDNOTRUN;
      return SCIP_OKAY;
   }
   /* a run stopped by the user's limits: the call is due when the solve resumes */
   if( SCIPisStopped(scip) )
   {
      SCIPrelaxMarkUnsolved(relax);
      *result = SCIP_DIDNOTRUN;
      return SCIP_OKAY;
   }

   printf("hellow\n");

   *lowerbound = -SCIPinfinity(scip);
   *result = SCIP_SUCCESS;

   call.scip = scip;
   call.nvars = SCIPgetNVars(scip);
   call.vars = SCIPgetVars(scip);

   /* an error gives back what the call holds, as SCIP's sub-SCIP heuristics do, and passes the first code on */
   retcode = solveLagrangian(&call, relax, relaxdata, lowerbound);
   freecode = freeLagrCall(&call);
   if( retcode == SCIP_OKAY )
      retcode = freecode;
   if( retcode != SCIP_OKAY )
      return retcode;

   /* iterations cut short by the user's limits leave the node to a resumed solve; their bound counts */
   if( call.stopped )
      SCIPrelaxMarkUnsolved(relax);
   else
   {
      relaxdata->lastrun = run;
      relaxdata->lastnode = node;
   }

   return SCIP_OKAY;
}

/*
 * relaxator specific interface methods
 */

extern "C" SCIP_Retcode SCIPincludeRelaxlagrangian(Scip* scip)
{
   SCIP_Relax* relax = NULL;
   SCIP_RelaxData* relaxdata;
   SCIP_RETCODE retcode;

   /* the objects were compiled against SCIP 10.0's interface; another release's enumerations and
    * prototypes differ, and a program of the user's linked against it would misbehave silently */
   if( SCIPmajorVersion() != SLOT_SCIP_VERSION_MAJOR || SCIPminorVersion() != SLOT_SCIP_VERSION_MINOR )
   {
      SCIPmessagePrintErrorHeader(SLOT_SOURCE, __LINE__);
      SCIPmessagePrintError("relaxator <%s> is built for SCIP %d.%d, but the SCIP library in use is %d.%d.%d\n",
         RELAX_NAME, SLOT_SCIP_VERSION_MAJOR, SLOT_SCIP_VERSION_MINOR, SCIPmajorVersion(), SCIPminorVersion(),
         SCIPtechVersion());
      return SCIP_ERROR;
   }

   SLOT_CALL( SLOT_ALLOC_BLOCK(scip, &relaxdata) );
   relaxdata->lastrun = -1;
   relaxdata->lastnode = -1;
   relaxdata->records = NULL;
   relaxdata->nrecords = 0;

   /* until the free callback is set, a failure leaves the data to us */
   retcode = SLOT_CHECK( SCIPincludeRelaxBasic(scip, &relax, RELAX_NAME, RELAX_DESC, RELAX_PRIORITY, RELAX_FREQ,
         relaxExeclagr, relaxdata) );
   if( retcode == SCIP_OKAY )
   {
      retcode = SLOT_CHECK( SCIPsetRelaxFree(scip, relax, relaxFreelagr) );
      if( retcode != SCIP_OKAY )
         SCIPrelaxSetData(relax, NULL);
   }
   if( retcode != SCIP_OKAY )
   {
      SLOT_FREE_BLOCK(scip, &relaxdata);
      return retcode;
   }
   SLOT_CALL( SCIPsetRelaxInit(scip, relax, relaxInitlagr) );
   SLOT_CALL( SCIPsetRelaxInitsol(scip, relax, NULL) );
   SLOT_CALL( SCIPsetRelaxExitsol(scip, relax, NULL) );

   return SCIP_OKAY;
}

int SCIPvardataGetnbadconssVarisin(SCIP_VarData* vardata)
{
   return vardata->nbadconss;
}

int* SCIPvardataGetconsscontainingvar(SCIP_VarData* vardata)
{
   return vardata->consscontainingvar;
}

int SCIPvardatagetVarindex(SCIP_VarData* vardata)
{
   return vardata->varindex;
}

void printTheArray(int* arr, int n)
{
   for( int i = 0; i < n; ++i )
      std::cout << arr[i] << " ";
   std::cout << std::endl;
}

void generateAllBinaryStrings(int n, int** arr, int i, int r)
{
   if( i == n )
   {
      printTheArray(*arr, n);
      return;
   }

   (*arr)[i] = 2;
   generateAllBinaryStrings(n, arr, i + 1, r);

   (*arr)[r] = 2;
   (*arr)[i] = -1;
   generateAllBinaryStrings(n, arr, i + 1, r);
}
