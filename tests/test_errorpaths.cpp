// A SCIP call that fails in the middle of a relaxator call: the code reaches the user, and the call gives
// back the copy, its maps, the trace files and its buffer memory on the way out.
//
// This program interposes a few SCIP functions (its own definitions come first at link time and forward to
// the library through dlsym(RTLD_NEXT)); a test names the call that fails and on which of its calls on the
// copy.
#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "support.h"
#include "dualclimb.h"

using namespace slottest;

namespace {

/** the interposed call that is to fail on the copy */
enum class Failing
{
   NONE,
   COPY,
   SOLVE,
   FREETRANSFORM,
   CONSVARS,                   // on the main instance while it solves: the problem-data builder's query
   RECORD,                     // a block of the relaxator's own memory: its slot records
   INTERRUPT                   // not a failure: the user's Ctrl-C reaches the main instance during a copy's solve
};

Failing gFailing = Failing::NONE;
int gFailAt = 0;               // which call on the copy fails, counted from 1
int gCalls = 0;                // calls of the failing kind on the copy so far
std::set<SCIP*> gLive;         // instances created and not yet freed
SCIP* gMain = nullptr;         // the instance to interrupt

template <typename Fn>
Fn nextDefinition(const char* name)
{
   void* sym = dlsym(RTLD_NEXT, name);

   if( sym == nullptr )
      abort();
   return reinterpret_cast<Fn>(sym);
}

#define NEXT(name) static const auto next = nextDefinition<decltype(&name)>(#name)

/** the relaxator's copy is the instance whose problem name ends in "_relaxscip" */
bool isCopy(SCIP* scip)
{
   const char* name = SCIPgetStage(scip) == SCIP_STAGE_INIT ? nullptr : SCIPgetProbName(scip);
   size_t len = name == nullptr ? 0 : strlen(name);

   return len >= 10 && strcmp(name + len - 10, "_relaxscip") == 0;
}

bool failsNow(Failing kind, SCIP* scip)
{
   return gFailing == kind && isCopy(scip) && ++gCalls == gFailAt;
}

/** the number of open file descriptors of this process */
int openFiles()
{
   int n = 0;
   DIR* dp = opendir("/proc/self/fd");

   while( dirent* e = readdir(dp) )
      n += e->d_name[0] != '.';
   closedir(dp);
   return n - 1;   // the directory stream itself
}

}  // namespace

extern "C" SCIP_RETCODE SCIPcreate(SCIP** scip)
{
   NEXT(SCIPcreate);
   SCIP_RETCODE retcode = next(scip);

   if( retcode == SCIP_OKAY )
      gLive.insert(*scip);
   return retcode;
}

extern "C" SCIP_RETCODE SCIPfree(SCIP** scip)
{
   NEXT(SCIPfree);
   SCIP* freed = *scip;
   SCIP_RETCODE retcode = next(scip);

   if( retcode == SCIP_OKAY )
      gLive.erase(freed);
   return retcode;
}

extern "C" SCIP_RETCODE SCIPcopy(SCIP* sourcescip, SCIP* targetscip, SCIP_HASHMAP* varmap, SCIP_HASHMAP* consmap,
   const char* suffix, SCIP_Bool global, SCIP_Bool enablepricing, SCIP_Bool threadsafe, SCIP_Bool passmessagehdlr,
   SCIP_Bool* valid)
{
   NEXT(SCIPcopy);

   if( gFailing == Failing::COPY && ++gCalls == gFailAt )
      return SCIP_NOMEMORY;
   return next(sourcescip, targetscip, varmap, consmap, suffix, global, enablepricing, threadsafe, passmessagehdlr,
      valid);
}

extern "C" SCIP_RETCODE SCIPsolve(SCIP* scip)
{
   NEXT(SCIPsolve);

   if( failsNow(Failing::SOLVE, scip) )
      return SCIP_LPERROR;
   if( gFailing == Failing::INTERRUPT && isCopy(scip) && ++gCalls == gFailAt )
   {
      EXPECT_EQ(SCIPinterruptSolve(gMain), SCIP_OKAY);
   }
   return next(scip);
}

extern "C" SCIP_RETCODE SCIPfreeTransform(SCIP* scip)
{
   NEXT(SCIPfreeTransform);

   if( failsNow(Failing::FREETRANSFORM, scip) )
      return SCIP_INVALIDDATA;
   return next(scip);
}

extern "C" SCIP_RETCODE SCIPgetConsVars(SCIP* scip, SCIP_CONS* cons, SCIP_VAR** vars, int varssize,
   SCIP_Bool* success)
{
   NEXT(SCIPgetConsVars);

   if( gFailing == Failing::CONSVARS && SCIPgetStage(scip) == SCIP_STAGE_SOLVING && !isCopy(scip)
      && ++gCalls == gFailAt )
      return SCIP_ERROR;
   return next(scip, cons, vars, varssize, success);
}

/* the relaxator's requests name its source; SCIP's own go elsewhere */
extern "C" void* BMSallocBlockMemory_call(BMS_BLKMEM* blkmem, size_t size, const char* filename, int line)
{
   NEXT(BMSallocBlockMemory_call);

   if( gFailing == Failing::RECORD && strcmp(filename, "src/dualclimb") == 0 && ++gCalls == gFailAt )
      return nullptr;
   return next(blkmem, size, filename, line);
}

