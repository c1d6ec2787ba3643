// The Lagrangian bound: per-variable slot records, the copy without slot rows, the ten subgradient
// iterations and the bound that reaches SCIP.
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "dualclimb.h"


using namespace slottest;

namespace {

/*
 * helpers
 */

/** arguments that solve problem files with the relaxator running at the root on exactly the files' rows */
std::vector<std::string> solveArgs(const std::string& problem, const std::vector<std::string>& extra = {})
{
   std::vector<std::string> commands = {"set heuristics emphasis off", "set conflict enable FALSE"};

   commands.insert(commands.end(), extra.begin(), extra.end());
   commands.insert(commands.end(), {"read " + problem, "optimize", "quit"});
   return commandArgs(commands);
}

/** the values of all lines of a text that start with the prefix, in order */
std::vector<std::string> valuesAfter(const std::string& text, const std::string& prefix)
{
   std::vector<std::string> values;

   for( const auto& line : lines(text) )
      if( line.rfind(prefix, 0) == 0 )
         values.push_back(line.substr(prefix.size()));
   return values;
}

/** the "\t duals" lines of iter.txt, grouped by iteration (nslot lines each) */
std::vector<std::vector<std::string>> dualsByIteration(const std::string& iter, int nslot)
{
   std::vector<std::vector<std::string>> result;
   std::vector<std::string> all = valuesAfter(iter, "\t duals = ");

   for( size_t i = 0; i + (size_t)nslot <= all.size() && nslot > 0; i += (size_t)nslot )
      result.emplace_back(all.begin() + (long)i, all.begin() + (long)i + nslot);
   return result;
}

/** the copy as written into iter.txt, one LP text per iteration */
std::vector<std::string> copyBlocks(const std::string& iter)
{
   std::vector<std::string> blocks;
   size_t pos = 0;

   while( (pos = iter.find("\\ SCIP STATISTICS", pos)) != std::string::npos )
   {
      size_t end = iter.find("\nEnd\n", pos);
      if( end == std::string::npos )
         break;
      blocks.push_back(iter.substr(pos, end + 5 - pos));
      pos = end;
   }
   return blocks;
}

/** names of the rows of an LP text */
std::set<std::string> rowNames(const std::string& lp)
{
   std::set<std::string> names;
   bool inrows = false;

   for( const auto& line : lines(lp) )
   {
      if( line == "Subject to" )
         inrows = true;
      else if( line == "Bounds" || line == "Binaries" || line == "Generals" || line == "End" )
         inrows = false;
      else if( inrows && line.find(':') != std::string::npos )
         names.insert(line.substr(1, line.find(':') - 1));
   }
   return names;
}

/** the objective line of an LP text */
std::string objectiveLine(const std::string& lp)
{
   for( const auto& line : lines(lp) )
      if( line.rfind(" Obj:", 0) == 0 )
         return line;
   return "";
}

/*
 * per-variable slot records
 */

class SlotRecords : public ScipTest
{
protected:
   /** solves the problem read or built so far with the relaxator, its output captured */
   void solve()
   {
      captureStdout([&] { ASSERT_EQ(SCIPsolve(scip), SCIP_OKAY); });
      ASSERT_EQ(countOf(readFile("dual.txt"), "\n"), 10u) << "the relaxator did not run";
   }
   void setUpSolver()
   {
      ASSERT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
      plainSearch(scip);
   }
   /** slot positions of the record of the j-th variable of the transformed problem */
   std::vector<int> slotsOf(int j)
   {
      SCIP_VarData* data = SCIPvarGetData(SCIPgetVars(scip)[j]);
      EXPECT_NE(data, nullptr) << "variable " << j << " has no record";
      if( data == nullptr )
         return {-1};
      int* entries = SCIPvardataGetconsscontainingvar(data);
      return std::vector<int>(entries, entries + SCIPvardataGetnbadconssVarisin(data));
   }
   int indexOf(int j) { return SCIPvardatagetVarindex(SCIPvarGetData(SCIPgetVars(scip)[j])); }
};

TEST_F(SlotRecords, EachVariableOfTheExampleModelListsItsSlotRows)
{
   setUpSolver();
   readLp(readFile(dataPath("m_example.lp")));
   solve();

   // slot rows c0 = x + y + z (slot 0) and c3 = y + z (slot 1)
   ASSERT_EQ(SCIPgetNVars(scip), 3);
   EXPECT_EQ(slotsOf(0), (std::vector<int>{0}));
   EXPECT_EQ(slotsOf(1), (std::vector<int>{0, 1}));
   EXPECT_EQ(slotsOf(2), (std::vector<int>{0, 1}));
   for( int j = 0; j < 3; ++j )
      EXPECT_EQ(indexOf(j), j);
}

TEST_F(SlotRecords, RepeatedOccurrencesAndNegatedVariables)
{
   SCIP_Var* v[4];
   const char* names[] = {"x", "y", "z", "w"};
   SCIP_Var* negw;

   setUpSolver();
   ASSERT_EQ(SCIPcreateProbBasic(scip, "repeats"), SCIP_OKAY);
   for( int i = 0; i < 4; ++i )
   {
      ASSERT_EQ(SCIPcreateVarBasic(scip, &v[i], names[i], 0.0, 1.0, 1.0 + i, SCIP_VARTYPE_BINARY), SCIP_OKAY);
      ASSERT_EQ(SCIPaddVar(scip, v[i]), SCIP_OKAY);
   }
   ASSERT_EQ(SCIPgetNegatedVar(scip, v[3], &negw), SCIP_OKAY);
   auto linear = [&](const char* name, std::vector<SCIP_Var*> vs, double lhs, double rhs) {
      SCIP_Cons* cons;
      std::vector<double> ones(vs.size(), 1.0);
      ASSERT_EQ(SCIPcreateConsBasicLinear(scip, &cons, name, (int)vs.size(), vs.data(), ones.data(), lhs, rhs),
         SCIP_OKAY);
      ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
      ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   };
   auto logicor = [&](const char* name, std::vector<SCIP_Var*> vs) {
      SCIP_Cons* cons;
      ASSERT_EQ(SCIPcreateConsBasicLogicor(scip, &cons, name, (int)vs.size(), vs.data()), SCIP_OKAY);
      ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
      ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   };
   SCIP_Var *x = v[0], *y = v[1], *z = v[2], *w = v[3];
   // logic-or rows keep a repeated variable until presolving (linear rows merge it when they propagate);
   // without propagation at the root no dual reduction removes a row before the relaxator runs
   ASSERT_EQ(SCIPsetIntParam(scip, "propagating/maxroundsroot", 0), SCIP_OKAY);
   linear("r0", {x, y}, 1.0, SCIPinfinity(scip));                      // slot 0
   linear("g", {x, y, z, w}, -SCIPinfinity(scip), 3.0);                // good row, not a slot row
   logicor("r1", {y, y, z});                                           // slot 1: y twice
   logicor("r2", {x, x, z, x, x});                                     // slot 2: x four times
   logicor("r3", {negw, z});                                           // slot 3: the negation of w
   solve();

   // x has five occurrences among four slot rows
   EXPECT_EQ(slotsOf(0), (std::vector<int>{0, 2, 2, 2, 2})) << readFile("probdata.txt");
   EXPECT_EQ(slotsOf(1), (std::vector<int>{0, 1, 1}));
   EXPECT_EQ(slotsOf(2), (std::vector<int>{1, 2, 3}));
   EXPECT_EQ(slotsOf(3), (std::vector<int>{}));
   for( int j = 0; j < 4; ++j )
      EXPECT_EQ(indexOf(j), j);
   for( auto& var : v )
      ASSERT_EQ(SCIPreleaseVar(scip, &var), SCIP_OKAY);
}

TEST_F(SlotRecords, NoSlotRows)
{
   setUpSolver();
   readLp(readFile(dataPath("m_noslot.lp")));
   solve();

   for( int j = 0; j < SCIPgetNVars(scip); ++j )
   {
      EXPECT_EQ(slotsOf(j), (std::vector<int>{})) << j;
      EXPECT_EQ(indexOf(j), j);
   }
}

/*
 * the copy without slot rows
 */

struct CopyCase
{
   std::string name;
   std::string fixture;
   std::set<std::string> rows;       // rows the copy keeps
   std::string binaries;             // the copy's variables, in the main instance's order
   std::string probname;             // the main problem's name
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyRows : public TempDirTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyRows, OnlyTheRowsThatAreNoSlotRows)
{
   const CopyCase& c = GetParam();
   // a problem read from an LP file is named after the file
   std::string probname = c.probname.empty() ? dataPath(c.fixture) : c.probname;
   RunResult r = runSlotsolve(solveArgs(dataPath(c.fixture)), dir);
   std::vector<std::string> blocks = copyBlocks(readFile(dir + "/iter.txt"));

   ASSERT_EQ(r.status, 0) << r.err;
   ASSERT_EQ(blocks.size(), 10u);
   for( const auto& block : blocks )
   {
      EXPECT_NE(block.find("\\   Problem name     : " + probname + "_relaxscip\n"), std::string::npos)
         << block;
      EXPECT_EQ(rowNames(block), c.rows) << block;
      EXPECT_NE(block.find(c.binaries), std::string::npos) << block;
   }
   // the copy holds no relaxator: one run in the whole solve
   EXPECT_EQ(countOf(r.out, "hellow\n"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Copy, CopyRows, ::testing::Values(
   CopyCase{"SlotRowsFirstAndLast", "m_example.lp", {"c1", "c2"}, "Binaries\n t_x t_y t_z\n", ""},
   CopyCase{"SlotRowLast", "m_slotlast.lp", {"g1", "g2"}, "Binaries\n t_x t_y t_z\n", ""},
   CopyCase{"AllRowsSlotRows", "m_allslot.lp", {}, "Binaries\n t_x t_y t_z\n", ""},
   CopyCase{"NoSlotRow", "m_noslot.lp", {"g", "h"}, "Binaries\n t_x t_y t_z\n", ""},
   CopyCase{"SlotRowsOfTwoHandlers", "m_negated.cip", {"g"}, "Binaries\n t_x1 t_x2 t_x3 t_x4\n", "m_negated"}),
   [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

/*
 * the iterations, worked out by hand
 */

class HandWorked : public TempDirTest {};

// m_example.lp: min 3x + 2y + 4z, slot rows s0: x + y + z = 1, s1: y + z = 1, kept rows c1: x + y <= 1,
// c2: 2x + 3z >= 2; all binary. Optimum 4 (z = 1).
//
// it 1: u = (0, 0), costs (3, 2, 4): the copy's optimum is x = 1 (3; z = 1 costs 4). L = 3 + 0 = 3.
//       g = (1 - 1, 1 - 0) = (0, 1), |g|^2 = 1, step = (90 - 3) / 1 = 87, u = (0, 87).
// it 2: costs (3, 2 - 87, 4 - 87) = (3, -85, -83): y = z = 1 (-168; c2 holds by 3z >= 2). L = -168 + 87 = -81.
//       g = (1 - 2, 1 - 2) = (-1, -1), |g|^2 = 2, step = (90 + 81) / 2 = 85.5,
//       u = (max(0, -85.5), 87 - 85.5) = (0, 1.5).
// it 3: costs (3, 0.5, 2.5): z = 1 (2.5; x = 1 costs 3). L = 2.5 + 1.5 = 4.
//       g = (0, 0): the norm is 0, the multipliers stay (0, 1.5); iterations 4 to 10 repeat iteration 3.
// The best value 4 equals the optimum. The copy's costs are the saved costs plus one iteration's change
// only: iteration 3 shows 0.5 for y, not 2 - 87 - 1.5.
TEST_F(HandWorked, ExampleModelReachesItsOptimumInThreeIterations)
{
   RunResult r = runSlotsolve(solveArgs(dataPath("m_example.lp")), dir);
   std::string iter = readFile(dir + "/iter.txt");
   std::vector<std::string> blocks = copyBlocks(iter);
   auto duals = dualsByIteration(iter, 2);

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(readFile(dir + "/dual.txt"),
      "3.000000\n-81.000000\n4.000000\n4.000000\n4.000000\n4.000000\n4.000000\n4.000000\n4.000000\n4.000000\n");

   ASSERT_EQ(blocks.size(), 10u);
   EXPECT_EQ(objectiveLine(blocks[0]), " Obj: +3 t_x +2 t_y +4 t_z");
   EXPECT_EQ(objectiveLine(blocks[1]), " Obj: +3 t_x -85 t_y -83 t_z");
   for( size_t i = 2; i < 10; ++i )
      EXPECT_EQ(objectiveLine(blocks[i]), " Obj: +3 t_x +0.5 t_y +2.5 t_z") << i;

   ASSERT_EQ(duals.size(), 10u);
   EXPECT_EQ(duals[0], (std::vector<std::string>{"0.000000", "87.000000"}));
   for( size_t i = 1; i < 10; ++i )
      EXPECT_EQ(duals[i], (std::vector<std::string>{"0.000000", "1.500000"})) << i;

   std::vector<std::string> sums = valuesAfter(iter, " sumofduals = ");
   ASSERT_EQ(sums.size(), 10u);
   EXPECT_EQ(sums[0], "0.000000 ");
   EXPECT_EQ(sums[1], "87.000000 ");
   EXPECT_EQ(sums[9], "1.500000 ");

   // the first iteration's file lines in order: the copy, the sum, the solutions, the new multipliers
   EXPECT_NE(iter.find("End\n\n sumofduals = 0.000000 \nnumber of solutions 1 \n================0=====================\n"),
      std::string::npos);
   EXPECT_NE(iter.find("=================0====================\n\t duals = 0.000000\n\t duals = 87.000000\n"),
      std::string::npos);

   // screen lines of the first two iterations; the second one's storage also holds the first one's
   // solution x = 1, so its printed upper figure is (2 + 4) + 3 = 9
   EXPECT_NE(r.out.find("\n msl=3.000000 "), std::string::npos);
   EXPECT_NE(r.out.find("\n measure 3.000000 and sumofduals 0.000000\n"), std::string::npos);
   EXPECT_NE(r.out.find("\n new lowerbound 3.000000\n"), std::string::npos);
   EXPECT_NE(r.out.find("\n================================upperbound 3.000000\t \t \t stepsize 87.000000 \n"
      "=================================Greatlowerbound===============================3.000000 \n"),
      std::string::npos) << r.out;
   EXPECT_NE(r.out.find("\n measure -168.000000 and sumofduals 87.000000\n"), std::string::npos);
   EXPECT_NE(r.out.find("\n new lowerbound -81.000000\n"), std::string::npos);
   EXPECT_NE(r.out.find("\n================================upperbound 9.000000\t \t \t stepsize 85.500000 \n"),
      std::string::npos);
   EXPECT_NE(r.out.find("\n measure 2.500000 and sumofduals 1.500000\n"), std::string::npos);
   EXPECT_EQ(countOf(r.out, "\t \t \t stepsize inf \n"), 8u);
   EXPECT_EQ(countOf(r.out, "=================================Greatlowerbound===============================4.000000 \n"),
      8u);
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), 4.0);
}

// m_above90.lp: min 50x + 51y, x, y integer in [0, 2], kept row x + y >= 2, slot row s: x + y >= 1.
// it 1: u = 0: the copy's optimum is 100 (x + y = 2), L = 100 > 90. g = 1 - 2 = -1, step = (90 - 100) / 1 = -10,
//       u = -10 * -1 = 10: the step moves against the subgradient. (Equal costs would let SCIP scale the
//       transformed objective.)
// it 2: costs (40, 41): 80, L = 80 + 10 = 90; step = 0 / 1 = 0, u stays 10. Iterations 3 to 10 repeat it.
TEST_F(HandWorked, ValueAboveTheTarget)
{
   RunResult r = runSlotsolve(solveArgs(dataPath("m_above90.lp")), dir);
   std::string iter = readFile(dir + "/iter.txt");
   auto duals = dualsByIteration(iter, 1);

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(readFile(dir + "/dual.txt"),
      "100.000000\n90.000000\n90.000000\n90.000000\n90.000000\n90.000000\n90.000000\n90.000000\n90.000000\n90.000000\n");
   ASSERT_EQ(duals.size(), 10u);
   for( const auto& d : duals )
      EXPECT_EQ(d, (std::vector<std::string>{"10.000000"}));
   EXPECT_NE(r.out.find("stepsize -10.000000 \n"), std::string::npos);
   EXPECT_EQ(countOf(r.out, "stepsize 0.000000 \n"), 9u);
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), 100.0);
}

// m_nosol.lp: the kept row 2x + 2y + 2w = 3 has no integer point, so the copy never has a solution: every value
// is 0.0, no solution is written and the multiplier stays 0.
TEST_F(HandWorked, CopyWithoutSolution)
{
   RunResult r = runSlotsolve(solveArgs(dataPath("m_nosol.lp")), dir);
   std::string iter = readFile(dir + "/iter.txt");

   ASSERT_EQ(r.status, 0) << r.err;
   ASSERT_EQ(countOf(r.out, "hellow\n"), 1u);
   EXPECT_EQ(readFile(dir + "/dual.txt"),
      "0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n0.000000\n");
   EXPECT_EQ(countOf(iter, "number of solutions 0 \n"), 10u);
   EXPECT_EQ(countOf(iter, "================0"), 0u);
   EXPECT_EQ(countOf(iter, "\t duals = 0.000000\n"), 10u);
   EXPECT_EQ(countOf(r.out, "new lowerbound"), 0u);
   EXPECT_EQ(countOf(r.out, "\n================================upperbound 0.000000"), 10u);
   EXPECT_NE(r.out.find("problem is solved [infeasible]"), std::string::npos);
}

/*
 * slot rows that "sum of the listed variables >= 1" does not bound
 */

struct UnsoundCase
{
   std::string name;
   std::string fixture;
   int nslot;
   std::vector<int> kept;        // slot positions whose multiplier must stay 0
   int raised;                   // a slot position whose multiplier rises, -1 for none
   std::string reason;           // what the warning says of them
};

void PrintTo(const UnsoundCase& c, std::ostream* os) { *os << c.name; }

class UnsoundSlotRows : public TempDirTest, public ::testing::WithParamInterface<UnsoundCase> {};

TEST_P(UnsoundSlotRows, KeepMultiplierZeroAndWarnOnce)
{
   const UnsoundCase& c = GetParam();
   RunResult r = runSlotsolve(solveArgs(dataPath(c.fixture)), dir);
   auto duals = dualsByIteration(readFile(dir + "/iter.txt"), c.nslot);
   bool rose = false;

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(countOf(r.out + r.err, std::to_string(c.kept.size()) + " slot rows hold " + c.reason), 1u)
      << r.out << r.err;
   EXPECT_EQ(countOf(r.out + r.err, "slot rows hold"), 1u) << "one warning, with one reason";
   ASSERT_EQ(duals.size(), 10u);
   for( const auto& d : duals )
   {
      for( int k : c.kept )
      {
         EXPECT_EQ(d[(size_t)k], "0.000000") << k;
      }
      if( c.raised >= 0 )
         rose = rose || d[(size_t)c.raised] != "0.000000";
   }
   if( c.raised >= 0 )
   {
      EXPECT_TRUE(rose) << "the other slot rows still move their multipliers";
   }
}

INSTANTIATE_TEST_SUITE_P(Unsound, UnsoundSlotRows, ::testing::Values(
   UnsoundCase{"ContinuousVariable", "m_continuous.lp", 2, {0}, 1, "continuous or possibly negative variables"},
   UnsoundCase{"NegativeLowerBound", "m_negativelb.lp", 1, {0}, -1, "continuous or possibly negative variables"},
   UnsoundCase{"NegatedVariables", "m_negated.cip", 3, {0, 1}, 2, "negated variables"},
   UnsoundCase{"ClausesOnNegatedVariables", "m_negated.cnf", 4, {0, 1, 3}, -1, "negated variables"}),
   [](const ::testing::TestParamInfo<UnsoundCase>& info) { return info.param.name; });

/*
 * the bound that reaches SCIP
 */

/** the root node's lower bound right after "lagr" ran, seen by a relaxator that SCIP calls next */
SCIP_Real gRootBound = NAN;

SCIP_DECL_RELAXEXEC(rootBoundProbe)
{
   (void)relax;
   (void)lowerbound;
   if( SCIPgetDepth(scip) == 0 && std::isnan(gRootBound) )
      gRootBound = SCIPnodeGetLowerbound(SCIPgetCurrentNode(scip));
   *result = SCIP_DIDNOTRUN;
   return SCIP_OKAY;
}

struct SolveOutcome
{
   SCIP_STATUS status = SCIP_STATUS_UNKNOWN;
   SCIP_Real primal = NAN;       // user's objective
   SCIP_Real transopt = NAN;     // transformed objective of the best solution
   SCIP_Real rootbound = NAN;    // transformed, right after the relaxator
   bool relaxatorRan = false;
};

/** solves a problem file in-process, by default with SCIP's heuristics off (conflict analysis on) */
SolveOutcome solveFile(const std::string& file, int freq, bool heuristics = false)
{
   SolveOutcome o;
   Scip* scip = nullptr;
   SCIP_Relax* probe = nullptr;

   gRootBound = NAN;
   std::remove("dual.txt");
   EXPECT_EQ(SCIPcreate(&scip), SCIP_OKAY);
   EXPECT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
   EXPECT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
   EXPECT_EQ(SCIPincludeRelaxBasic(scip, &probe, "rootbound", "test probe", 536870910, 0, rootBoundProbe, nullptr),
      SCIP_OKAY);
   EXPECT_EQ(SCIPsetIntParam(scip, "presolving/maxrestarts", 0), SCIP_OKAY);
   EXPECT_EQ(SCIPsetIntParam(scip, "presolving/maxrounds", 0), SCIP_OKAY);
   EXPECT_EQ(SCIPsetIntParam(scip, "relaxing/lagr/freq", freq), SCIP_OKAY);
   if( !heuristics )
      heuristicsOff(scip);
   SCIPsetMessagehdlrQuiet(scip, TRUE);
   EXPECT_EQ(SCIPreadProb(scip, file.c_str(), nullptr), SCIP_OKAY);
   captureStdout([&] { EXPECT_EQ(SCIPsolve(scip), SCIP_OKAY); });
   o.status = SCIPgetStatus(scip);
   o.primal = SCIPgetPrimalbound(scip);
   if( SCIPgetBestSol(scip) != nullptr )
      o.transopt = SCIPgetSolTransObj(scip, SCIPgetBestSol(scip));
   o.rootbound = gRootBound;
   o.relaxatorRan = fileExists("dual.txt");
   EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
   return o;
}

/** every m_ fixture and every example; fixtures without the prefix are small models for tests of single
 *  routines, on some of which the relaxator does not run */
std::vector<std::string> headlineProblems()
{
   std::vector<std::string> files;
   const std::string dirs[] = {SLOTTEST_DATA, SLOTSOLVE_EXAMPLES};

   for( const auto& d : dirs )
   {
      DIR* dp = opendir(d.c_str());
      if( dp == nullptr )
         continue;
      while( dirent* e = readdir(dp) )
      {
         std::string name = e->d_name;
         bool ours = d == SLOTSOLVE_EXAMPLES || name.rfind("m_", 0) == 0;
         size_t dot = name.rfind('.');
         std::string ext = dot == std::string::npos ? "" : name.substr(dot);
         if( ours && (ext == ".lp" || ext == ".cip" || ext == ".cnf") )
            files.push_back(d + "/" + name);
      }
      closedir(dp);
   }
   std::sort(files.begin(), files.end());
   return files;
}

class Headline : public TempDirTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(Headline, SameOptimumAndRootBoundNeverAboveIt)
{
   SolveOutcome with = solveFile(GetParam(), 0);
   SolveOutcome without = solveFile(GetParam(), -1);

