// The copy is solved with what remains of the main instance's time limit.
#include "support.h"

using namespace slottest;

class CopyLimits : public TempDirTest {};

// With a limit that ends during the root's relaxator call, the ten solves of the copy must not run on:
// a copy stopped by the limit still hands over only a valid bound.
TEST_F(CopyLimits, ShortTimeLimitStopsTheCopiesAndKeepsTheBoundValid)
{
   const std::string model = std::string(SLOTSOLVE_EXAMPLES) + "/timetabling.lp";

   RunResult full = runSlotsolve({"-f", model}, dir);
   ASSERT_EQ(full.status, 0) << full.err;
   const double optimum = statValue(full.out, "Primal Bound       :");
   ASSERT_NEAR(optimum, 214.0, 1e-6);

   // the shortest limit that still lets the main instance reach its root relaxator call
   for( const char* limit : {"0.005", "0.01", "0.02", "0.04", "0.08", "0.16"} )
   {
      RunResult r = runSlotsolve({"-c", std::string("set limits time ") + limit, "-c", "read " + model, "-c",
            "optimize", "-c", "display statistics", "-c", "quit"}, dir);
      ASSERT_EQ(r.status, 0) << r.err;
      if( countOf(r.out, "hellow") == 0 )
         continue;

      // the main instance's own status line plus at least one stopped copy
      EXPECT_GE(countOf(r.out, "solving was interrupted [time limit reached]"), 2u) << "limit " << limit;
      EXPECT_EQ(lines(readFile("dual.txt")).size(), 10u);
      const double dualbound = statValue(r.out, "Dual Bound         :");
      EXPECT_LE(dualbound, optimum + 1e-6) << "limit " << limit;
      return;
   }
   GTEST_SKIP() << "the root was never reached within the limits tried";
}
