// The bound that reaches SCIP: the best valid value of the iterations, a copy stopped early held to its
// proven bound, the objective's constant, and the main instance's memory when the relaxator runs at every
// node.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "relaxprobes.h"
#include "support.h"

using namespace slottest;

namespace {

/*
 * the best value of the iterations
 */

struct BestCase
{
   std::string name;
   std::string fixture;
   double best;          // the best Lagrangian value, worked out by hand (transformed space)
};

void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class BestValue : public LagrInProcess, public ::testing::WithParamInterface<BestCase> {};

}  // namespace

// Every copy is solved to the end, so every iteration's value is valid and the root must get the best of
// them: not a worse one, not none. The constant of the objective lies outside SCIP's transformed space
// (SCIP adds it when it reports), so it changes no value here.
TEST_P(BestValue, IsTheRootBound)
{
   const BestCase& c = GetParam();

   solve(dataPath(c.fixture));

   std::vector<double> values = lagrValues();
   ASSERT_EQ(values.size(), 10u);
   EXPECT_NEAR(*std::max_element(values.begin(), values.end()), c.best, 1e-9) << readFile("dual.txt");
   ASSERT_EQ(ends.size(), 10u);
   for( SCIP_STATUS status : ends )
      EXPECT_EQ(status, SCIP_STATUS_OPTIMAL);
   expectBoundNear(root.bound, c.best, "root bound");
}

// m_example: values 3, -81, 4, 4, ... (test_lagrangian.cpp); m_above90: 100, 90, 90, ...
INSTANTIATE_TEST_SUITE_P(Fixtures, BestValue, ::testing::Values(
   BestCase{"BestComesLast", "m_example.lp", 4.0},
   BestCase{"BestComesFirst", "m_above90.lp", 100.0},
   BestCase{"Maximisation", "m_example_max.lp", 4.0},
   BestCase{"NegativeConstant", "m_negoffset.lp", 4.0}),
   [](const ::testing::TestParamInfo<BestCase>& info) { return info.param.name; });

// The constant shows where SCIP reports the bound: m_negoffset's optimum -6 is proven at the root.
class Constant : public LagrInProcess {};

TEST_F(Constant, ReachesTheReportedBound)
{
   solve(dataPath("m_negoffset.lp"));

   ASSERT_EQ(SCIPgetStatus(scip), SCIP_STATUS_OPTIMAL);
   EXPECT_NEAR(SCIPgetPrimalbound(scip), -6.0, 1e-9);
   expectBoundNear(root.bound + SCIPgetOrigObjoffset(scip), -6.0, "root bound with the constant");
}

namespace {

/*
 * a copy stopped early
 */

/** the copy of m_example: x + y <= 1 and 2x + 3z >= 2 over binaries x, y, z; slot rows x + y + z (slot 0)
 *  and y + z (slot 1) */
struct ExampleCopy
{
   static bool feasible(int x, int y, int z) { return x + y <= 1 && 2 * x + 3 * z >= 2; }

