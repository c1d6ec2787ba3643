// The user's time and memory limits and Ctrl-C hold while the relaxator works. The tests act from inside
// the relaxator's copy (see relaxprobes.h) or on what the run prints, and assert conditions that hold
// however long each step takes, so that a slow or busy machine gives the same verdict.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "relaxprobes.h"
#include "support.h"

using namespace slottest;

namespace {

const std::string kExample = dataPath("m_example.lp");

/** m_example.lp's Lagrangian values, iteration by iteration (see test_lagrangian.cpp) */
const double kExampleValues[] = {3.0, -81.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0};

/** spins until the instance's solving clock shows the given time; a busy machine only takes longer, and a clock
 *  that does not run fails the test after a minute of the machine's own clock */
void letTimePassUntil(Scip* scip, double seconds)
{
   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);

   while( SCIPgetSolvingTime(scip) < seconds )
   {
      if( std::chrono::steady_clock::now() > deadline )
      {
         ADD_FAILURE() << "SCIP's solving clock stands at " << SCIPgetSolvingTime(scip) << " s, short of " << seconds;
         return;
      }
   }
}

}  // namespace

class Limits : public LagrInProcess {};

/*
 * the time limit reached during the iterations
 */

class LimitReachedInCopy : public Limits, public ::testing::WithParamInterface<int> {};

// The main instance's time runs out while the copy of iteration k is solved; the copy itself has time
// left, so only the relaxator's own look at the main instance ends the iterations there.
TEST_P(LimitReachedInCopy, TheIterationsEndAfterThatCopy)
{
   const int k = GetParam();

   hook.atStart = [&](Scip*, int solve) {
      if( solve == k )
      {
         ASSERT_EQ(SCIPsetRealParam(scip, "limits/time", SCIPgetSolvingTime(scip)), SCIP_OKAY);
      }
   };
   solve(kExample);

   EXPECT_EQ(SCIPgetStatus(scip), SCIP_STATUS_TIMELIMIT);
   EXPECT_EQ(hook.nsolves, k) << "copies solved";
   ASSERT_EQ(lagrValues().size(), (size_t)k) << readFile("dual.txt");
   // the iterations done count: the best of the first k values
   expectBoundNear(root.bound, *std::max_element(kExampleValues, kExampleValues + k), "root bound");
}

INSTANTIATE_TEST_SUITE_P(Iteration, LimitReachedInCopy, ::testing::Values(1, 2, 4));

/*
 * what the copy gets of the limits
 */

// The copy of iteration 2 gets what remains of the user's limits after the time that iteration 1 took:
// the copy inherits the main instance's parameters, so without that it would have the whole limit.
TEST_F(Limits, EachCopyGetsWhatRemainsOfTheTimeAndMemoryLimits)
{
   const double timelimit = 1e5;
   const double memlimit = 1e5;
   double waitedUntil = 0.0;
   double copytime = -1.0;
   double copymemory = -1.0;
   double mainNow = 0.0;
   double mainMemory = 0.0;

   ASSERT_EQ(SCIPsetRealParam(scip, "limits/time", timelimit), SCIP_OKAY);
   ASSERT_EQ(SCIPsetRealParam(scip, "limits/memory", memlimit), SCIP_OKAY);
   hook.atStart = [&](Scip* copy, int solve) {
      if( solve == 1 )
      {
         // half a second of the main instance's clock passes in iteration 1
         waitedUntil = SCIPgetSolvingTime(scip) + 0.5;
         letTimePassUntil(scip, waitedUntil);
      }
      else if( solve == 2 )
      {
         ASSERT_EQ(SCIPgetRealParam(copy, "limits/time", &copytime), SCIP_OKAY);
         ASSERT_EQ(SCIPgetRealParam(copy, "limits/memory", &copymemory), SCIP_OKAY);
         mainNow = SCIPgetSolvingTime(scip);
         mainMemory = (double)SCIPgetMemUsed(scip) / 1048576.0;
      }
   };
   solve(kExample);

   ASSERT_GE(hook.nsolves, 2);
   // set before the copy's solve, from the main instance's clock between the wait and now
   EXPECT_LE(copytime, timelimit - 0.5) << "the copy got more than what remained";
   EXPECT_LE(copytime, timelimit - waitedUntil);
   EXPECT_GE(copytime, timelimit - mainNow);
   // the main instance's memory in use is taken off
   EXPECT_LT(copymemory, memlimit);
   EXPECT_GT(copymemory, memlimit - 4.0 * mainMemory - 1.0);
   EXPECT_EQ(SCIPgetStatus(scip), SCIP_STATUS_OPTIMAL);
}

/*
 * Ctrl-C
 */

