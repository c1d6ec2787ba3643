/**@file   slotbench.cpp
 * @brief  in-process timing of the relaxator "lagr": its own code against the SCIP work it asks for
 *
 * One measurement creates a SCIP instance as slotsolve does (default plug-ins, the relaxator,
 * presolving off), reads a model and solves it until the relaxator's first call at the root has
 * returned; the solve is then interrupted. SCIP's clock of the relaxator gives the time of the
 * call. The SCIP functions whose work is SCIP's (copying, solving, transforming, freeing the
 * transformed problem, printing the problem and solutions, creating and freeing the copy) are
 * interposed: the definitions below take precedence for the calls that the linked modules make,
 * add up their wall time and forward to the library's own functions (dlsym with RTLD_NEXT). The
 * relaxator's own time is the call's time minus the time inside those functions; the per-variable
 * and per-row queries and changes that its loops make stay in its own time.
 *
 * Usage: slotbench --model NAME=FILE[@ITERATIONS] ... [--time-limit SECONDS] [--workdir DIR]
 *        [Google Benchmark options]
 * Standard output is redirected to /dev/null while a model is read and solved (the relaxator and the
 * copy print their logs there); the trace files land in the working directory, from which the previous
 * measurement's trace files are removed first.
 */

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scipapi.h"
#include "dualclimb.h"

namespace
{

/** the SCIP work that a relaxator call asks for, by interposed function */
enum ScipWork
{
   WORK_COPY,
   WORK_SOLVE,
   WORK_TRANSFORM,
   WORK_FREETRANSFORM,
   WORK_PRINTPROB,
   WORK_PRINTSOL,
   WORK_CREATE,
   WORK_FREE,
   NWORKS
};

const char* const workname[NWORKS] = {
   "copy", "solve", "transform", "freetransform", "printprob", "printsol", "create", "free"
};

struct Tally
{
   double                seconds[NWORKS];
   long long             calls[NWORKS];
};

using Clock = std::chrono::steady_clock;

Tally tally;                      /* SCIP work of the relaxator calls of the current measurement */
SCIP* measured = nullptr;         /* the main instance while it is solved under measurement, else null */
int depth = 0;                    /* nesting of interposed calls: only the outermost one is timed */
long long unattributed = 0;       /* interposed calls during the solve that did not come from our code */

/** is the caller's address inside this program (where the modules are linked), not inside a library? */
bool calledFromProgram(const void* caller)
{
   static const void* programbase = []() {
      Dl_info info;
      return dladdr(reinterpret_cast<void*>(&SCIPincludeRelaxlagrangian), &info) != 0 ? info.dli_fbase : nullptr;
   }();
   Dl_info info;

   return programbase != nullptr && dladdr(caller, &info) != 0 && info.dli_fbase == programbase;
}

/** times one interposed call if it is a relaxator call's request for SCIP work on the copy */
class Span
{
public:
   Span(ScipWork work, const void* caller, bool onmain)
      : work_(work), timed_(false), nested_(false)
   {
      /* the main instance's own solve (the bench's call) is the frame, not a request */
      if( measured == nullptr || onmain )
         return;
      nested_ = true;
      if( depth++ > 0 )
         return;
      if( calledFromProgram(caller) )
      {
         timed_ = true;
         start_ = Clock::now();
      }
      else
         ++unattributed;
   }

   ~Span()
   {
      if( nested_ )
         --depth;
      if( timed_ )
      {
         tally.seconds[work_] += std::chrono::duration<double>(Clock::now() - start_).count();
         ++tally.calls[work_];
      }
   }

   bool timed() const { return timed_; }

private:
   ScipWork              work_;
   bool                  timed_;
   bool                  nested_;
   Clock::time_point     start_;
};

/** the library's own definition of an interposed function */
template <typename Fn>
Fn nextDefinition(const char* name)
{
   void* sym = dlsym(RTLD_NEXT, name);

   if( sym == nullptr )
   {
      fprintf(stderr, "slotbench: no definition of %s after the program: %s\n", name, dlerror());
      abort();
   }
   return reinterpret_cast<Fn>(sym);
}

#define SLOTBENCH_NEXT(name) static const auto next = nextDefinition<decltype(&name)>(#name)
#define SLOTBENCH_CALLER __builtin_extract_return_addr(__builtin_return_address(0))

} /* namespace */

/*
 * interposed SCIP functions
 */

extern "C" SCIP_RETCODE SCIPcopy(SCIP* sourcescip, SCIP* targetscip, SCIP_HASHMAP* varmap, SCIP_HASHMAP* consmap,
   const char* suffix, SCIP_Bool global, SCIP_Bool enablepricing, SCIP_Bool threadsafe, SCIP_Bool passmessagehdlr,
   SCIP_Bool* valid)
{
   SLOTBENCH_NEXT(SCIPcopy);
   Span span(WORK_COPY, SLOTBENCH_CALLER, targetscip == measured);

   return next(sourcescip, targetscip, varmap, consmap, suffix, global, enablepricing, threadsafe, passmessagehdlr,
      valid);
}

