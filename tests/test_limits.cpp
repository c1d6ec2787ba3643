// The copy is solved with what remains of the main instance's time limit.
#include <cstdlib>

#include "support.h"

using namespace slottest;

class CopyLimits : public TempDirTest {};

// Ten solves of the copy must not each get the user's whole limit: with a limit that ends during the
// root's relaxator call the later copies stop at once, and a copy stopped by the limit still hands
// over only a valid bound.
TEST_F(CopyLimits, ShortTimeLimitStopsTheCopiesAndKeepsTheBoundValid)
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
      if( countOf(r.out, "hellow") == 0 )
         continue;

      // the main instance's status line (its last output) plus the stopped copies
      EXPECT_GE(countOf(r.out, "solving was interrupted [time limit reached]"), 2u) << "limit " << limit;
      EXPECT_EQ(lines(readFile("dual.txt")).size(), 10u);
      // no valid bound lies above a solution
      ASSERT_NE(r.out.find("Primal Bound       : +"), std::string::npos) << "no solution within " << limit;
      EXPECT_LE(statValue(r.out, "Dual Bound         :"), statValue(r.out, "Primal Bound       :") + 1e-6);
      return;
   }
   GTEST_SKIP() << "the root was never reached within the limits tried";
}