   EXPECT_TRUE(with.relaxatorRan);
   EXPECT_FALSE(without.relaxatorRan);
   ASSERT_EQ(with.status, without.status);
   ASSERT_TRUE(with.status == SCIP_STATUS_OPTIMAL || with.status == SCIP_STATUS_INFEASIBLE
      || with.status == SCIP_STATUS_UNBOUNDED) << with.status;
   EXPECT_NEAR(with.primal, without.primal, 1e-6 * std::max(1.0, std::fabs(without.primal)));
   if( with.status == SCIP_STATUS_OPTIMAL && !std::isnan(with.rootbound) )
   {
      EXPECT_LE(with.rootbound, with.transopt + 1e-6 * std::max(1.0, std::fabs(with.transopt)));
   }
}

INSTANTIATE_TEST_SUITE_P(Problems, Headline, ::testing::ValuesIn(headlineProblems()),
   [](const ::testing::TestParamInfo<std::string>& info) {
      std::string name = info.param.substr(info.param.rfind('/') + 1);
      for( char& ch : name )
         if( !isalnum((unsigned char)ch) )
            ch = '_';
      return name;
   });

/*
 * the copy's variables, reached through SCIP's variable map
 */

// SCIP copies an integer whose bounds lie within [0,1] as a binary, and binaries come first: by position
// the copy's variables are other variables. In m_squeezed2 "3 b <= 5" squeezes b to [0,1] at the root.
class VariableMap : public TempDirTest {};

TEST_F(VariableMap, NoIterationValueAboveTheOptimum)
{
   RunResult r = runSlotsolve(solveArgs(dataPath("m_squeezed2.lp")), dir);

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NEAR(statValue(r.out, "Primal Bound       :"), 22.0, 1e-6);
   std::vector<std::string> values = lines(readFile("dual.txt"));
   ASSERT_EQ(values.size(), 10u);
   for( const auto& v : values )
      EXPECT_LE(std::stod(v), 22.0 + 1e-6) << "a Lagrangian value above the optimum 22";
}

// plain file mode, SCIP's defaults: the root's propagation squeezes g1, which moves ahead of g0
TEST_F(VariableMap, FileModeFindsTheOptimum)
{
   RunResult r = runSlotsolve({"-f", dataPath("m_squeezed.lp")}, dir);

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("problem is solved [optimal solution found]"), std::string::npos);
   EXPECT_NEAR(statValue(r.out, "Primal Bound       :"), 12.0, 1e-6);
}

