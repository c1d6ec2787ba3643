// The bound that reaches SCIP: the best valid value of the iterations, a copy stopped early held to its
// proven bound, the objective's constant, and the main instance's memory when the relaxator runs at every
// node.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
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

/** a fixture's copy over binaries, small enough to enumerate: the Lagrangian function's true value at any
 *  multipliers, and the point that the test offers each solve of the copy */
struct CopyModel
{
   std::string fixture;
   std::vector<std::string> names;                 // the binaries
   std::vector<double> costs;                      // their costs
   std::vector<std::vector<int>> slots;            // per slot row, its variables
   std::function<bool(const std::vector<int>&)> feasible;   // the copy's rows
   bool offerWorst;                                // offer the costliest feasible point, else offerPoint
   std::vector<int> offerPoint;

   std::vector<int> point(int p) const
   {
      std::vector<int> x(names.size());
      for( size_t j = 0; j < names.size(); ++j )
         x[j] = (p >> j) & 1;
      return x;
   }

   /** the copy's optimum at multipliers u plus their sum */
   double lagrangian(const std::vector<double>& u) const
   {
      std::vector<double> reduced = costs;
      double best = INFINITY;
      double sum = 0.0;

      for( size_t k = 0; k < slots.size(); ++k )
      {
         sum += u[k];
         for( int j : slots[k] )
            reduced[(size_t)j] -= u[k];
      }
      for( int p = 0; p < (1 << names.size()); ++p )
      {
         std::vector<int> x = point(p);
         double value = 0.0;

         if( !feasible(x) )
            continue;
         for( size_t j = 0; j < x.size(); ++j )
            value += reduced[j] * x[j];
         best = std::min(best, value);
      }
      return best + sum;
   }
};

/** m_example: x + y <= 1 and 2x + 3z >= 2 in the copy; the costliest feasible point covers both slot rows, so
 *  the multipliers never move */
const CopyModel kExampleCopy{"m_example.lp", {"x", "y", "z"}, {3, 2, 4}, {{0, 1, 2}, {1, 2}},
   [](const std::vector<int>& x) { return x[0] + x[1] <= 1 && 2 * x[0] + 3 * x[2] >= 2; }, true, {}};

/** m_stopcap: the point a = b = c = 1 leaves s1 uncovered, so its multiplier rises after every stopped copy */
const CopyModel kStopcapCopy{"m_stopcap.lp", {"a", "b", "c", "d", "e"}, {2, 2, 2, 1, 5}, {{0, 1, 2}, {3, 4}},
   [](const std::vector<int>& x) { return 2 * x[0] + 2 * x[1] + 2 * x[2] >= 3; }, false, {1, 1, 1, 0, 0}};

/** the multipliers each iteration's copy was solved with, from the multipliers iter.txt lists after each
 *  iteration */
std::vector<std::vector<double>> multipliersUsed(size_t niterations, size_t nslots)
{
   const std::string label = "\t duals = ";
   std::vector<double> after;
   std::vector<std::vector<double>> used = {std::vector<double>(nslots, 0.0)};

   for( const auto& line : lines(readFile("iter.txt")) )
      if( line.rfind(label, 0) == 0 )
         after.push_back(std::strtod(line.c_str() + label.size(), nullptr));
   for( size_t i = 0; i + nslots <= after.size() && used.size() < niterations; i += nslots )
      used.emplace_back(after.begin() + (long)i, after.begin() + (long)(i + nslots));
   return used;
}

/** offers the copy the model's point for the costs of this iteration */
void offerPoint(Scip* copy, const CopyModel& model)
{
   std::vector<SCIP_Var*> var(model.names.size(), nullptr);
   std::vector<int> pick = model.offerPoint;

   /* the copy's transformed variables bear the prefix t_ twice */
   for( int v = 0; v < SCIPgetNVars(copy); ++v )
   {
      std::string name = SCIPvarGetName(SCIPgetVars(copy)[v]);
      for( size_t j = 0; j < model.names.size(); ++j )
         if( name == "t_t_" + model.names[j] )
            var[j] = SCIPgetVars(copy)[v];
   }
   for( SCIP_Var* v : var )
      ASSERT_NE(v, nullptr);
   if( model.offerWorst )
   {
      double worst = -INFINITY;

      for( int p = 0; p < (1 << model.names.size()); ++p )
      {
         std::vector<int> x = model.point(p);
         double cost = 0.0;

         for( size_t j = 0; j < x.size(); ++j )
            cost += SCIPvarGetObj(var[j]) * x[j];
         if( model.feasible(x) && cost > worst )
         {
            worst = cost;
            pick = x;
         }
      }
   }

   SCIP_Sol* sol = nullptr;
   SCIP_Bool stored = FALSE;
   ASSERT_EQ(SCIPcreateSol(copy, &sol, nullptr), SCIP_OKAY);
   for( size_t j = 0; j < var.size(); ++j )
      ASSERT_EQ(SCIPsetSolVal(copy, sol, var[j], pick[j]), SCIP_OKAY);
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
   const CopyModel* model;
   Stop stop;
   SCIP_STATUS status;        // what the stopped copy ends with
   double optimum;            // of the whole problem (transformed space)
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedCopy : public LagrInProcess, public ::testing::WithParamInterface<StopCase> {};

}  // namespace