namespace {

struct FailureCase
{
   const char* name;
   Failing failing;
   int at;
   SCIP_RETCODE code;            // what the main instance's solve returns
   int iterations;               // values in dual.txt
   const char* module;           // whose report names the failing call
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
   *os << c.name;
}

class FailingCall : public TempDirTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCall, ReachesTheUserAndTheCallGivesBackWhatItHeld)
{
   const FailureCase& c = GetParam();
   Scip* scip = nullptr;
   SCIP_RETCODE retcode = SCIP_OKAY;
   std::string err;
   int files;

   ASSERT_EQ(SCIPcreate(&scip), SCIP_OKAY);
   ASSERT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
   ASSERT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
   ASSERT_EQ(SCIPsetIntParam(scip, "presolving/maxrounds", 0), SCIP_OKAY);
   heuristicsOff(scip);
   SCIPsetMessagehdlrQuiet(scip, TRUE);
   ASSERT_EQ(SCIPreadProb(scip, SLOTSOLVE_EXAMPLES "/assignment.lp", nullptr), SCIP_OKAY);

   files = openFiles();
   gFailing = c.failing;
   gFailAt = c.at;
   gCalls = 0;
   err = captureStderr([&] { captureStdout([&] { retcode = SCIPsolve(scip); }); });
   gFailing = Failing::NONE;

   EXPECT_EQ(retcode, c.code) << err;
   // our report names the module and the code
   EXPECT_NE(err.find(std::string("[") + c.module + ":"), std::string::npos) << err;
   EXPECT_NE(err.find("Error <" + std::to_string((int)c.code) + "> in function call"), std::string::npos) << err;
   EXPECT_EQ(gLive.size(), 1u) << "the copy was not freed";
   EXPECT_EQ(openFiles(), files) << "trace files left open";
   EXPECT_EQ(BMSgetNUsedBufferMemory(SCIPbuffer(scip)), 0u) << "buffer memory not given back";
   EXPECT_EQ(lines(readFile("dual.txt")).size(), (size_t)c.iterations);

   EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
   EXPECT_TRUE(gLive.empty());
}

INSTANTIATE_TEST_SUITE_P(Copy, FailingCall, ::testing::Values(
   FailureCase{"ProblemData", Failing::CONSVARS, 1, SCIP_ERROR, 0, "slotmodel"},
   FailureCase{"SlotRecords", Failing::RECORD, 25, SCIP_NOMEMORY, 0, "dualclimb"},
   FailureCase{"Copying", Failing::COPY, 1, SCIP_NOMEMORY, 0, "dualclimb"},
   FailureCase{"FirstSolve", Failing::SOLVE, 1, SCIP_LPERROR, 0, "dualclimb"},
   FailureCase{"ThirdSolve", Failing::SOLVE, 3, SCIP_LPERROR, 2, "dualclimb"},
   FailureCase{"SecondRestore", Failing::FREETRANSFORM, 2, SCIP_INVALIDDATA, 2, "dualclimb"}),
   [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class Interrupted : public TempDirTest {};

// Ctrl-C during the third solve of the copy ends the iterations after it; the bound of the iterations done
// stands, and a second optimize finishes with SCIP's optimum (SCIP 10 completes the root before it stops,
// so the resumed search goes on below it)
TEST_F(Interrupted, TheIterationsEndAndTheSolveResumesToTheOptimum)
{
   Scip* scip = nullptr;
   SCIP_Real optimum;

   for( int freq : {-1, 0} )
   {
      ASSERT_EQ(SCIPcreate(&scip), SCIP_OKAY);
      ASSERT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
      ASSERT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
      ASSERT_EQ(SCIPsetIntParam(scip, "presolving/maxrounds", 0), SCIP_OKAY);
      ASSERT_EQ(SCIPsetIntParam(scip, "relaxing/lagr/freq", freq), SCIP_OKAY);
      SCIPsetMessagehdlrQuiet(scip, TRUE);
      ASSERT_EQ(SCIPreadProb(scip, SLOTSOLVE_EXAMPLES "/timetabling.lp", nullptr), SCIP_OKAY);

      gMain = scip;
      gFailing = Failing::INTERRUPT;
      gFailAt = 3;
      gCalls = 0;
      captureStdout([&] { ASSERT_EQ(SCIPsolve(scip), SCIP_OKAY); });
      gFailing = Failing::NONE;
      if( freq == -1 )
      {
         ASSERT_EQ(SCIPgetStatus(scip), SCIP_STATUS_OPTIMAL);
         optimum = SCIPgetPrimalbound(scip);
      }
      else
      {
         SCIP_RELAX* relax = SCIPfindRelax(scip, "lagr");

         EXPECT_EQ(SCIPgetStatus(scip), SCIP_STATUS_USERINTERRUPT);
         EXPECT_EQ(lines(readFile("dual.txt")).size(), 3u) << "the iterations went on after Ctrl-C";
         EXPECT_EQ(SCIPrelaxGetNCalls(relax), 1);
         captureStdout([&] { ASSERT_EQ(SCIPsolve(scip), SCIP_OKAY); });
         EXPECT_EQ(SCIPgetStatus(scip), SCIP_STATUS_OPTIMAL);
         EXPECT_NEAR(SCIPgetPrimalbound(scip), optimum, 1e-9);
      }
      EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
   }
}

}  // namespace