extern "C" SCIP_RETCODE SCIPsolve(SCIP* scip)
{
   SLOTBENCH_NEXT(SCIPsolve);
   Span span(WORK_SOLVE, SLOTBENCH_CALLER, scip == measured);

   return next(scip);
}

extern "C" SCIP_RETCODE SCIPtransformProb(SCIP* scip)
{
   SLOTBENCH_NEXT(SCIPtransformProb);
   Span span(WORK_TRANSFORM, SLOTBENCH_CALLER, scip == measured);

   return next(scip);
}

extern "C" SCIP_RETCODE SCIPfreeTransform(SCIP* scip)
{
   SLOTBENCH_NEXT(SCIPfreeTransform);
   Span span(WORK_FREETRANSFORM, SLOTBENCH_CALLER, scip == measured);

   return next(scip);
}

extern "C" SCIP_RETCODE SCIPprintOrigProblem(SCIP* scip, FILE* file, const char* extension, SCIP_Bool genericnames)
{
   SLOTBENCH_NEXT(SCIPprintOrigProblem);
   Span span(WORK_PRINTPROB, SLOTBENCH_CALLER, scip == measured);

   return next(scip, file, extension, genericnames);
}

extern "C" SCIP_RETCODE SCIPprintSol(SCIP* scip, SCIP_SOL* sol, FILE* file, SCIP_Bool printzeros)
{
   SLOTBENCH_NEXT(SCIPprintSol);
   Span span(WORK_PRINTSOL, SLOTBENCH_CALLER, scip == measured);

   return next(scip, sol, file, printzeros);
}

extern "C" SCIP_RETCODE SCIPcreate(SCIP** scip)
{
   SLOTBENCH_NEXT(SCIPcreate);
   Span span(WORK_CREATE, SLOTBENCH_CALLER, false);

   return next(scip);
}

extern "C" SCIP_RETCODE SCIPfree(SCIP** scip)
{
   SLOTBENCH_NEXT(SCIPfree);
   SCIP_RETCODE retcode;
   bool copyfreed;

   {
      Span span(WORK_FREE, SLOTBENCH_CALLER, *scip == measured);

      copyfreed = span.timed();
      retcode = next(scip);
   }
   /* freeing the copy ends the relaxator call: the rest of the main solve is not measured */
   if( copyfreed && retcode == SCIP_OKAY )
      (void)SCIPinterruptSolve(measured);

   return retcode;
}

namespace
{

struct Model
{
   std::string           name;
   std::string           path;
   int                   iterations;
};

double timelimit = 1e20;

/** what one measurement gives */
struct Measurement
{
   double                calltime;           /**< SCIP's clock of the relaxator, all calls of the solve */
   long long             ncalls;             /**< relaxator calls of the solve */
   Tally                 scip;               /**< SCIP work inside those calls */
   long long             unattributed;
};

/** sends standard output to /dev/null for its lifetime */
class QuietStdout
{
public:
   QuietStdout()
   {
      fflush(stdout);
      saved_ = dup(STDOUT_FILENO);
      int devnull = open("/dev/null", O_WRONLY);
      if( devnull >= 0 )
      {
         dup2(devnull, STDOUT_FILENO);
         close(devnull);
      }
   }

