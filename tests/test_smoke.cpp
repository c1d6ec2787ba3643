/*
 * Runs slotsolve on an example model and checks status, output and bound.
 */
#include "support.h"

using namespace slottest;

class Smoke : public TempDirTest {};

TEST_F(Smoke, SolvesTheAssignmentExample)
{
   RunResult r = runSlotsolve({"-f", std::string(SLOTSOLVE_EXAMPLES) + "/assignment.lp"}, dir);
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("hellow"), std::string::npos);
   // Matches within 4 ULPs, so a bound of 500.999 fails.
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), 501.0);
}