/*
 * registration
 */

class Registration : public ScipTest {};

// SCIP refuses a second relaxator of the name; the refused call's data must not stay behind
TEST_F(Registration, ASecondRegistrationFailsAndGivesItsDataBack)
{
   ASSERT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
   SCIP_Longint before = BMSgetBlockMemoryUsed_call(SCIPblkmem(scip));

   std::string err = captureStderr([&] { EXPECT_NE(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY); });

   EXPECT_NE(err.find("relaxation handler <lagr> already included."), std::string::npos) << err;
   EXPECT_NE(err.find("[dualclimb:"), std::string::npos) << "no report of ours: " << err;
   EXPECT_EQ(BMSgetBlockMemoryUsed_call(SCIPblkmem(scip)), before);
   EXPECT_NE(SCIPfindRelax(scip, "lagr"), nullptr);
}

/*
 * a restart's root
 */

class Restart : public TempDirTest {};

// SCIP numbers the nodes per run: the second run's root is node 1 again, and a new node. SCIP's
// parameter-controlled restart after the first node gives the second run; its root does not close this
// model, so the second root is processed in full.
TEST_F(Restart, TheRelaxatorRunsAtTheRootOfEachRun)
{
   RunResult r = runSlotsolve(solveArgs(SLOTSOLVE_EXAMPLES "/timetabling.lp",
         {"set presolving maxrestarts 1", "set limits autorestartnodes 1"}), dir);

   ASSERT_EQ(r.status, 0) << r.err;
   ASSERT_NE(r.out.find("(total of 2 nodes in 2 runs)"), std::string::npos) << "no restart";
   EXPECT_EQ(countOf(r.out, "hellow\n"), 2u);
   EXPECT_EQ(countOf(r.out, "Greatlowerbound"), 20u);
   EXPECT_NEAR(statValue(r.out, "Primal Bound       :"), 214.0, 1e-6);
}

