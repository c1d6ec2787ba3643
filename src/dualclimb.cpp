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
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

/** the problem data of the call, as the builder hands it out; SCIPfreeprobdata() gives it back */
struct ProblemView
{
   SCIP_ProbData*        probdata;
   SCIP_Var**            consvarbuf;
   int*                  slotconsids;        /**< the slot rows' positions in the constraint array */
   int*                  startconsids;
   int                   nslotconss;
   int*                  listnconsvars;      /**< length of each slot row */
   int*                  listconsvarids;     /**< variable indices of the slot rows, concatenated */
   int*                  listincreasing;     /**< end offset of each slot row in listconsvarids */
};

/** the call's buffer memory, given back last taken first */
struct CallBuffers
{
   int*                  slotscratch;        /**< scratch list of slot positions */
   int                   slotscratchsize;
   SCIP_Real*            origobj;            /**< saved costs, transformed space */
};

/** the slot records this call made, by array position; until the relaxator's list holds them, the call
 *  gives them back itself */
struct CallRecords
{
   std::vector<SCIP_VarData*> list;
   bool                  kept;
};

/** what the call derives of the slot rows */
struct SlotRows
{
   std::vector<int>      varpos;             /**< per entry of listconsvarids, the variable's array position,
                                              *   -1 for a variable with none (a negated variable) */
   std::vector<char>     dualisable;         /**< per slot row: is "sum of its variables >= 1" implied? */
};

/** the seven trace files of the call */
struct TraceFiles
{
   FILE*                 varobjs;
   FILE*                 feasol;
   FILE*                 lowerbound;
   FILE*                 iter;
   FILE*                 dual;
   FILE*                 subgrad;
   FILE*                 solving;
   bool                  iterfailed;         /**< a print of the copy into iter.txt failed in this call */
};

/** the copy without slot rows, the relaxator's own SCIP instance */
struct Subproblem
{
   Scip*                 scip;
   SCIP_HASHMAP*         varmap;
   SCIP_HASHMAP*         consmap;
   std::vector<SCIP_Var*> vars;              /**< per position of the main instance's array, the copy's
                                              *   variable (SCIPcopy orders its variables by type) */
   std::vector<SCIP_Var*> transvars;         /**< their transformed variables during a solve */
   bool                  unmapped;           /**< some variable has no image in the copy */
};

/** the multipliers and the subgradient, by slot position; main instance's block memory, since the copy's
 *  buffer must be empty whenever the copy starts a solve */
struct Multipliers
{
   SCIP_Real*            duals;
   SCIP_Real*            subgrad;
   int                   size;               /**< entries allocated for duals and subgrad */
   SCIP_Real             sum;                /**< sum of the current multipliers */
};

/** the solutions of one solve of the copy, by array position */
struct SolutionScratch
{
   SCIP_Sol*             bestsol;
   SCIP_Sol**            sols;
   int                   nsols;
   std::vector<SCIP_Real> bestvals;          /**< values of the best solution */
   std::vector<SCIP_Real> solvals;           /**< values of one stored solution, a block of positions */
   std::vector<std::vector<int>> nonzeros;   /**< per stored solution, the positions of its non-zero values */
   int                   bestpos;            /**< position of the best solution among the stored ones, -1 if none */
   std::vector<int>      bestonly;           /**< the best solution's non-zeros where it is not a stored one */
};

/** what one relaxator call carries from stage to stage, grouped by owner */
struct LagrCall
{
   Scip*                 scip;
   int                   nvars;
   SCIP_Var**            vars;
   ProblemView           problem;
   CallBuffers           buffers;
   CallRecords           records;
   SlotRows              slots;
   TraceFiles            traces;
   Subproblem            sub;
   Multipliers           mult;
   SolutionScratch       sol;
   bool                  stopped;            /**< the user's limits or Ctrl-C ended the iterations early */
   bool                  roundingwarned;     /**< an iteration's value was left out for its rounding error */
};

/** one iteration's figures */
struct LagrIteration
{
   SCIP_Real             usedsumofduals;     /**< sum of the multipliers the copy's costs were lowered with */
   SCIP_Real             lowerbound;         /**< the iteration's Lagrangian value, as printed */
   SCIP_Real             magnitude;          /**< sum of the sizes of the value's terms */
   int                   nterms;             /**< number of the value's terms */
   SCIP_Real             sqrnorm;            /**< squared norm of the subgradient */
   bool                  unbounded;          /**< the copy is unbounded at these multipliers */
   SCIP_Real             validbound;         /**< what may raise the node's bound */
};

/** array positions by variable index; the variable index is the position when SCIP created the variables
 *  in array order, a variable out of that order is found all the same */
class VarPositions
{
public:
   VarPositions(SCIP_Var** vars, int nvars, int baseindex)
      : near_((size_t)nvars, -1)
   {
      for( int v = 0; v < nvars; ++v )
      {
         int w = slotVarIndex(vars[v], baseindex);

         if( w >= 0 && w < nvars )
            near_[(size_t)w] = v;
         else
            far_.emplace(w, v);
      }
   }

   /** the array position of the variable with index w, -1 if no variable of the array has it */
   int of(int w) const
   {
      if( w >= 0 && (size_t)w < near_.size() )
         return near_[(size_t)w];
      auto it = far_.find(w);
      return it != far_.end() ? it->second : -1;
   }

private:
   std::vector<int>      near_;
   std::unordered_map<int, int> far_;
};

}