   ~QuietStdout()
   {
      fflush(stdout);
      if( saved_ >= 0 )
      {
         dup2(saved_, STDOUT_FILENO);
         close(saved_);
      }
   }

private:
   int                   saved_;
};

#define BENCH_CALL(x)                                                                  \
   do                                                                                  \
   {                                                                                   \
      SCIP_RETCODE _rc_ = (x);                                                         \
      if( _rc_ != SCIP_OKAY )                                                          \
      {                                                                                \
         fprintf(stderr, "slotbench: %s returned %d\n", #x, (int)_rc_);                \
         return false;                                                                 \
      }                                                                                \
   }                                                                                   \
   while( 0 )

/** reads the model into a fresh instance set up like slotsolve and solves it through the root's relaxator call */
bool measureOnce(const Model& model, Measurement& m)
{
   QuietStdout quiet;
   SCIP* scip = nullptr;
   SCIP_RELAX* relax;

   BENCH_CALL( SCIPcreate(&scip) );
   BENCH_CALL( SCIPincludeDefaultPlugins(scip) );
   BENCH_CALL( SCIPincludeRelaxlagrangian(scip) );
   BENCH_CALL( SCIPsetIntParam(scip, "presolving/maxrestarts", 0) );
   BENCH_CALL( SCIPsetIntParam(scip, "presolving/maxrounds", 0) );
   BENCH_CALL( SCIPsetRealParam(scip, "limits/time", timelimit) );
   BENCH_CALL( SCIPreadProb(scip, model.path.c_str(), NULL) );

   /* a fresh working directory: truncating the previous measurement's trace files (the copy written ten
    * times) would charge the file system's cleanup to the relaxator's fopen */
   for( const char* trace : {"probdata.txt", "varobjs.txt", "feasol.txt", "lowerboundfile.txt", "iter.txt", "dual.txt",
           "subgrad.txt", "solvingfile.txt"} )
      (void)unlink(trace);

   tally = Tally{};
   unattributed = 0;
   measured = scip;
   SCIP_RETCODE retcode = SCIPsolve(scip);
   measured = nullptr;
   BENCH_CALL( retcode );

   relax = SCIPfindRelax(scip, "lagr");
   if( relax == NULL )
   {
      fprintf(stderr, "slotbench: relaxator lagr not found\n");
      return false;
   }
   m.calltime = SCIPrelaxGetTime(relax);
   m.ncalls = SCIPrelaxGetNCalls(relax);
   m.scip = tally;
   m.unattributed = unattributed;

   BENCH_CALL( SCIPfree(&scip) );

   return true;
}

void relaxatorCall(benchmark::State& state, const Model& model)
{
   double calltime = 0.0;
   double owntime = 0.0;
   double ncalls = 0.0;
   double scipseconds[NWORKS] = {};
   double scipcalls[NWORKS] = {};
   double unattributedcalls = 0.0;

   for( auto _ : state )
   {
      Measurement m;
      double sciptime = 0.0;

      if( !measureOnce(model, m) )
      {
         state.SkipWithError("measurement failed");
         return;
      }
      for( int p = 0; p < NWORKS; ++p )
      {
         sciptime += m.scip.seconds[p];
         scipseconds[p] += m.scip.seconds[p];
         scipcalls[p] += (double)m.scip.calls[p];
      }
      calltime += m.calltime;
      owntime += m.calltime - sciptime;
      ncalls += (double)m.ncalls;
      unattributedcalls += (double)m.unattributed;
      state.SetIterationTime(std::max(0.0, m.calltime - sciptime));
   }

   const auto avg = benchmark::Counter::kAvgIterations;
   state.counters["call_s"] = benchmark::Counter(calltime, avg);
   state.counters["own_s"] = benchmark::Counter(owntime, avg);
   state.counters["own_share"] = benchmark::Counter(calltime > 0.0 ? owntime / calltime : 0.0);
   state.counters["relax_calls"] = benchmark::Counter(ncalls, avg);
   state.counters["unattributed_calls"] = benchmark::Counter(unattributedcalls, avg);
   for( int p = 0; p < NWORKS; ++p )
   {
      state.counters[std::string(workname[p]) + "_s"] = benchmark::Counter(scipseconds[p], avg);
      state.counters[std::string(workname[p]) + "_n"] = benchmark::Counter(scipcalls[p], avg);
   }
}

void usage()
{
   fprintf(stderr, "usage: slotbench --model NAME=FILE[@ITERATIONS] ... [--time-limit SECONDS] [--workdir DIR] "
      "[benchmark options]\n");
}

} /* namespace */

int main(int argc, char** argv)
{
   std::vector<Model> models;
   std::vector<char*> rest;
   const char* workdir = nullptr;

   rest.push_back(argv[0]);
   for( int i = 1; i < argc; ++i )
   {
      std::string arg = argv[i];

      if( arg == "--model" && i + 1 < argc )
      {
         std::string modelarg = argv[++i];
         size_t eq = modelarg.find('=');
         size_t at = modelarg.rfind('@');
         Model model;

         if( eq == std::string::npos )
         {
            usage();
            return 2;
         }
         model.name = modelarg.substr(0, eq);
         model.iterations = 1;
         if( at != std::string::npos && at > eq )
         {
            model.iterations = std::max(1, atoi(modelarg.c_str() + at + 1));
            model.path = modelarg.substr(eq + 1, at - eq - 1);
         }
         else
            model.path = modelarg.substr(eq + 1);
         models.push_back(model);
      }
      else if( arg == "--time-limit" && i + 1 < argc )
         timelimit = atof(argv[++i]);
      else if( arg == "--workdir" && i + 1 < argc )
         workdir = argv[++i];
      else
         rest.push_back(argv[i]);
   }
   if( models.empty() )
   {
      usage();
      return 2;
   }
   /* relative model paths are taken from where the program was started */
   if( workdir != nullptr )
   {
      char cwd[4096];

      if( getcwd(cwd, sizeof(cwd)) != nullptr )
      {
         for( Model& model : models )
         {
            if( !model.path.empty() && model.path[0] != '/' )
               model.path = std::string(cwd) + "/" + model.path;
         }
      }
      if( chdir(workdir) != 0 )
      {
         fprintf(stderr, "slotbench: cannot change to %s\n", workdir);
         return 2;
      }
   }

   for( const Model& model : models )
   {
      benchmark::RegisterBenchmark(("relaxator_call/" + model.name).c_str(),
         [model](benchmark::State& state) { relaxatorCall(state, model); })
         ->UseManualTime()
         ->Iterations(model.iterations)
         ->Unit(benchmark::kMillisecond);
   }

   int gbargc = (int)rest.size();
   benchmark::Initialize(&gbargc, rest.data());
   if( benchmark::ReportUnrecognizedArguments(gbargc, rest.data()) )
      return 2;
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();

   return 0;
}