/*
 * a trace that cannot be written
 */

class TraceFailure : public TempDirTest {};

// SCIP's LP writer refuses names of 256 characters and more, and the copy's names are "t_" + name: the
// copy is solved as always, iter.txt lacks its print
TEST_F(TraceFailure, ALongNameCostsTheTraceNotTheSolve)
{
   const std::string name(254, 'v');
   writeFile("long.lp", "Minimize\n obj: + 3 a + 2 " + name + " + 4 c\nSubject To\n s1: + a + " + name
      + " = 1\n s2: + " + name + " + c >= 1\n r: + a + c <= 1\nBinary\n a " + name + " c\nEnd\n");

   RunResult with = runSlotsolve(solveArgs("long.lp"), dir);
   RunResult without = runSlotsolve(solveArgs("long.lp", {"set relaxing lagr freq -1"}), dir);

   ASSERT_EQ(with.status, 0) << with.err;
   ASSERT_EQ(without.status, 0) << without.err;
   EXPECT_NE(with.out.find("problem is solved [optimal solution found]"), std::string::npos);
   EXPECT_DOUBLE_EQ(statValue(with.out, "Primal Bound       :"), statValue(without.out, "Primal Bound       :"));
   EXPECT_EQ(countOf(with.err, "WARNING: cannot write the relaxator's sub-problem into <iter.txt>"), 1u);
   EXPECT_EQ(countOf(with.out, "Greatlowerbound"), 10u) << "the iterations ended early";
}