/*
 * Local methods
 */

/*
 * problem data and slot rows
 */

/** takes the problem data from the builder */
static SCIP_Retcode createProblemView(
   Scip*                 scip,
   ProblemView*          problem
   )
{
   SLOT_PASS( SCIPcreateprobdata(scip, &problem->probdata, &problem->consvarbuf, &problem->slotconsids,
         &problem->startconsids, NULL) );
   problem->nslotconss = SCIPgetNSlotConss(problem->probdata);
   problem->listnconsvars = SCIPlistnconsvars(problem->probdata);
   problem->listconsvarids = SCIPlistconsvarids(problem->probdata);
   problem->listincreasing = SCIPlistincreasing(problem->probdata);

   return SCIP_OKAY;
}

/** gives the problem data back to the builder's module */
static void freeProblemView(
   Scip*                 scip,
   ProblemView*          problem
   )
{
   SCIPfreeprobdata(scip, &problem->probdata, &problem->consvarbuf, &problem->slotconsids, &problem->startconsids);
}

/** the array position of every variable that the slot rows list */
static void locateSlotRowVars(
   LagrCall*             call
   )
{
   const ProblemView& problem = call->problem;
   int nentries = SCIPgetallnconsvars(problem.probdata);
   VarPositions positions(call->vars, call->nvars, slotBaseIndex(call->vars, call->nvars));

   call->slots.varpos.resize((size_t)nentries);
   for( int p = 0; p < nentries; ++p )
      call->slots.varpos[(size_t)p] = positions.of(problem.listconsvarids[p]);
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
   const ProblemView& problem = call->problem;
   SCIP_Cons** conss = SCIPgetConss(call->scip);
   UndualisableRows counts = {0, 0, 0};

   call->slots.dualisable.assign((size_t)problem.nslotconss, 1);
   for( int k = 0; k < problem.nslotconss; ++k )
   {
      int end = problem.listincreasing[k];
      int begin = end - problem.listnconsvars[k];
      bool negated = false;

      for( int p = begin; p < end; ++p )
      {
         int pos = call->slots.varpos[(size_t)p];
         SCIP_Var* var;

         if( pos < 0 )
         {
            negated = true;
            call->slots.dualisable[(size_t)k] = 0;
            break;
         }
         var = call->vars[pos];
         /* SCIP 10 counts implied-integral continuous variables as integral; only declared ones are sure */
         if( (SCIPvarGetType(var) != SCIP_VARTYPE_BINARY && SCIPvarGetType(var) != SCIP_VARTYPE_INTEGER)
            || SCIPvarGetLbGlobal(var) < 0.0 )
         {
            call->slots.dualisable[(size_t)k] = 0;
            break;
         }
      }
      if( call->slots.dualisable[(size_t)k] )
         continue;
      if( SCIPconsIsConflict(conss[problem.slotconsids[k]]) )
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

/*
 * per-variable slot records
 */

/** the occurrence lists of all variables by array position (CSR), from the slot rows' variable lists; a
 *  negated variable has no place in the array and no list */
static void buildSlotOccurrences(
   const LagrCall*       call,
   std::vector<int>&     start,              /**< out: nvars + 1 offsets */
   std::vector<int>&     entries             /**< out: slot positions */
   )
{
   const ProblemView& problem = call->problem;

   start.assign((size_t)call->nvars + 1, 0);
   for( int k = 0; k < problem.nslotconss; ++k )
      for( int p = problem.listincreasing[k] - problem.listnconsvars[k]; p < problem.listincreasing[k]; ++p )
      {
         int pos = call->slots.varpos[(size_t)p];

         if( pos >= 0 )
            ++start[(size_t)pos + 1];
      }
   for( int v = 0; v < call->nvars; ++v )
      start[(size_t)v + 1] += start[(size_t)v];

   /* slot rows visited in ascending order: every list comes out ascending, with repeats */
   entries.resize((size_t)start[(size_t)call->nvars]);
   std::vector<int> fill(start.begin(), start.end() - 1);
   for( int k = 0; k < problem.nslotconss; ++k )
      for( int p = problem.listincreasing[k] - problem.listnconsvars[k]; p < problem.listincreasing[k]; ++p )
      {
         int pos = call->slots.varpos[(size_t)p];

         if( pos >= 0 )
            entries[(size_t)fill[(size_t)pos]++] = k;
      }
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

   assert(scip != NULL);
   assert(var != NULL);
   assert(count == 0 || slotscratch != NULL);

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

/** gives back a list of records; an entry may be NULL (a record not made) */
static void freeRecordList(
   Scip*                 scip,
   SCIP_VarData**        records,
   int                   nrecords
   )
{
   for( int v = 0; v < nrecords; ++v )
   {
      SCIP_VarData* vardata = records[v];

      if( vardata == NULL )
         continue;
      SLOT_FREE_BLOCK_ARRAY(scip, &vardata->consscontainingvar, vardata->nbadconss);
      SLOT_FREE_BLOCK(scip, &vardata);
   }
}

/** gives back the records of this call that the relaxator's list does not hold yet (a call that failed half
 *  way); their variables are left without a record */
static void dropNewSlotRecords(
   LagrCall*             call
   )
{
   std::vector<SCIP_VarData*>& list = call->records.list;

   if( call->records.kept )
      return;
   for( size_t v = 0; v < list.size(); ++v )
      if( list[v] != NULL && SCIPvarGetData(call->vars[v]) == list[v] )
         SCIPvarSetData(call->vars[v], NULL);
   freeRecordList(call->scip, list.data(), (int)list.size());
   list.clear();
}

/** gives every variable of the main instance its slot record; a variable whose data belongs to someone else
 *  (a program of the user's with variable data of its own) keeps it: the iterations reach the records through
 *  the call's list */
static SCIP_Retcode createVarSlotRecords(
   LagrCall*             call,
   const SCIP_RelaxData* relaxdata
   )
{
   assert(relaxdata != NULL);
   assert(call->slots.varpos.size() == (size_t)SCIPgetallnconsvars(call->problem.probdata));

   Scip* scip = call->scip;
   int baseindex = slotBaseIndex(call->vars, call->nvars);
   std::vector<int> start;
   std::vector<int> entries;
   int maxcount = 0;

   buildSlotOccurrences(call, start, entries);

   /* a variable that a row lists twice can have more occurrences than there are slot rows */
   for( int v = 0; v < call->nvars; ++v )
      maxcount = std::max(maxcount, start[(size_t)v + 1] - start[(size_t)v]);
   if( maxcount > call->buffers.slotscratchsize )
   {
      SLOT_CALL( SLOT_REALLOC_BUFFER_ARRAY(scip, &call->buffers.slotscratch, maxcount) );
      call->buffers.slotscratchsize = maxcount;
   }

   /* the data a variable may carry is none or a record of the last call's */
   std::vector<SCIP_VarData*> own(relaxdata->records, relaxdata->records + relaxdata->nrecords);
   std::sort(own.begin(), own.end());

   /* the iterations read the records once per variable and iteration: keep them at hand */
   call->records.list.assign((size_t)call->nvars, NULL);
   for( int v = 0; v < call->nvars; ++v )
   {
      SCIP_Var* var = call->vars[v];
      SCIP_VarData* current = SCIPvarGetData(var);
      bool hang = current == NULL || std::binary_search(own.begin(), own.end(), current);
      int count = collectVarSlotConss(start, entries, v, call->buffers.slotscratch);

      SLOT_PASS( relaxVardataCreate(scip, var, slotVarIndex(var, baseindex), call->buffers.slotscratch, count, hang,
            &call->records.list[(size_t)v]) );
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
   freeRecordList(scip, relaxdata->records, relaxdata->nrecords);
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
   assert(relaxdata != NULL);
   assert(call->records.list.size() == (size_t)call->nvars);

   SCIP_VarData** list = NULL;

   if( call->nvars > 0 )
      SLOT_CALL( SLOT_DUPLICATE_BLOCK_ARRAY(call->scip, &list, call->records.list.data(), call->nvars) );
   freeSlotRecords(call->scip, relaxdata);
   relaxdata->records = list;
   relaxdata->nrecords = call->nvars;
   call->records.kept = true;

   return SCIP_OKAY;
}

/*
 * buffers and trace files
 */

/** gives the call's buffer memory back, last taken first */
static void freeCallBuffers(
   Scip*                 scip,
   CallBuffers*          buffers
   )
{
   SLOT_FREE_BUFFER(scip, &buffers->origobj);
   SLOT_FREE_BUFFER(scip, &buffers->slotscratch);
}

/** saves the costs of the main instance's variables before any Lagrangian change */
static SCIP_Retcode saveCosts(
   LagrCall*             call
   )
{
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(call->scip, &call->buffers.origobj, call->nvars) );
   for( int j = 0; j < call->nvars; ++j )
      call->buffers.origobj[j] = SCIPvarGetObj(call->vars[j]);

   return SCIP_OKAY;
}

/** closes the trace files in the order in which the call ends them */
static void closeTraceFiles(
   TraceFiles*           traces
   )
{
   slotTraceClose(&traces->solving);
   slotTraceClose(&traces->lowerbound);
   slotTraceClose(&traces->subgrad);
   slotTraceClose(&traces->dual);
   slotTraceClose(&traces->iter);
   slotTraceClose(&traces->feasol);
   slotTraceClose(&traces->varobjs);
}

/** a failed print into iter.txt costs that print, not the solve (SCIP's LP writer refuses names of 256
 *  or more characters, say); the call warns once */
static void traceRetcode(
   LagrCall*             call,
   SCIP_RETCODE          retcode
   )
{
   if( retcode == SCIP_OKAY || call->traces.iterfailed )
      return;
   call->traces.iterfailed = true;
   SCIPwarningMessage(call->scip, "cannot write the relaxator's sub-problem into <iter.txt> (error <%d>) - "
      "the trace lacks it\n", (int)retcode);
}

/*
 * the copy without slot rows
 */

/** the parameters that the relaxator sets in its copy: SCIPcopyLimits() sets the limits before every solve */
static const char* const subproblemParams[] = {
   "misc/catchctrlc", "presolving/maxrestarts", "limits/time", "limits/memory", "limits/softtime",
   "limits/absgap", "limits/bestsol", "limits/gap", "limits/nodes", "limits/restarts", "limits/solutions",
   "limits/stallnodes", "limits/totalnodes", "limits/primal", "limits/dual"
};

/** SCIPcopy carries the user's fixed flags into the copy; the copy is the relaxator's own instance, so its
 *  own settings are made there whatever the user fixed */
static SCIP_Retcode setSubproblemParams(
   Scip*                 subscip
   )
{
   for( const char* name : subproblemParams )
   {
      if( SCIPisParamFixed(subscip, name) )
         SLOT_CALL( SCIPunfixParam(subscip, name) );
   }
   /* the main instance catches Ctrl-C: in the copy it ends the solve without being consumed, so that the
    * main instance sees it too */
   SLOT_CALL( SCIPsetBoolParam(subscip, "misc/catchctrlc", FALSE) );
   /* restarts pay off in the user's search, not in a sub-problem solved ten times; with the user's restart
    * settings (automatic restarts after a node, unlimited restarts) the copy could restart without end */
   SLOT_CALL( SCIPsetIntParam(subscip, "presolving/maxrestarts", 0) );

   return SCIP_OKAY;
}

/** copies the main instance's problem into a new instance and finds the copy of every variable */
static SCIP_Retcode copySubproblem(
   LagrCall*             call
   )
{
   Scip* scip = call->scip;
   Subproblem* sub = &call->sub;
   SCIP_Bool valid;

   SLOT_CALL( SCIPcreate(&sub->scip) );
   SLOT_CALL( SCIPhashmapCreate(&sub->varmap, SCIPblkmem(sub->scip), std::max(SCIPgetNVars(scip), 1)) );
   /* the copy lists its rows handler by handler: its slot rows are found through the map, not by position */
   SLOT_CALL( SCIPhashmapCreate(&sub->consmap, SCIPblkmem(sub->scip), std::max(SCIPgetNConss(scip), 1)) );

   valid = FALSE;
   SLOT_CALL( SCIPcopy(scip, sub->scip, sub->varmap, sub->consmap, "relaxscip", FALSE, FALSE, FALSE, FALSE, &valid) );

   /* SCIPcopy lists the copy's variables by type (an integer within [0,1] becomes a binary and moves
    * ahead), so the copy of variable j is found through the map, never by position */
   sub->vars.assign((size_t)call->nvars, NULL);
   sub->unmapped = false;
   for( int j = 0; j < call->nvars; ++j )
   {
      sub->vars[(size_t)j] = (SCIP_Var*)SCIPhashmapGetImage(sub->varmap, call->vars[j]);
      if( sub->vars[(size_t)j] == NULL )
         sub->unmapped = true;
   }
   if( sub->unmapped )
      SCIPwarningMessage(scip, "some variables have no copy in the relaxator's sub-problem: no Lagrangian bound\n");

   return SCIP_OKAY;
}

/** deletes the copies of the slot rows from the copy */
static SCIP_Retcode deleteSlotRows(
   LagrCall*             call
   )
{
   Subproblem* sub = &call->sub;
   SCIP_Cons** conss = SCIPgetConss(call->scip);

   for( int s = 0; s < call->problem.nslotconss; ++s )
   {
      SCIP_Cons* subcons = (SCIP_Cons*)SCIPhashmapGetImage(sub->consmap, conss[call->problem.slotconsids[s]]);

      if( subcons != NULL )
         SLOT_CALL( SCIPdelCons(sub->scip, subcons) );
   }
   SCIPhashmapFree(&sub->consmap);

   return SCIP_OKAY;
}

/** all multipliers 0 */
static SCIP_Retcode createMultipliers(
   Scip*                 scip,
   Multipliers*          mult,
   int                   nslotconss
   )
{
   mult->size = std::max(nslotconss, 1);
   SLOT_CALL( SLOT_ALLOC_BLOCK_ARRAY(scip, &mult->duals, mult->size) );
   SLOT_CALL( SLOT_ALLOC_BLOCK_ARRAY(scip, &mult->subgrad, mult->size) );
   mult->sum = 0.0;
   for( int k = 0; k < nslotconss; ++k )
   {
      mult->duals[k] = 0.0;
      mult->sum += mult->duals[k];
   }

   return SCIP_OKAY;
}

static void freeMultipliers(
   Scip*                 scip,
   Multipliers*          mult
   )
{
   SLOT_FREE_BLOCK_ARRAY(scip, &mult->subgrad, mult->size);
   SLOT_FREE_BLOCK_ARRAY(scip, &mult->duals, mult->size);
}

/** builds the copy without slot rows, opens the iteration files and creates the multipliers */
static SCIP_Retcode createSubproblem(
   LagrCall*             call
   )
{
   Scip* scip = call->scip;

   SLOT_PASS( copySubproblem(call) );
   SLOT_PASS( setSubproblemParams(call->sub.scip) );
   SLOT_PASS( deleteSlotRows(call) );

   call->traces.iter = slotTraceOpen(scip, "iter.txt", "wr");
   call->traces.dual = slotTraceOpen(scip, "dual.txt", "wr");
   call->traces.subgrad = slotTraceOpen(scip, "subgrad.txt", "wr");
   call->traces.solving = slotTraceOpen(scip, "solvingfile.txt", "wr");

   SLOT_PASS( createMultipliers(scip, &call->mult, call->problem.nslotconss) );

   return SCIP_OKAY;
}

/** puts the copy back into the problem stage with the saved costs */
static SCIP_Retcode restoreSubproblemObjective(
   LagrCall*             call
   )
{
   assert(call->sub.vars.size() == (size_t)call->nvars);
   assert(call->buffers.origobj != NULL || call->nvars == 0);

   Subproblem* sub = &call->sub;

   /* the costs change in the problem stage: the next solve transforms the copy with them */
   SLOT_CALL( SCIPfreeTransform(sub->scip) );
   for( int j = 0; j < call->nvars; ++j )
      SLOT_CALL( SCIPchgVarObj(sub->scip, sub->vars[(size_t)j], call->buffers.origobj[j]) );

   return SCIP_OKAY;
}

/** gives back the copy and its maps */
static SCIP_Retcode freeSubproblem(
   Subproblem*           sub
   )
{
   if( sub->consmap != NULL )
      SCIPhashmapFree(&sub->consmap);
   if( sub->varmap != NULL )
      SCIPhashmapFree(&sub->varmap);
   if( sub->scip != NULL )
      return SLOT_CHECK( SCIPfree(&sub->scip) );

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

/*
 * the steps of an iteration
 */

/** lowers each cost of the copy by the multipliers of the slot rows that list the variable */
static SCIP_Retcode changeSubproblemCosts(
   LagrCall*             call
   )
{
   assert(call->sub.scip != NULL);
   assert(call->records.list.size() == (size_t)call->nvars);

   for( int j = 0; j < call->nvars; ++j )
   {
      SCIP_VarData* vardata = call->records.list[(size_t)j];
      SCIP_Real delta = 0.0;

      for( int e = 0; e < vardata->nbadconss; ++e )
         delta -= call->mult.duals[vardata->consscontainingvar[e]];
      SLOT_CALL( SCIPaddVarObj(call->sub.scip, call->sub.vars[(size_t)j], delta) );
   }

   return SCIP_OKAY;
}

/** writes the copy with its costs and the multipliers' sum into iter.txt */
static void traceSubproblem(
   LagrCall*             call
   )
{
   if( call->traces.iter != NULL )
      traceRetcode(call, SCIPprintOrigProblem(call->sub.scip, call->traces.iter, "lp", FALSE));
   slotTracef(call->traces.iter, "\n sumofduals = %f \n", call->mult.sum);
}

/** solves the copy as SCIP's own sub-SCIPs are solved: with what remains of the time and memory limits and
 *  no other limit, so that every solve runs to the end unless the user's time or memory runs out */
static SCIP_Retcode solveSubproblem(
   LagrCall*             call
   )
{
   SLOT_CALL( SCIPcopyLimits(call->scip, call->sub.scip) );
   SLOT_CALL( SCIPsolve(call->sub.scip) );

   return SCIP_OKAY;
}

/** lists, for every stored solution of the copy, the positions with a non-zero value, ascending, and
 *  keeps the values of the best solution */
static SCIP_Retcode readSolutionValues(
   LagrCall*             call
   )
{
   assert(call->sub.transvars.size() == (size_t)call->nvars);
   assert(call->sol.nsols == 0 || call->sol.sols != NULL);

   const int blocksize = 1024;
   SolutionScratch* sol = &call->sol;
   size_t n = (size_t)call->nvars;

   /* blocks of variables, all solutions per block: each variable's data is fetched once for all
    * solutions rather than once per solution */
   sol->nonzeros.resize((size_t)sol->nsols);
   for( auto& list : sol->nonzeros )
      list.clear();
   sol->solvals.resize((size_t)blocksize);
   sol->bestvals.assign(n, 0.0);
   sol->bestpos = -1;
   for( int i = sol->nsols - 1; i >= 0; --i )
   {
      if( sol->sols[i] == sol->bestsol )
         sol->bestpos = i;
   }
   sol->bestonly.clear();
   if( sol->bestsol != NULL && sol->bestpos < 0 )
   {
      SLOT_CALL( SCIPgetSolVals(call->sub.scip, sol->bestsol, (int)n, call->sub.transvars.data(),
            sol->bestvals.data()) );
      for( size_t j = 0; j < n; ++j )
         if( sol->bestvals[j] != 0.0 )
            sol->bestonly.push_back((int)j);
   }
   for( size_t begin = 0; begin < n; begin += (size_t)blocksize )
   {
      int len = (int)std::min((size_t)blocksize, n - begin);

      for( int i = 0; i < sol->nsols; ++i )
      {
         std::vector<int>& list = sol->nonzeros[(size_t)i];
         const SCIP_Real* vals = sol->solvals.data();

         SLOT_CALL( SCIPgetSolVals(call->sub.scip, sol->sols[i], len, &call->sub.transvars[begin],
               sol->solvals.data()) );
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
         if( i == sol->bestpos )
            std::copy(sol->solvals.begin(), sol->solvals.begin() + len, sol->bestvals.begin() + (long)begin);
      }
   }

   return SCIP_OKAY;
}

/** the positions of the best solution's non-zero values, ascending */
static const std::vector<int>& bestNonzeros(
   const SolutionScratch& sol
   )
{
   return sol.bestpos >= 0 ? sol.nonzeros[(size_t)sol.bestpos] : sol.bestonly;
}

/** takes the copy's solutions: their number into iter.txt, the copy's primal bound onto the screen, their
 *  values by position */
static SCIP_Retcode readSubproblemSolutions(
   LagrCall*             call
   )
{
   Subproblem* sub = &call->sub;
   SolutionScratch* sol = &call->sol;

   sol->bestsol = SCIPgetBestSol(sub->scip);
   sol->sols = SCIPgetSols(sub->scip);
   sol->nsols = SCIPgetNSols(sub->scip);
   slotTracef(call->traces.iter, "number of solutions %d \n", sol->nsols);
   printf("\n msl=%f ", SCIPgetPrimalbound(sub->scip));

   /* the stored solutions are in the copy's transformed space: asking for the transformed variables
    * spares SCIP the detour through the problem variable for every value */
   sub->transvars.resize((size_t)call->nvars);
   for( int j = 0; j < call->nvars; ++j )
   {
      SCIP_Var* transvar = SCIPvarGetTransVar(sub->vars[(size_t)j]);
      sub->transvars[(size_t)j] = transvar != NULL ? transvar : sub->vars[(size_t)j];
   }

   SLOT_PASS( readSolutionValues(call) );

   return SCIP_OKAY;
}

/** writes the stored solutions between their marker lines into iter.txt */
static void traceSolutions(
   LagrCall*             call
   )
{
   for( int i = 0; i < call->sol.nsols; ++i )
   {
      slotTracef(call->traces.iter, "================%d=====================\n", i);
      if( call->traces.iter != NULL )
         traceRetcode(call, SCIPprintSol(call->sub.scip, call->sol.sols[i], call->traces.iter, FALSE));
      slotTracef(call->traces.iter, "=================%d====================\n", i);
   }
}

/** adds a non-zero term of the Lagrangian value, with its size for the rounding-error bound */
static void addTerm(
   SCIP_Real             term,
   LagrIteration*        it,
   SCIP_Real*            sum
   )
{
   if( term != 0.0 )
   {
      *sum += term;
      it->magnitude += std::fabs(term);
      ++it->nterms;
   }
}

/** the Lagrangian value: the copy's objective at its best solution plus the multipliers' sum; 0.0 without a
 *  stored solution */
static void lagrangianValue(
   LagrCall*             call,
   LagrIteration*        it
   )
{
   const SolutionScratch& sol = call->sol;
   SCIP_Real measure = 0.0;

   it->lowerbound = 0.0;
   it->magnitude = 0.0;
   it->nterms = 0;
   if( sol.nsols == 0 )
      return;

   /* the zeros of the best solution add nothing */
   for( int j : bestNonzeros(sol) )
      addTerm(SCIPvarGetObj(call->sub.vars[(size_t)j]) * sol.bestvals[(size_t)j], it, &measure);
   printf("\n measure %f and sumofduals %f\n", measure, call->mult.sum);
   it->lowerbound = measure + call->mult.sum;
   printf("\n new lowerbound %f\n", it->lowerbound);
}

/** prints the saved costs of the non-zero positions of every stored solution, summed solution by solution and
 *  position by position */
static void printUpperbound(
   const LagrCall*       call
   )
{
   SCIP_Real upperbound = 0.0;

   for( int i = 0; i < call->sol.nsols; ++i )
   {
      for( int j : call->sol.nonzeros[(size_t)i] )
         upperbound += call->buffers.origobj[j];
   }
   printf("\n================================upperbound %f", upperbound);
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

/** the subgradient of the dualised rows at the best solution; a row that cannot be dualised soundly, or an
 *  iteration without a solution to read, contributes 0.0 */
static void computeSubgradient(
   LagrCall*             call,
   LagrIteration*        it
   )
{
   assert(call->slots.dualisable.size() == (size_t)call->problem.nslotconss);
   assert(call->sol.bestsol == NULL || call->sol.bestvals.size() == (size_t)call->nvars);

   const ProblemView& problem = call->problem;
   SCIP_Real feastol = SCIPfeastol(call->sub.scip);

   it->sqrnorm = 0.0;
   for( int k = 0; k < problem.nslotconss; ++k )
   {
      SCIP_Real g = 0.0;

      /* a dualised row lists integer variables only, each with a place in the array */
      if( call->slots.dualisable[(size_t)k] && call->sol.bestsol != NULL )
      {
         int end = problem.listincreasing[k];
         int begin = end - problem.listnconsvars[k];

         g = 1.0;
         for( int p = begin; p < end; ++p )
            g -= integralValue(call->sol.bestvals[(size_t)call->slots.varpos[(size_t)p]], feastol);
      }
      call->mult.subgrad[k] = g;
      it->sqrnorm += g * g;
   }
}

/** whether the copy is unbounded at this iteration's costs: SCIP says so, or its best solution or the value
 *  lies at SCIP's infinity. Such an iteration has no value to bound with and no direction to step in. */
static bool subproblemUnbounded(
   const LagrCall*       call,
   SCIP_Real             lowerbound
   )
{
   Scip* subscip = call->sub.scip;
   const SolutionScratch& sol = call->sol;
   SCIP_STATUS status = SCIPgetStatus(subscip);

   if( status == SCIP_STATUS_UNBOUNDED || status == SCIP_STATUS_INFORUNBD )
      return true;
   if( sol.bestsol == NULL )
      return false;
   if( !std::isfinite(lowerbound) || SCIPisInfinity(subscip, std::fabs(lowerbound)) )
      return true;
   for( int j : bestNonzeros(sol) )
      if( SCIPisInfinity(subscip, std::fabs(sol.bestvals[(size_t)j])) )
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
   SCIP_Real u = stepsize * call->mult.subgrad[k] + call->mult.duals[k];

   return (0.0 > u) ? 0.0 : u;
}

/** whether a step keeps every multiplier and every cost it makes finite: SCIP refuses an infinite cost */
static bool stepKeepsCostsFinite(
   const LagrCall*       call,
   SCIP_Real             stepsize
   )
{
   Scip* subscip = call->sub.scip;

   for( int k = 0; k < call->problem.nslotconss; ++k )
   {
      SCIP_Real u = steppedMultiplier(call, k, stepsize);

      if( call->slots.dualisable[(size_t)k] && (!std::isfinite(u) || SCIPisInfinity(subscip, u)) )
         return false;
   }
   for( int j = 0; j < call->nvars; ++j )
   {
      const SCIP_VarData* vardata = call->records.list[(size_t)j];
      SCIP_Real cost = call->buffers.origobj[j];

      for( int e = 0; e < vardata->nbadconss; ++e )
      {
         int k = vardata->consscontainingvar[e];

         if( call->slots.dualisable[(size_t)k] )
            cost -= steppedMultiplier(call, k, stepsize);
      }
      if( !std::isfinite(cost) || SCIPisInfinity(subscip, std::fabs(cost)) )
         return false;
   }

   return true;
}

/** the step towards the target value, projected onto non-negative multipliers; the new multipliers go into
 *  iter.txt */
static void stepMultipliers(
   LagrCall*             call,
   LagrIteration*        it
   )
{
   Multipliers* mult = &call->mult;
   SCIP_Real stepsize = (LAGR_TARGETVALUE - it->lowerbound) / it->sqrnorm;
   bool canstep;

   printf("\t \t \t stepsize %f \n", stepsize);

   /* with a zero norm, no solution or an unbounded copy the step is undefined, and a step that would make a
    * multiplier or a cost infinite is refused: the multipliers stay as they are */
   it->unbounded = subproblemUnbounded(call, it->lowerbound);
   canstep = call->sol.bestsol != NULL && !it->unbounded && it->sqrnorm > 0.0 && std::isfinite(stepsize)
      && stepKeepsCostsFinite(call, stepsize);
   mult->sum = 0.0;
   for( int k = 0; k < call->problem.nslotconss; ++k )
   {
      SCIP_Real newdual = canstep ? steppedMultiplier(call, k, stepsize) : mult->duals[k];

      if( !call->slots.dualisable[(size_t)k] || std::isnan(newdual) )
         newdual = call->slots.dualisable[(size_t)k] ? mult->duals[k] : 0.0;
      mult->duals[k] = newdual;
      mult->sum += newdual;
      slotTracePuts(call->traces.iter, "\t duals = ");
      slotTraceReal(call->traces.iter, newdual);
      slotTracePuts(call->traces.iter, "\n");
   }
}

/** what of the iteration's value may raise the node's bound: the value is a bound only where the copy was
 *  solved to optimality, so its proven dual bound caps it, and its rounding error is taken off */
static void validBound(
   LagrCall*             call,
   LagrIteration*        it
   )
{
   Scip* scip = call->scip;
   Scip* subscip = call->sub.scip;
   SCIP_Real dualbound = subproblemDualBound(subscip);

   it->validbound = -SCIPinfinity(scip);
   if( !it->unbounded && !SCIPisInfinity(subscip, -dualbound) )
   {
      SCIP_Real cap = SCIPisInfinity(subscip, dualbound) ? SCIPinfinity(scip) : dualbound + it->usedsumofduals;
      SCIP_Real value = std::min(it->lowerbound, cap);
      SCIP_Real magnitude;
      SCIP_Real errorbound;

      /* the sums (value, multipliers, dual bound plus multipliers) round with an error of at most
       * (terms + 3) * eps * (their magnitude); it is taken off the bound. Where that error is large against
       * the value itself, huge multipliers cancel and the value says nothing: it is not handed over. */
      magnitude = it->magnitude + it->usedsumofduals + (SCIPisInfinity(subscip, dualbound) ? 0.0 : std::fabs(dualbound));
      errorbound = (it->nterms + 3) * DBL_EPSILON * magnitude;
      if( std::isfinite(errorbound) && errorbound <= SCIPfeastol(scip) * std::max(1.0, std::fabs(value)) )
         it->validbound = value - errorbound;
      else if( !call->roundingwarned )
      {
         call->roundingwarned = true;
         SCIPwarningMessage(scip, "the Lagrangian value %g may be off by %g through rounding: it is no bound "
            "for SCIP\n", it->lowerbound, errorbound);
      }
   }
   if( std::isnan(it->validbound) )
      it->validbound = -SCIPinfinity(scip);
}

/** one iteration: change the copy's costs, solve it, take the value, step the multipliers */
static SCIP_Retcode computeLagrangianBound(
   LagrCall*             call,
   LagrIteration*        it
   )
{
   SLOT_PASS( changeSubproblemCosts(call) );
   traceSubproblem(call);
   it->usedsumofduals = call->mult.sum;
   SLOT_PASS( solveSubproblem(call) );
   SLOT_PASS( readSubproblemSolutions(call) );
   traceSolutions(call);
   lagrangianValue(call, it);
   printUpperbound(call);
   computeSubgradient(call, it);
   stepMultipliers(call, it);
   printf("=================================Greatlowerbound===============================%f \n", it->lowerbound);
   validBound(call, it);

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
      LagrIteration it = {};

      if( SCIPisStopped(call->scip) )
      {
         call->stopped = true;
         break;
      }
      SLOT_PASS( computeLagrangianBound(call, &it) );
      if( it.validbound > *lowerbound )
         *lowerbound = it.validbound;
      slotTracef(call->traces.dual, "%f\n", it.lowerbound);
      /* the multipliers stay where the copy is unbounded: every further solve would repeat this one */
      if( it.unbounded )
         break;

      if( SCIPgetStatus(call->sub.scip) == SCIP_STATUS_USERINTERRUPT )
         SLOT_CALL( SCIPinterruptSolve(call->scip) );
      /* a stopped run frees the copy as it stands: no restore for it */
      if( !SCIPisStopped(call->scip) )
         SLOT_PASS( restoreSubproblemObjective(call) );
   }

   return SCIP_OKAY;
}

/*
 * one call
 */

/** prints the progress lines that open a call's iterations; the last one has no line end, the iterations
 *  continue it */
static void printCallHeader(
   LagrCall*             call
   )
{
   printf("\n");
   call->traces.lowerbound = slotTraceOpen(call->scip, "lowerboundfile.txt", "wr");
   printf("\nlower = %f\n", 0.0);
   printf("\n");
   printf("upperbound ________%f", SCIPgetPrimalbound(call->scip));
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

   SLOT_PASS( createProblemView(scip, &call->problem) );
   SLOT_CALL( SLOT_ALLOC_BUFFER_ARRAY(scip, &call->buffers.slotscratch, call->problem.nslotconss) );
   call->buffers.slotscratchsize = call->problem.nslotconss;
   locateSlotRowVars(call);

   call->traces.varobjs = slotTraceOpen(scip, "varobjs.txt", "wr");
   SLOT_PASS( createVarSlotRecords(call, relaxdata) );
   SLOT_PASS( keepSlotRecords(call, relaxdata) );
   SLOT_PASS( saveCosts(call) );
   call->traces.feasol = slotTraceOpen(scip, "feasol.txt", "wr");
   SLOT_CALL( SCIPclearRelaxSolVals(scip, relax) );

   /* told before the progress lines, whose last one the iterations continue */
   reportUndualisableRows(scip, markDualisableSlotRows(call));
   printCallHeader(call);

   SLOT_PASS( createSubproblem(call) );
   if( !call->sub.unmapped )
      SLOT_PASS( runSubgradientIterations(call, lowerbound) );

   return SCIP_OKAY;
}

/** closes the trace files and gives back the copy, its maps and the call's memory, whatever stage the call
 *  reached; the records stay on the variables once the relaxator's list holds them */
static SCIP_Retcode freeLagrCall(
   LagrCall*             call
   )
{
   Scip* scip = call->scip;
   SCIP_RETCODE retcode;

   closeTraceFiles(&call->traces);
   retcode = freeSubproblem(&call->sub);
   freeMultipliers(scip, &call->mult);
   dropNewSlotRecords(call);
   /* buffer memory goes back last taken first */
   freeCallBuffers(scip, &call->buffers);
   freeProblemView(scip, &call->problem);

   return retcode;
}

/*
 * Callback methods of the relaxator
 */

/** destructor */
static SCIP_DECL_RELAXFREE(relaxFreelagr)
{
   SCIP_RelaxData* relaxdata = SCIPrelaxGetData(relax);

   assert(relaxdata != NULL);

   freeSlotRecords(scip, relaxdata);
   SLOT_FREE_BLOCK(scip, &relaxdata);
   SCIPrelaxSetData(relax, NULL);

   return SCIP_OKAY;
}

/** initialisation: node numbers start anew with every transformed problem */
static SCIP_DECL_RELAXINIT(relaxInitlagr)
{
   SCIP_RelaxData* relaxdata = SCIPrelaxGetData(relax);

   assert(relaxdata != NULL);

   (void)scip;
   relaxdata->lastrun = -1;
   relaxdata->lastnode = -1;

   return SCIP_OKAY;
}

/** execution: the Lagrangian bound of the slot rows at the node */
static SCIP_DECL_RELAXEXEC(relaxExeclagr)
{
   SCIP_RelaxData* relaxdata = SCIPrelaxGetData(relax);
   SCIP_Longint node;
   int run;
   LagrCall call = {};
   SCIP_RETCODE retcode;
   SCIP_RETCODE freecode;

   assert(scip != NULL);
   assert(relaxdata != NULL);
   assert(lowerbound != NULL);
   assert(result != NULL);

   node = SCIPnodeGetNumber(SCIPgetCurrentNode(scip));
   run = SCIPgetNRuns(scip);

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
   assert(vardata != NULL);
   return vardata->nbadconss;
}

int* SCIPvardataGetconsscontainingvar(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
   return vardata->consscontainingvar;
}

int SCIPvardatagetVarindex(SCIP_VarData* vardata)
{
   assert(vardata != NULL);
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