// A copy that stops at a limit holds a solution that need not be optimal: its value plus the multipliers'
// sum may lie above the Lagrangian function, and only the copy's proven bound plus the multipliers its costs
// were lowered with is valid. The copy runs without the user's limits but time and memory, so the test sets
// the copy's own limit as each solve starts: on nodes, solutions or the gap, which stop it at a point that
// does not depend on time, or, at the copy's root, a time limit already passed. Each copy is offered a
// point first.
TEST_P(StoppedCopy, HandsOverNoMoreThanItsProvenBound)
{
   const StopCase& c = GetParam();
   const CopyModel& model = *c.model;

   hook.atStart = [&](Scip* copy, int) {
      switch( c.stop )
      {
      case Stop::Nodes:
         ASSERT_EQ(SCIPsetLongintParam(copy, "limits/nodes", 1), SCIP_OKAY);
         break;
      case Stop::Solutions:
         ASSERT_EQ(SCIPsetIntParam(copy, "limits/solutions", 1), SCIP_OKAY);
         break;
      case Stop::Gap:
         ASSERT_EQ(SCIPsetRealParam(copy, "limits/gap", 10.0), SCIP_OKAY);
         break;
      case Stop::Time:
         break;
      }
   };
   hook.atRoot = [&](Scip* copy, int solve) {
      offerPoint(copy, model);
      if( c.stop == Stop::Time && solve >= 2 )
      {
         ASSERT_EQ(SCIPsetRealParam(copy, "limits/time", 0.0), SCIP_OKAY);
      }
   };
   solve(dataPath(model.fixture));

   std::vector<double> values = lagrValues();
   std::vector<std::vector<double>> used = multipliersUsed(values.size(), model.slots.size());
   ASSERT_FALSE(values.empty());
   ASSERT_EQ(used.size(), values.size()) << readFile("iter.txt");
   ASSERT_NE(std::find(ends.begin(), ends.end(), c.status), ends.end()) << "no copy stopped by the limit, first status " << (ends.empty() ? -1 : (int)ends[0]);

   // no valid value lies above the Lagrangian function at the multipliers used (the copy's proven bound lies
   // at or below the copy's optimum), nor above the iteration's value; a value above the function comes from a
   // copy stopped early
   double validAtMost = -INFINITY;
   bool capped = false;
   for( size_t i = 0; i < values.size(); ++i )
   {
      double truth = model.lagrangian(used[i]);

      validAtMost = std::max(validAtMost, std::min(values[i], truth));
      capped = capped || values[i] > truth + 1e-6;
   }
   ASSERT_TRUE(capped) << "no stopped copy had a value above the Lagrangian function\n" << readFile("dual.txt") << readFile("iter.txt");
   EXPECT_LE(root.bound, validAtMost + 1e-9 * std::max(1.0, std::fabs(validAtMost))) << readFile("dual.txt");
   EXPECT_LE(root.bound, c.optimum + 1e-9) << "above the optimum";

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

// In StopcapGapLimit the multipliers rise after each stopped copy: the cap must use the multipliers that the
// copy's costs were lowered with, not those after the step.
INSTANTIATE_TEST_SUITE_P(Limits, StoppedCopy, ::testing::Values(
   StopCase{"NodeLimit", &kExampleCopy, Stop::Nodes, SCIP_STATUS_NODELIMIT, 4.0},
   StopCase{"SolutionLimit", &kExampleCopy, Stop::Solutions, SCIP_STATUS_SOLLIMIT, 4.0},
   StopCase{"GapLimit", &kExampleCopy, Stop::Gap, SCIP_STATUS_GAPLIMIT, 4.0},
   StopCase{"TimeLimit", &kExampleCopy, Stop::Time, SCIP_STATUS_TIMELIMIT, 4.0},
   StopCase{"StopcapGapLimit", &kStopcapCopy, Stop::Gap, SCIP_STATUS_GAPLIMIT, 5.0}),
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