/** a small model of mixed types: slot rows over binaries and integers, integers that a knapsack row may
 *  squeeze to [0,1], negative lower bounds, continuous variables, either sense, an objective constant */
std::string mixedModel(unsigned seed)
{
   std::mt19937 rng(seed);
   auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   const int nbin = pick(2, 5);
   const int nint = pick(2, 3);
   const int ncont = pick(0, 2);
   const bool maximize = pick(0, 1) == 1;
   std::vector<std::string> discrete;
   std::vector<std::string> all;
   std::ostringstream lp;

   for( int j = 0; j < nbin; ++j )
      discrete.push_back("b" + std::to_string(j));
   for( int j = 0; j < nint; ++j )
      discrete.push_back("g" + std::to_string(j));
   all = discrete;
   for( int j = 0; j < ncont; ++j )
      all.push_back("y" + std::to_string(j));

   lp << (maximize ? "Maximize\n" : "Minimize\n") << " obj:";
   for( const auto& v : all )
   {
      int cost = pick(-3, 30);
      lp << " " << (maximize ? (cost > 0 ? "- " : "+ ") : (cost < 0 ? "- " : "+ ")) << std::abs(cost) << " " << v;
   }
   if( pick(0, 1) == 1 )
      lp << " + " << pick(1, 20);
   lp << "\nSubject To\n";

   const int nslot = pick(1, 3);
   for( int i = 0; i < nslot; ++i )
   {
      std::shuffle(discrete.begin(), discrete.end(), rng);
      int len = pick(2, std::min(4, (int)discrete.size()));
      lp << " s" << i << ":";
      for( int k = 0; k < len; ++k )
         lp << " + " << discrete[(size_t)k];
      lp << (pick(0, 1) == 1 ? " = 1\n" : " >= 1\n");
   }
   // SCIP lists binaries first: an integer squeezed behind one that is not moves in the copy
   for( int j = 0; j < nint; ++j )
      if( pick(0, 3) < (j == 0 ? 1 : 3) )
         lp << " k" << j << ": + 3 g" << j << " <= 5\n";
   // a row that needs the integers, like "two" of m_squeezed
   lp << " n:";
   for( const auto& v : discrete )
      lp << " + " << v;
   lp << " >= " << pick(2, nint + 1) << "\n";
   const int ncover = pick(1, 2);
   for( int i = 0; i < ncover; ++i )
   {
      std::shuffle(all.begin(), all.end(), rng);
      int len = pick(2, std::min(4, (int)all.size()));
      lp << " c" << i << ":";
      for( int k = 0; k < len; ++k )
         lp << " + " << pick(1, 3) << " " << all[(size_t)k];
      lp << " >= " << pick(1, 4) << "\n";
   }

   lp << "Bounds\n";
   for( int j = 0; j < nint; ++j )
      lp << " " << -pick(0, 2) * (pick(0, 2) == 0) << " <= g" << j << " <= " << pick(1, 4) << "\n";
   for( int j = 0; j < ncont; ++j )
      lp << " " << -3 * pick(0, 1) << " <= y" << j << " <= 5\n";
   lp << "Binary\n";
   for( int j = 0; j < nbin; ++j )
      lp << " b" << j;
   lp << "\nGeneral\n";
   for( int j = 0; j < nint; ++j )
      lp << " g" << j;
   lp << "\nEnd\n";
   return lp.str();
}

