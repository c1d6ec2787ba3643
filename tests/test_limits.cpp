// The user's time limit and Ctrl-C hold while the relaxator works.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support.h"

using namespace slottest;

namespace {

/** npairs slot rows x(2i) + x(2i+1) = 1 with costs 1..100: the copy is solved fast, but printing,
 *  transforming and restoring it at this size take a good share of a second per iteration */
std::string pairModel(int npairs)
{
   std::ostringstream lp;

   lp << "Minimize\n obj:";
   for( int j = 0; j < 2 * npairs; ++j )
      lp << " + " << (37 * j) % 100 + 1 << " x" << j << (j % 16 == 15 ? "\n" : "");
   lp << "\nSubject To\n";
   for( int i = 0; i < npairs; ++i )
      lp << " s" << i << ": x" << 2 * i << " + x" << 2 * i + 1 << " = 1\n";
   lp << "Binary\n";
   for( int j = 0; j < 2 * npairs; ++j )
      lp << " x" << j << (j % 16 == 15 ? "\n" : "");
   lp << "\nEnd\n";
   return lp.str();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

class Limits : public TempDirTest {};

// Ten solves of the copy must not each get the user's whole limit: with a limit that ends during the
// root's relaxator call the iterations stop, and a copy stopped by the limit still hands over only a
// valid bound.
TEST_F(Limits, ShortTimeLimitStopsTheCopiesAndKeepsTheBoundValid)
{
   // exam timetabling with 10^4 variables: one solve of its copy takes a few hundredths of a second,
   // far less than the limits below, so only passing the remaining time stops a copy
   const std::string gen = std::string("python3 ") + SLOTSOLVE_SOURCE_DIR
      + "/bench/gen_models.py exams --vars 10000 --seed 1 -o model.lp";
   ASSERT_EQ(system(gen.c_str()), 0);

   for( const char* limit : {"0.3", "0.6", "1.2", "2.4", "4.8"} )
   {
      RunResult r = runSlotsolve({"-c", std::string("set limits time ") + limit, "-c", "read model.lp", "-c",
            "optimize", "-c", "quit"}, dir);
      ASSERT_EQ(r.status, 0) << r.err;
      if( r.out.find("Primal Bound       : +") != std::string::npos )
      {
         // no valid bound lies above a solution, however early the limit struck
         EXPECT_LE(statValue(r.out, "Dual Bound         :"), statValue(r.out, "Primal Bound       :") + 1e-6)
            << "limit " << limit;
      }

      // wanted: a limit that strikes while the iterations run
      size_t nvalues = countOf(r.out, "hellow") == 0 ? 0 : lines(readFile("dual.txt")).size();
      if( nvalues == 0 )
         continue;

      // the main instance's status line; a copy stopped by the limit may add its own
      EXPECT_GE(countOf(r.out, "solving was interrupted [time limit reached]"), 1u) << "limit " << limit;
      EXPECT_LT(nvalues, 10u) << "the iterations went on after the limit";
      ASSERT_NE(r.out.find("Primal Bound       : +"), std::string::npos) << "no solution within " << limit;
      return;
   }
   GTEST_SKIP() << "the root was never reached within the limits tried";
}

// On a large model the iterations' own work (print, transform, restore) outweighs the copy's solves: the
// run must end near the limit all the same, with the iterations done so far in dual.txt.
TEST_F(Limits, TheIterationsEndAtTheTimeLimit)
{
   writeFile("pairs.lp", pairModel(30000));
   // symmetry detection would take seconds before the root on this model
   RunResult r = runSlotsolve({"-c", "set limits time 1", "-c", "set misc usesymmetry 0", "-c", "read pairs.lp", "-c",
         "optimize", "-c", "quit"}, dir);

   ASSERT_EQ(r.status, 0) << r.err;
   ASSERT_EQ(countOf(r.out, "hellow"), 1u) << "the root was not reached";
   EXPECT_NE(r.out.rfind("SCIP Status        : solving was interrupted [time limit reached]"), std::string::npos);
   EXPECT_LT(lines(readFile("dual.txt")).size(), 10u);
   // generous: the ten iterations of this model take several seconds
   EXPECT_LE(statValue(r.out, "Solving Time (sec) :"), 3.0);
}

// Ctrl-C during the relaxator stops the whole solve, as it does without the relaxator: the copies must
// not swallow it.
TEST_F(Limits, CtrlCDuringTheRelaxatorStopsTheSolve)
{
   writeFile("pairs.lp", pairModel(30000));
   std::chrono::steady_clock::time_point signalled;

   // without LPs: SCIP's root LP of this model takes seconds and does not stop at Ctrl-C, with or without
   // the relaxator
   RunResult r = runSlotsolve({"-c", "set misc usesymmetry 0", "-c", "set lp solvefreq -1", "-c", "read pairs.lp",
         "-c", "optimize", "-c", "quit"},
      dir, [&](int pid, const std::string& outpath) {
         auto start = std::chrono::steady_clock::now();

         // wait for the relaxator's first line, then for the copy's work to be under way
         while( readFile(outpath).find("hellow") == std::string::npos && secondsSince(start) < 120.0 )
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
         std::this_thread::sleep_for(std::chrono::milliseconds(800));
         kill(pid, SIGINT);
         signalled = std::chrono::steady_clock::now();
      });
   double afterSignal = secondsSince(signalled);

   ASSERT_EQ(r.status, 0) << r.err;
   ASSERT_EQ(countOf(r.out, "hellow"), 1u);
   EXPECT_NE(r.out.rfind("SCIP Status        : solving was interrupted [user interrupt]"), std::string::npos)
      << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
   EXPECT_LT(lines(readFile("dual.txt")).size(), 10u);
   EXPECT_LT(afterSignal, 5.0);
}