class CtrlCInCopy : public Limits, public ::testing::WithParamInterface<int> {};

// Ctrl-C pressed while the copy of iteration k is solved: the copy stops, and it must not swallow the
// interrupt; the whole solve ends as it would without the relaxator.
TEST_P(CtrlCInCopy, StopsTheWholeSolve)
{
   const int k = GetParam();

   hook.atStart = [&](Scip*, int solve) {
      if( solve == k )
         raise(SIGINT);
   };
   solve(kExample);

   EXPECT_EQ(SCIPgetStatus(scip), SCIP_STATUS_USERINTERRUPT);
   EXPECT_EQ(hook.nsolves, k) << "copies solved";
   EXPECT_EQ(lagrValues().size(), (size_t)k) << readFile("dual.txt");
}

INSTANTIATE_TEST_SUITE_P(Iteration, CtrlCInCopy, ::testing::Values(1, 3));

namespace {

/** m_example with a row that no integer point meets (all its coefficients are even, its side is odd) and that
 *  the LP cannot rule out: without cuts and symmetry handling neither the copy nor the main instance ever
 *  finishes, so Ctrl-C finds the first copy's solve under way, however fast the machine */
std::string endlessModel()
{
   const int n = 20;
   std::ostringstream lp;

   lp << "Minimize\n obj: 3 x + 2 y + 4 z";
   for( int i = 0; i < n; ++i )
      lp << " + " << i + 1 << " p" << i << " + " << i + 2 << " q" << i;
   lp << "\nSubject To\n c0: x + y + z = 1\n c1: x + y <= 1\n c2: 2 x + 3 z >= 2\n c3: y + z = 1\n par:";
   for( int i = 0; i < n; ++i )
      lp << " + " << 2 * (i + 1) << " p" << i << " - " << 2 * (i + 2) << " q" << i;
   lp << " = 41\nBinary\n x y z";
   for( int i = 0; i < n; ++i )
      lp << " p" << i << " q" << i;
   lp << "\nEnd\n";
   return lp.str();
}

/** whether the process has ended within the seconds given; it stays to be reaped */
bool endsWithin(int pid, double seconds)
{
   auto start = std::chrono::steady_clock::now();

   for( ;; )
   {
      siginfo_t info = {};
      if( waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid )
         return true;
      if( std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds )
         return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
   }
}

}  // namespace

class CtrlC : public TempDirTest {};

// The user presses Ctrl-C once the program shows the copy's first solve under way: the copy stops, and the
// program ends the solve with "user interrupt" and goes on with its next command. A program that ignored the
// signal would run on forever; the watchdog ends it and fails the test.
TEST_F(CtrlC, DuringTheCopysSolveEndsTheRun)
{
   // generous: these only tell a hang from a run that ends
   const double watchdog = 120.0;
   bool copyShown = false;
   bool ended = false;

   writeFile("endless.lp", endlessModel());
   RunResult r = runSlotsolve(commandArgs({"set misc usesymmetry 0", "set separating emphasis off",
         "set heuristics emphasis off", "read endless.lp", "optimize", "quit"}),
      dir, [&](int pid, const std::string& outpath) {
         auto start = std::chrono::steady_clock::now();

         // the copy's log follows the relaxator's first lines; its node table shows the search under way
         while( !copyShown && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < watchdog )
         {
            std::string out = readFile(outpath);
            size_t at = out.find("upperbound ________");
            copyShown = at != std::string::npos && out.find("\n time | node ", at) != std::string::npos;
            if( !copyShown )
            {
               if( endsWithin(pid, 0.0) )
                  return;
               std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
         }
         if( copyShown )
         {
            kill(pid, SIGINT);
            ended = endsWithin(pid, watchdog);
         }
         if( !ended )
            kill(pid, SIGKILL);
      });

   ASSERT_TRUE(copyShown) << "the copy's search never showed:\n" << r.out.substr(0, 5000);
   ASSERT_TRUE(ended) << "Ctrl-C did not end the run";
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(countOf(r.out, "hellow\n"), 1u);
   // the last status line is the main instance's
   size_t status = r.out.rfind("SCIP Status        :");
   ASSERT_NE(status, std::string::npos);
   EXPECT_EQ(r.out.compare(status, 61, "SCIP Status        : solving was interrupted [user interrupt]"), 0)
      << r.out.substr(status, 80);
   EXPECT_EQ(r.out.find("problem is solved"), std::string::npos);
   // the first copy never finished by itself: one value, and the trace files closed as usual
   EXPECT_EQ(lines(readFile("dual.txt")).size(), 1u) << readFile("dual.txt");
   EXPECT_EQ(countOf(readFile("iter.txt"), " sumofduals = "), 1u);
}