class MixedModels : public TempDirTest, public ::testing::WithParamInterface<int> {};

// each case solves a block of seeds, at the root only and at every node, against SCIP alone
TEST_P(MixedModels, SameOptimumWithAndWithoutTheRelaxator)
{
   const unsigned first = 40u * (unsigned)GetParam();

   for( unsigned seed = first; seed < first + 40u; ++seed )
   {
      writeFile("mixed.lp", mixedModel(seed));
      SolveOutcome without = solveFile("mixed.lp", -1);

      for( int freq : {0, 1} )
      {
         SolveOutcome with = solveFile("mixed.lp", freq);
         ASSERT_EQ(with.status, without.status) << "seed " << seed << " freq " << freq << "\n" << mixedModel(seed);
         if( with.status == SCIP_STATUS_OPTIMAL )
         {
            EXPECT_NEAR(with.primal, without.primal, 1e-6 * std::max(1.0, std::fabs(without.primal)))
               << "seed " << seed << " freq " << freq << "\n" << mixedModel(seed);
            // a root bound above the optimum is wrong even where the search happens to find the optimum
            if( !std::isnan(with.rootbound) )
            {
               EXPECT_LE(with.rootbound, with.transopt + 1e-6 * std::max(1.0, std::fabs(with.transopt)))
                  << "seed " << seed << " freq " << freq << "\n" << mixedModel(seed);
            }
         }
      }
   }
}