   /** the Lagrangian function's true value at multipliers u: the copy's optimum plus their sum */
   static double lagrangian(double u0, double u1)
   {
      double best = INFINITY;

      for( int p = 0; p < 8; ++p )
      {
         int x = p & 1, y = (p >> 1) & 1, z = (p >> 2) & 1;
         if( feasible(x, y, z) )
            best = std::min(best, (3 - u0) * x + (2 - u0 - u1) * y + (4 - u0 - u1) * z);
      }
      return best + u0 + u1;
   }
};

/** the multipliers each iteration's copy was solved with, from the multipliers iter.txt lists after each
 *  iteration (two slot rows) */
std::vector<std::pair<double, double>> multipliersUsed(size_t niterations)
{
   const std::string label = "\t duals = ";
   std::vector<double> after;
   std::vector<std::pair<double, double>> used = {{0.0, 0.0}};

   for( const auto& line : lines(readFile("iter.txt")) )
      if( line.rfind(label, 0) == 0 )
         after.push_back(std::strtod(line.c_str() + label.size(), nullptr));
   for( size_t i = 0; i + 1 < after.size() && used.size() < niterations; i += 2 )
      used.emplace_back(after[i], after[i + 1]);
   return used;
}

/** offers the copy the costliest of its feasible points, by the costs of this iteration */
void offerWorstPoint(Scip* copy)
{
   SCIP_Var* var[3] = {nullptr, nullptr, nullptr};
   double worst = -INFINITY;
   int pick = -1;

   for( int v = 0; v < SCIPgetNVars(copy); ++v )
   {
      std::string name = SCIPvarGetName(SCIPgetVars(copy)[v]);
      char last = name.empty() ? '?' : name.back();
      if( last >= 'x' && last <= 'z' )
         var[last - 'x'] = SCIPgetVars(copy)[v];
   }
   ASSERT_TRUE(var[0] != nullptr && var[1] != nullptr && var[2] != nullptr);
   for( int p = 0; p < 8; ++p )
   {
      int x = p & 1, y = (p >> 1) & 1, z = (p >> 2) & 1;
      double cost = SCIPvarGetObj(var[0]) * x + SCIPvarGetObj(var[1]) * y + SCIPvarGetObj(var[2]) * z;
      if( ExampleCopy::feasible(x, y, z) && cost > worst )
      {
         worst = cost;
         pick = p;
      }
   }

   SCIP_Sol* sol = nullptr;
   SCIP_Bool stored = FALSE;
   ASSERT_EQ(SCIPcreateSol(copy, &sol, nullptr), SCIP_OKAY);
   for( int j = 0; j < 3; ++j )
      ASSERT_EQ(SCIPsetSolVal(copy, sol, var[j], (pick >> j) & 1), SCIP_OKAY);
   ASSERT_EQ(SCIPtrySol(copy, sol, FALSE, TRUE, TRUE, TRUE, TRUE, &stored), SCIP_OKAY);
   ASSERT_EQ(SCIPfreeSol(copy, &sol), SCIP_OKAY);
}

enum class Stop
{
   Nodes,
   Solutions,
   Gap,
   Time
};

struct StopCase
{
   std::string name;
   Stop stop;
   SCIP_STATUS status;        // what the stopped copy ends with
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedCopy : public LagrInProcess, public ::testing::WithParamInterface<StopCase> {};

}  // namespace

// A copy that stops at a limit holds a solution that need not be optimal: its value plus the multipliers'
// sum may lie above the Lagrangian function, and only the copy's proven bound (plus the sum) is valid. The
// copy inherits the user's limits; a limit on nodes, solutions or the gap stops it at a point that does not
// depend on time, and each copy is offered its worst feasible point first. A time limit stops the copy of
// iteration 2: after iteration 1 the user's limit is set half a second ahead, which the copy gets, and the
// copy waits at its root until its clock has passed that.
TEST_P(StoppedCopy, HandsOverNoMoreThanItsProvenBound)
{
   const StopCase& c = GetParam();

   switch( c.stop )
   {
   case Stop::Nodes:
      ASSERT_EQ(SCIPsetLongintParam(scip, "limits/nodes", 1), SCIP_OKAY);
      break;
   case Stop::Solutions:
      ASSERT_EQ(SCIPsetIntParam(scip, "limits/solutions", 1), SCIP_OKAY);
      break;
   case Stop::Gap:
      ASSERT_EQ(SCIPsetRealParam(scip, "limits/gap", 10.0), SCIP_OKAY);
      break;
   case Stop::Time:
      hook.atEnd = [this](Scip* copy, int solve) {
         ends.push_back(SCIPgetStatus(copy));
         if( solve == 1 )
         {
            ASSERT_EQ(SCIPsetRealParam(scip, "limits/time", SCIPgetSolvingTime(scip) + 0.5), SCIP_OKAY);
         }
      };
      break;
   }
   hook.atRoot = [&](Scip* copy, int solve) {
      offerWorstPoint(copy);
      if( c.stop == Stop::Time && solve >= 2 )
      {
         double limit = 0.0;
         ASSERT_EQ(SCIPgetRealParam(copy, "limits/time", &limit), SCIP_OKAY);
         while( SCIPgetSolvingTime(copy) < limit )
         {
         }
      }
   };
   solve(dataPath("m_example.lp"));

   std::vector<double> values = lagrValues();
   std::vector<std::pair<double, double>> used = multipliersUsed(values.size());
   ASSERT_FALSE(values.empty());
   ASSERT_EQ(used.size(), values.size()) << readFile("iter.txt");
   ASSERT_NE(std::find(ends.begin(), ends.end(), c.status), ends.end()) << "no copy stopped by the limit";

   // no valid value lies above the Lagrangian function at the multipliers used (the copy's proven bound lies
   // at or below the copy's optimum), nor above the iteration's value; a value above the function comes from a
   // copy stopped early
   double validAtMost = -INFINITY;
   bool capped = false;
   for( size_t i = 0; i < values.size(); ++i )
   {
      double truth = ExampleCopy::lagrangian(used[i].first, used[i].second);

      validAtMost = std::max(validAtMost, std::min(values[i], truth));
      capped = capped || values[i] > truth + 1e-6;
   }
   ASSERT_TRUE(capped) << "no stopped copy had a value above the Lagrangian function\n" << readFile("dual.txt");
   EXPECT_LE(root.bound, validAtMost + 1e-9 * std::max(1.0, std::fabs(validAtMost))) << readFile("dual.txt");
   EXPECT_LE(root.bound, 4.0 + 1e-9) << "above the optimum";

   // where every solve of the copy got under way, its status tells the copies solved to the end: their
   // values are valid and count
   if( ends.size() == values.size() )
   {
      for( size_t i = 0; i < values.size(); ++i )
         if( ends[i] == SCIP_STATUS_OPTIMAL )
         {
            EXPECT_GE(root.bound, values[i] - 1e-6 * std::max(1.0, std::fabs(values[i]))) << "iteration " << i + 1;
         }
   }
}

INSTANTIATE_TEST_SUITE_P(Limits, StoppedCopy, ::testing::Values(
   StopCase{"NodeLimit", Stop::Nodes, SCIP_STATUS_NODELIMIT},
   StopCase{"SolutionLimit", Stop::Solutions, SCIP_STATUS_SOLLIMIT},
   StopCase{"GapLimit", Stop::Gap, SCIP_STATUS_GAPLIMIT},
   StopCase{"TimeLimit", Stop::Time, SCIP_STATUS_TIMELIMIT}),
   [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

/*
 * memory at every node
 */

class Memory : public LagrInProcess {};

// With the relaxator at every node each call gives back the previous call's records. Once a solve's
// transformed problem is freed, SCIP's memory of the search is gone, and what stays is SCIP's statistics and
// solutions and the last call's records: sixty calls leave hardly more than one. A set-covering model that
// the node limits stop long before SCIP finishes it.
TEST_F(Memory, DoesNotGrowWithTheNumberOfCalls)
{
   const std::string gen = std::string("python3 ") + SLOTSOLVE_SOURCE_DIR
      + "/bench/gen_models.py cover --vars 150 --seed 1 -o cover.lp";
   ASSERT_EQ(system(gen.c_str()), 0);
   ASSERT_EQ(SCIPsetIntParam(scip, "relaxing/lagr/freq", 1), SCIP_OKAY);
   ASSERT_EQ(SCIPreadProb(scip, "cover.lp", nullptr), SCIP_OKAY);

   struct Held
   {
      long long block;           // the main instance's block memory in use
      long long total;           // all that SCIP counts for it (block and buffer memory)
   };
   auto held = [&] { return Held{BMSgetBlockMemoryUsed_call(SCIPblkmem(scip)), SCIPgetMemUsed(scip)}; };
   /* solves to the node limit and frees the transformed problem; gives the number of relaxator calls */
   auto solveTo = [&](long long nodes) -> size_t {
      std::string out;
      EXPECT_EQ(SCIPsetLongintParam(scip, "limits/nodes", nodes), SCIP_OKAY);
      out = captureStdout([&] { EXPECT_EQ(SCIPsolve(scip), SCIP_OKAY); });
      EXPECT_EQ(SCIPgetStatus(scip), SCIP_STATUS_NODELIMIT);
      EXPECT_EQ(SCIPfreeTransform(scip), SCIP_OKAY);
      return countOf(out, "hellow\n");
   };

   Held before = held();
   ASSERT_EQ(solveTo(1), 1u);
   Held one = held();
   ASSERT_GE(solveTo(60), 50u);
   Held many = held();

   // keeping every call's records would add them sixty times over; SCIP's own share grows by a few bytes
   EXPECT_GT(one.block, before.block);
   EXPECT_LE(many.block - one.block, (one.block - before.block) / 4) << "block memory " << before.block << ", "
      << one.block << " after one call, " << many.block << " after sixty";
   EXPECT_LE(many.total - one.total, (one.total - before.total) / 4) << "memory " << before.total << ", "
      << one.total << " after one call, " << many.total << " after sixty";
}