INSTANTIATE_TEST_SUITE_P(Generated, MixedModels, ::testing::Range(0, 5));

/*
 * rounding noise in the copy's solutions
 */

/** a small model with slot rows over binaries (some with an integer of negative lower bound or a continuous
 *  variable), fractional coefficients in the other rows and continuous variables: the copy's LP solutions
 *  hold binaries a rounding error away from 0 or 1 */
std::string fractionalModel(unsigned seed)
{
   std::mt19937 rng(seed);
   auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   auto coef = [&]() { return pick(5, 40) / 10.0; };
   const int nbin = pick(3, 6);
   const int ncont = pick(1, 3);
   const bool maximize = pick(0, 1) == 1;
   std::vector<std::string> all;
   std::ostringstream lp;

   for( int j = 0; j < nbin; ++j )
      all.push_back("b" + std::to_string(j));
   all.push_back("g0");
   for( int j = 0; j < ncont; ++j )
      all.push_back("x" + std::to_string(j));

   lp << (maximize ? "Maximize\n" : "Minimize\n") << " obj:";
   for( const auto& v : all )
      lp << " + " << pick(1, 35) << " " << v;
   lp << " - " << pick(0, 20) << "\nSubject To\n";
   const int nslot = pick(2, 4);
   for( int i = 0; i < nslot; ++i )
   {
      std::vector<std::string> row(all.begin(), all.begin() + nbin);
      std::shuffle(row.begin(), row.end(), rng);
      row.resize((size_t)pick(1, 3));
      if( pick(0, 2) == 0 )
         row.push_back("g0");
      if( pick(0, 2) == 0 )
         row.push_back("x" + std::to_string(pick(0, ncont - 1)));
      lp << " s" << i << ":";
      for( const auto& v : row )
         lp << " + " << v;
      lp << (pick(0, 2) == 0 ? " = 1\n" : " >= 1\n");
   }
   lp << " k0: + " << coef() << " g0 + " << coef() << " b0 <= " << pick(3, 6) << "\n";
   for( int i = 0; i < pick(1, 2); ++i )
   {
      lp << " cap" << i << ":";
      for( const auto& v : all )
         lp << " + " << coef() << " " << v;
      lp << " <= " << pick(3, 9) << "." << pick(0, 9) << "\n";
   }
   lp << "Bounds\n -1 <= g0 <= 2\n";
   for( int j = 0; j < ncont; ++j )
      lp << " 0 <= x" << j << " <= 1\n";
   lp << "Binary\n";
   for( int j = 0; j < nbin; ++j )
      lp << " b" << j;
   lp << "\nGeneral\n g0\nEnd\n";
   return lp.str();
}

class RoundingNoise : public TempDirTest {};

// same optimum as SCIP alone, and no root bound above it, with heuristics on and off; on both fixtures a
// binary a rounding error away from 0 or 1 once made a step of 1e34 and a root bound above the optimum
TEST_F(RoundingNoise, NoStepFollowsARoundingErrorAndNoBoundCutsTheOptimumOff)
{
   std::vector<std::string> models = {readFile(dataPath("m_noise.lp")), readFile(dataPath("m_noise2.lp"))};

   for( unsigned seed = 0; seed < 150u; ++seed )
      models.push_back(fractionalModel(seed));
   for( size_t m = 0; m < models.size(); ++m )
   {
      writeFile("noise.lp", models[m]);
      for( bool heuristics : {false, true} )
      {
         SolveOutcome without = solveFile("noise.lp", -1, heuristics);

         for( int freq : {0, 1} )
         {
            SolveOutcome with = solveFile("noise.lp", freq, heuristics);
            const std::string what = "model " + std::to_string(m) + " freq " + std::to_string(freq)
               + (heuristics ? " heuristics on\n" : " heuristics off\n") + models[m];

            ASSERT_EQ(with.status, without.status) << what;
            if( with.status != SCIP_STATUS_OPTIMAL )
               continue;
            EXPECT_NEAR(with.primal, without.primal, 1e-6 * std::max(1.0, std::fabs(without.primal))) << what;
            if( !std::isnan(with.rootbound) )
            {
               EXPECT_LE(with.rootbound, with.transopt + 1e-6 * std::max(1.0, std::fabs(with.transopt))) << what;
            }
         }
      }
   }
}

// every multiplier stays of the size of the costs and dual.txt shows finite values
TEST_F(RoundingNoise, TheMultipliersStayOfTheSizeOfTheCosts)
{
   RunResult r = runSlotsolve(solveArgs(dataPath("m_noise.lp")), dir);

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("problem is solved [optimal solution found]"), std::string::npos) << r.out;
   EXPECT_NEAR(statValue(r.out, "Primal Bound       :"), 40.0, 1e-9);
   for( const auto& d : valuesAfter(readFile("iter.txt"), "\t duals = ") )
      EXPECT_LT(std::fabs(std::stod(d)), 1e3) << d;
   for( const auto& v : lines(readFile("dual.txt")) )
   {
      ASSERT_TRUE(std::isfinite(std::stod(v))) << v;
      EXPECT_LT(std::fabs(std::stod(v)), 1e3) << v;
   }
}

/*
 * the user's own settings
 */

struct FixedCase
{
   const char* name;
   std::vector<std::string> commands;   // before the problem is read
   std::string settings;                // settings file given with -s, if not empty
};

void PrintTo(const FixedCase& c, std::ostream* os)
{
   *os << c.name;
}

class FixedParameters : public TempDirTest, public ::testing::WithParamInterface<FixedCase> {};

// SCIPcopy carries the fixed flags into the copy, where the relaxator sets its own limits and Ctrl-C handling
TEST_P(FixedParameters, TheRunSolvesAsWithoutTheRelaxator)
{
   const FixedCase& c = GetParam();
   const std::string model = SLOTSOLVE_EXAMPLES "/assignment.lp";
   std::vector<std::string> prefix;
   std::vector<std::string> commands = c.commands;

   if( !c.settings.empty() )
   {
      writeFile("fix.set", c.settings);
      prefix = {"-s", "fix.set"};
   }
   commands.insert(commands.end(), {"read " + model, "optimize", "quit"});
   std::vector<std::string> with = prefix;
   std::vector<std::string> without = prefix;
   std::vector<std::string> args = commandArgs(commands);
   with.insert(with.end(), args.begin(), args.end());
   commands.insert(commands.begin(), "set relaxing lagr freq -1");
   args = commandArgs(commands);
   without.insert(without.end(), args.begin(), args.end());

   RunResult r = runSlotsolve(with, dir);
   RunResult plain = runSlotsolve(without, dir);

   ASSERT_EQ(plain.status, 0) << plain.err;
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(r.err.find("is fixed and cannot be changed"), std::string::npos) << r.err;
   EXPECT_GE(countOf(r.out, "Greatlowerbound"), 10u) << "the relaxator did not run its iterations";
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), statValue(plain.out, "Primal Bound       :"));
}

INSTANTIATE_TEST_SUITE_P(User, FixedParameters, ::testing::Values(
   FixedCase{"MemoryLimit", {"fix limits memory TRUE"}, ""},
   FixedCase{"TimeLimit", {"set limits time 600", "fix limits time TRUE"}, ""},
   FixedCase{"CtrlC", {"fix misc catchctrlc TRUE"}, ""},
   FixedCase{"Restarts", {"set presolving maxrestarts 3", "fix presolving maxrestarts TRUE"}, ""},
   FixedCase{"SettingsFile", {}, "limits/memory = 4000 fix\n"}),
   [](const ::testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

class CopyRestarts : public TempDirTest {};

// with restarts after every node and no limit on their number the copy, a sub-problem solved ten times, could
// restart on and on; it never restarts, while the user's search does as told
TEST_F(CopyRestarts, TheCopyNeverRestarts)
{
   const std::vector<std::string> restarts = {"set presolving emphasis default", "set presolving maxrestarts -1",
      "set limits autorestartnodes 1"};
   std::vector<std::string> commands = restarts;
   commands.insert(commands.end(), {"read " + dataPath("m_restart.lp"), "optimize", "quit"});
   std::vector<std::string> quiet = {"-q"};
   std::vector<std::string> args = commandArgs(commands);
   quiet.insert(quiet.end(), args.begin(), args.end());

   // with the main instance quiet, what SCIP prints comes from the copy
   RunResult copylog = runSlotsolve(quiet, dir);
   ASSERT_EQ(copylog.status, 0) << copylog.err;
   EXPECT_GE(countOf(copylog.out, "hellow"), 1u);
   EXPECT_EQ(countOf(copylog.out, "restarting"), 0u) << copylog.out;

   RunResult r = runSlotsolve(commandArgs(commands), dir);
   commands.insert(commands.begin(), "set relaxing lagr freq -1");
   RunResult plain = runSlotsolve(commandArgs(commands), dir);
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("problem is solved [optimal solution found]"), std::string::npos);
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), statValue(plain.out, "Primal Bound       :"));
   EXPECT_GE(countOf(plain.out, "restarting"), 1u) << "the fixture no longer makes SCIP restart";
}

}  // namespace
