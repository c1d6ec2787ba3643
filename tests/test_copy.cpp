// The relaxator's copy where plain SCIP has no trouble: an unbounded copy, the user's stopping limits, costs in
// the millions and a cancellation of huge multipliers, a program whose variables carry data of their own, and
// the warnings that a user meets. Each case is held against the same run without the relaxator or against a
// value worked out exactly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "relaxprobes.h"
#include "support.h"

using namespace slottest;

namespace {

/** the last solve's report (status, primal and dual bound): the copy's logs print reports of their own
 *  before it */
std::string lastOutcome(const std::string& out)
{
   std::vector<std::string> report;

   for( const auto& line : lines(out) )
      if( line.rfind("SCIP Status", 0) == 0 || line.rfind("Primal Bound       :", 0) == 0
         || line.rfind("Dual Bound         :", 0) == 0 )
         report.push_back(line);
   std::string text;
   for( size_t i = report.size() > 3 ? report.size() - 3 : 0; i < report.size(); ++i )
      text += report[i] + "\n";
   return text;
}

/** arguments that solve a model at the given relaxator frequency, with the settings before it is read */
std::vector<std::string> fileArgs(const std::string& model, int freq, const std::vector<std::string>& settings = {})
{
   std::vector<std::string> commands = {"set relaxing lagr freq " + std::to_string(freq)};

   commands.insert(commands.end(), settings.begin(), settings.end());
   commands.push_back("read " + model);
   commands.push_back("optimize");
   commands.push_back("quit");
   return commandArgs(commands);
}

}  // namespace

/*
 * an unbounded copy
 */

struct UnboundedCase
{
   std::string name;
   std::string fixture;
   std::string status;        // how the whole solve ends
};

void PrintTo(const UnboundedCase& c, std::ostream* os) { *os << c.name; }

class UnboundedCopy : public TempDirTest, public ::testing::WithParamInterface<UnboundedCase> {};

// The copy's best solution holds a variable at infinity: that iteration gives no bound and no step (a step
// would make a multiplier, and then a cost, infinite), and the iterations end there, since every further solve
// would repeat it. The run ends as without the relaxator.
TEST_P(UnboundedCopy, EndsTheIterationsAndTheRunEndsAsWithoutTheRelaxator)
{
   const UnboundedCase& c = GetParam();
   RunResult without = runSlotsolve(fileArgs(dataPath(c.fixture), -1), dir);

   ASSERT_EQ(without.status, 0) << without.err;
   ASSERT_NE(lastOutcome(without.out).find(c.status), std::string::npos) << lastOutcome(without.out);
   for( int freq : {0, 1} )
   {
      RunResult with = runSlotsolve(fileArgs(dataPath(c.fixture), freq), dir);

      ASSERT_EQ(with.status, 0) << "freq " << freq << "\n" << with.err;
      EXPECT_EQ(with.err.find("ERROR"), std::string::npos) << with.err;
      EXPECT_EQ(lastOutcome(with.out), lastOutcome(without.out)) << "freq " << freq;
      EXPECT_EQ(countOf(with.out, "hellow\n"), 1u);
      EXPECT_EQ(lines(readFile("dual.txt")).size(), 1u) << readFile("dual.txt");
      EXPECT_EQ(countOf(readFile("iter.txt"), "\t duals = 0.000000\n"), countOf(readFile("iter.txt"), "\t duals = "))
         << "the multipliers stay";
   }
}

INSTANTIATE_TEST_SUITE_P(Models, UnboundedCopy, ::testing::Values(
   UnboundedCase{"RowsNotDualised", "m_unbounded_free.lp", "problem is solved [optimal solution found]"},
   UnboundedCase{"UnboundedProblem", "m_unbounded.lp", "problem is solved [unbounded]"},
   UnboundedCase{"UnboundedMaximisation", "m_unbounded_max.lp", "problem is solved [unbounded]"}),
   [](const ::testing::TestParamInfo<UnboundedCase>& info) { return info.param.name; });

/*
 * the user's stopping limits
 */

class UserLimits : public LagrInProcess {};

// SCIPcopy brings every parameter along; the copy's limits are those of SCIPcopyLimits, also where the user
// fixed them: what remains of time and memory, every other limit off
TEST_F(UserLimits, DoNotReachTheCopy)
{
   enum class Kind { REAL, LONGINT, INT };
   struct Limit
   {
      const char* name;
      Kind kind;
      double user;
      double copy;
   };
   const std::vector<Limit> limits = {
      {"limits/gap", Kind::REAL, 0.5, 0.0}, {"limits/absgap", Kind::REAL, 3.0, 0.0},
      {"limits/nodes", Kind::LONGINT, 7, -1}, {"limits/totalnodes", Kind::LONGINT, 9, -1},
      {"limits/stallnodes", Kind::LONGINT, 5, -1}, {"limits/solutions", Kind::INT, 2, -1},
      {"limits/bestsol", Kind::INT, 1, -1}, {"limits/restarts", Kind::INT, 0, -1}};
   auto set = [](Scip* s, const Limit& l) {
      switch( l.kind )
      {
      case Kind::REAL:
         return SCIPsetRealParam(s, l.name, l.user);
      case Kind::LONGINT:
         return SCIPsetLongintParam(s, l.name, (SCIP_Longint)l.user);
      default:
         return SCIPsetIntParam(s, l.name, (int)l.user);
      }
   };
   auto get = [](Scip* s, const Limit& l) {
      SCIP_Real real = NAN;
      SCIP_Longint longint = 0;
      int integer = 0;

      switch( l.kind )
      {
      case Kind::REAL:
         EXPECT_EQ(SCIPgetRealParam(s, l.name, &real), SCIP_OKAY);
         return real;
      case Kind::LONGINT:
         EXPECT_EQ(SCIPgetLongintParam(s, l.name, &longint), SCIP_OKAY);
         return (double)longint;
      default:
         EXPECT_EQ(SCIPgetIntParam(s, l.name, &integer), SCIP_OKAY);
         return (double)integer;
      }
   };
   std::vector<std::vector<double>> seen;

   for( size_t i = 0; i < limits.size(); ++i )
   {
      ASSERT_EQ(set(scip, limits[i]), SCIP_OKAY) << limits[i].name;
      // every other one fixed as well
      if( i % 2 == 0 )
      {
         ASSERT_EQ(SCIPfixParam(scip, limits[i].name), SCIP_OKAY);
      }
   }
   hook.atStart = [&](Scip* copy, int) {
      std::vector<double> values;

      for( const Limit& l : limits )
         values.push_back(get(copy, l));
      seen.push_back(values);
   };
   solve(dataPath("m_example.lp"));

   ASSERT_FALSE(seen.empty());
   for( const auto& values : seen )
      for( size_t i = 0; i < limits.size(); ++i )
         EXPECT_EQ(values[i], limits[i].copy) << limits[i].name;
}

class UserLimitsFromTheShell : public TempDirTest {};

// A generalized-assignment model whose copies find many solutions: the user's gap and solution limits once
// stopped them, and the trace printed values above the optimum. Set or fixed, they leave dual.txt as it is.
TEST_F(UserLimitsFromTheShell, LeaveTheLagrangianValuesAsWithoutThem)
{
   const std::string gen = std::string("python3 ") + SLOTSOLVE_SOURCE_DIR
      + "/bench/gen_models.py gap --vars 1000 --seed 3 -o gap.lp";
   ASSERT_EQ(system(gen.c_str()), 0);

   RunResult plain = runSlotsolve(fileArgs("gap.lp", 0), dir);
   ASSERT_EQ(plain.status, 0) << plain.err;
   const std::string values = readFile("dual.txt");
   ASSERT_EQ(lines(values).size(), 10u) << values;

   for( const std::vector<std::string>& settings : std::vector<std::vector<std::string>>{
           {"set limits gap 0.5"}, {"set limits solutions 2"}, {"set limits bestsol 1"},
           {"set limits gap 0.5", "fix limits gap TRUE", "set limits solutions 2", "fix limits solutions TRUE"}} )
   {
      RunResult r = runSlotsolve(fileArgs("gap.lp", 0, settings), dir);

      ASSERT_EQ(r.status, 0) << settings[0] << "\n" << r.err;
      EXPECT_EQ(readFile("dual.txt"), values) << settings[0];
   }
}

/*
 * large costs and rounding
 */

namespace {

/** rows of three binaries, each "x + y + z = 1", with negative costs: the copy takes every variable, each slot
 *  row is covered three times and the multipliers never leave 0, so every iteration's value is the sum of the
 *  costs */
std::string tripleRows(const std::vector<double>& costs)
{
   std::ostringstream lp;
   char buf[64];

   lp << "Minimize\n obj:";
   for( size_t j = 0; j < costs.size(); ++j )
   {
      snprintf(buf, sizeof(buf), " %+.17g x%zu", costs[j], j);
      lp << buf;
   }
   lp << "\nSubject To\n";
   for( size_t i = 0; i < costs.size() / 3; ++i )
      lp << " s" << i << ": x" << 3 * i << " + x" << 3 * i + 1 << " + x" << 3 * i + 2 << " = 1\n";
   lp << "Binary\n";
   for( size_t j = 0; j < costs.size(); ++j )
      lp << " x" << j;
   lp << "\nEnd\n";
   return lp.str();
}

/** the model with two continuous variables more, p and q in [0,1000] at cost -1, and the row p + q <= 1:
 *  propagation leaves both at most 1, so SCIP's own bound of the root, the pseudo-objective value, counts -2
 *  where the copy's optimum counts -1 */
std::string withSlack(const std::string& lp)
{
   std::string text = lp;

   text.insert(text.find("\nSubject To\n"), " - p - q");
   text.insert(text.find("Binary\n"), " w: p + q <= 1\nBounds\n 0 <= p <= 1000\n 0 <= q <= 1000\n");
   return text;
}

/** a double of magnitude below 2^15 as an exact multiple of 2^-39 */
__int128 scaled(double value)
{
   return (__int128)std::ldexp(value, 39);
}

class LargeCosts : public LagrInProcess {};

}  // namespace

// five-digit costs: the error bound of the value is about 1e-6, far below the value's own size, so the bound is
// handed over
TEST_F(LargeCosts, HandTheirBoundToSCIP)
{
   std::mt19937 rng(1);
   std::vector<double> costs;
   double exact = 0.0;

   for( int j = 0; j < 900; ++j )
   {
      costs.push_back(-std::uniform_int_distribution<int>(10000, 20000)(rng));
      exact += costs.back();
   }
   writeFile("large.lp", withSlack(tripleRows(costs)));
   SCIPsetMessagehdlrQuiet(scip, FALSE);
   std::string err = captureStderr([&] { solve("large.lp"); });

   EXPECT_EQ(err.find("rounding"), std::string::npos) << err;
   ASSERT_EQ(lagrValues().size(), 10u);
   // integral costs sum exactly: only the error bound lies between the value and the bound
   expectBoundNear(root.bound, exact - 1.0, "root bound");
}

// Costs with all their digits: summed in double, the value lies above the exact sum of the costs. The bound
// handed to SCIP must not: the error bound is taken off, and no upward tolerance is granted.
TEST_F(LargeCosts, TheBoundLiesAtOrBelowTheExactValue)
{
   // seed 6 gives costs whose sum in double, ours in the order of the variables as well as SCIP's for the
   // copy's proven bound, lies above the exact sum
   std::mt19937 rng(6);
   std::vector<double> costs;
   __int128 exact = 0;
   double naive = 0.0;

   for( int j = 0; j < 900; ++j )
   {
      costs.push_back(-std::uniform_real_distribution<double>(10000.0, 20000.0)(rng));
      exact += scaled(costs.back());
      naive += costs.back();
   }
   // the slack lowers SCIP's own bound of the root below the relaxator's, which alone the probe then sees
   exact += scaled(-1.0);
   naive += -1.0;
   writeFile("large.lp", withSlack(tripleRows(costs)));
   solve("large.lp");

   ASSERT_EQ(ends.size(), 10u);
   ASSERT_EQ(ends.back(), SCIP_STATUS_OPTIMAL);
   ASSERT_GT(scaled(naive), exact) << "the value as summed lies above the exact value";
   ASSERT_FALSE(std::isnan(root.bound));
   ASSERT_GT(root.bound, std::ldexp((double)exact, -39) - 1e-3) << "the relaxator's bound, not SCIP's own";
   EXPECT_LE(scaled(root.bound), exact) << "root bound " << root.bound;
}

// The first copy leaves s uncovered at cost -1e12, so its multiplier becomes about that and every later value
// is the difference of sums of that size: SCIP's relative tolerance takes z = 1 for as good as x = 1, and the
// value lies far above the Lagrangian function. Its error bound is large against it, so it is not handed over;
// one warning for the call.
TEST_F(LargeCosts, AValueWhoseErrorIsLargeAgainstItIsNoBound)
{
   SCIPsetMessagehdlrQuiet(scip, FALSE);
   std::string err = captureStderr([&] { solve(dataPath("m_cancel.lp")); });
   std::vector<double> values = lagrValues();

   ASSERT_EQ(values.size(), 10u);
   EXPECT_LT(values[0], -1e11);
   for( size_t i = 1; i < values.size(); ++i )
      EXPECT_GT(values[i], -1e3) << "iteration " << i + 1;
   EXPECT_EQ(countOf(err, "through rounding: it is no bound for SCIP"), 1u) << err;
   EXPECT_LT(root.bound, -1e11) << "the first value stands, none of the later ones";
}

/*
 * a program whose variables carry data of their own
 */

namespace {

/** what a program of the user's hangs on its variables, as SCIP's Binpacking example does */
struct UserData
{
   int magic;
   int id;
};

constexpr int kUserMagic = 0x5107;

struct UserDataLog
{
   int origfreed = 0;
   int transfreed = 0;
   int intact = 0;               // of the freed transformed data, how many were the program's own
};

UserDataLog gUserLog;

SCIP_DECL_VARDELORIG(userDelorig)
{
   (void)scip;
   (void)var;
   delete reinterpret_cast<UserData*>(*vardata);
   *vardata = nullptr;
   ++gUserLog.origfreed;
   return SCIP_OKAY;
}

SCIP_DECL_VARTRANS(userTrans)
{
   (void)scip;
   (void)sourcevar;
   (void)targetvar;
   *targetdata = reinterpret_cast<SCIP_VARDATA*>(new UserData(*reinterpret_cast<UserData*>(sourcedata)));
   return SCIP_OKAY;
}

SCIP_DECL_VARDELTRANS(userDeltrans)
{
   UserData* data = reinterpret_cast<UserData*>(*vardata);

   (void)scip;
   (void)var;
   if( data != nullptr && data->magic == kUserMagic && data->id == SCIPvarGetIndex(var) % 1000 )
      ++gUserLog.intact;
   delete data;
   *vardata = nullptr;
   ++gUserLog.transfreed;
   return SCIP_OKAY;
}

struct BuiltOutcome
{
   double rootbound = NAN;
   SCIP_STATUS status = SCIP_STATUS_UNKNOWN;
   std::string dual, iter, probdata;
};

/** three binaries a, b, c at costs 3, 2, 4, the slot row a + b + c >= 1 and the row a + b <= 1, built as a
 *  program does, its variables with or without data of their own */
BuiltOutcome solveBuiltModel(bool userdata)
{
   BuiltOutcome o;
   RootBoundProbe probe;
   Scip* scip = nullptr;
   std::vector<SCIP_Var*> vars;
   const double costs[] = {3, 2, 4};

   EXPECT_EQ(SCIPcreate(&scip), SCIP_OKAY);
   EXPECT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
   EXPECT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
   includeRootBoundProbe(scip, &probe);
   EXPECT_EQ(SCIPsetIntParam(scip, "presolving/maxrestarts", 0), SCIP_OKAY);
   EXPECT_EQ(SCIPsetIntParam(scip, "presolving/maxrounds", 0), SCIP_OKAY);
   plainSearch(scip);
   SCIPsetMessagehdlrQuiet(scip, TRUE);
   EXPECT_EQ(SCIPcreateProbBasic(scip, "userdata"), SCIP_OKAY);
   for( int j = 0; j < 3; ++j )
   {
      SCIP_Var* var = nullptr;
      std::string name(1, (char)('a' + j));
      SCIP_VARDATA* data = nullptr;

      if( userdata )
         data = reinterpret_cast<SCIP_VARDATA*>(new UserData{kUserMagic, 0});
      EXPECT_EQ(SCIPcreateVar(scip, &var, name.c_str(), 0.0, 1.0, costs[j], SCIP_VARTYPE_BINARY, TRUE, FALSE,
            userdata ? userDelorig : nullptr, userdata ? userTrans : nullptr, userdata ? userDeltrans : nullptr,
            nullptr, data), SCIP_OKAY);
      EXPECT_EQ(SCIPaddVar(scip, var), SCIP_OKAY);
      vars.push_back(var);
   }
   auto addRow = [&](const char* name, int n, double lhs, double rhs) {
      SCIP_Cons* cons = nullptr;
      std::vector<double> ones((size_t)n, 1.0);
      EXPECT_EQ(SCIPcreateConsBasicLinear(scip, &cons, name, n, vars.data(), ones.data(), lhs, rhs), SCIP_OKAY);
      EXPECT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
      EXPECT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   };
   addRow("slot", 3, 1.0, SCIPinfinity(scip));
   addRow("pair", 2, -SCIPinfinity(scip), 1.0);
   // the transformed data records the index of its variable, which the program checks when it frees it
   if( userdata )
   {
      EXPECT_EQ(SCIPtransformProb(scip), SCIP_OKAY);
      for( int j = 0; j < SCIPgetNVars(scip); ++j )
         reinterpret_cast<UserData*>(SCIPvarGetData(SCIPgetVars(scip)[j]))->id = SCIPvarGetIndex(SCIPgetVars(scip)[j])
            % 1000;
   }
   captureStdout([&] { EXPECT_EQ(SCIPsolve(scip), SCIP_OKAY); });
   o.status = SCIPgetStatus(scip);
   o.rootbound = probe.bound;
   for( SCIP_Var*& var : vars )
      EXPECT_EQ(SCIPreleaseVar(scip, &var), SCIP_OKAY);
   EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
   o.dual = readFile("dual.txt");
   o.iter = readFile("iter.txt");
   o.probdata = readFile("probdata.txt");
   return o;
}

class UserVariableData : public TempDirTest {};

}  // namespace

// the relaxator's records never replace the program's data: the program frees its own data, every piece intact,
// and gets the bound and trace files of a program without variable data
TEST_F(UserVariableData, StaysTheProgramsOwn)
{
   BuiltOutcome plain = solveBuiltModel(false);
   gUserLog = UserDataLog();
   BuiltOutcome own = solveBuiltModel(true);

   EXPECT_EQ(gUserLog.transfreed, 3);
   EXPECT_EQ(gUserLog.intact, 3) << "the program's delete callback got data not its own";
   EXPECT_EQ(gUserLog.origfreed, 3);
   ASSERT_EQ(plain.status, SCIP_STATUS_OPTIMAL);
   EXPECT_EQ(own.status, plain.status);
   ASSERT_FALSE(std::isnan(plain.rootbound));
   EXPECT_EQ(own.rootbound, plain.rootbound);
   EXPECT_EQ(lines(plain.dual).size(), 10u);
   EXPECT_EQ(own.dual, plain.dual);
   EXPECT_EQ(own.iter, plain.iter);
   EXPECT_EQ(own.probdata, plain.probdata);
}

/*
 * the warnings a user meets
 */

class Warnings : public TempDirTest {};

// a first run of the examples warns of nothing; SCIP's own conflict rows over negated variables are told only
// at full verbosity
TEST_F(Warnings, NoneOnTheExamples)
{
   for( const char* example : {"assignment.lp", "timetabling.lp", "setpartition.lp"} )
   {
      RunResult r = runSlotsolve({"-f", std::string(SLOTSOLVE_EXAMPLES) + "/" + example}, dir);

      ASSERT_EQ(r.status, 0) << example << "\n" << r.err;
      EXPECT_EQ(countOf(r.out + r.err, "WARNING"), 0u) << example << "\n" << r.err;
      EXPECT_EQ(countOf(r.out, "conflict rows"), 0u) << example;
   }
   RunResult full = runSlotsolve(commandArgs({"set display verblevel 5",
      "read " + std::string(SLOTSOLVE_EXAMPLES) + "/assignment.lp", "optimize", "quit"}), dir);
   ASSERT_EQ(full.status, 0) << full.err;
   EXPECT_EQ(countOf(full.out, "1 conflict rows that SCIP added have left-hand side 1 but are not dualised"), 1u);
}

// no slot-row warning where every slot row is dualised, however many calls
TEST_F(Warnings, NoSlotRowWarningOnSoundModels)
{
   for( const char* fixture : {"m_example.lp", "m_example_max.lp", "m_above90.lp", "m_squeezed.lp", "m_offset.lp"} )
      for( int freq : {0, 1} )
      {
         RunResult r = runSlotsolve(fileArgs(dataPath(fixture), freq), dir);

         ASSERT_EQ(r.status, 0) << fixture << "\n" << r.err;
         EXPECT_EQ(countOf(r.out + r.err, "slot rows"), 0u) << fixture << " freq " << freq << "\n" << r.err;
      }
}

/*
 * a step that would make a cost infinite
 */

class InfiniteStep : public LagrInProcess {};

// The first copy takes z at cost -6e19 and leaves the slot row uncovered; the step would raise its multiplier
// to about 6e19, and x, listed four times in the row, would cost about -2.4e20: beyond SCIP's infinity, which
// SCIP refuses as a cost. The step is not taken, and the run ends as without the relaxator.
TEST_F(InfiniteStep, IsNotTaken)
{
   SCIP_Var* x = nullptr;
   SCIP_Var* z = nullptr;
   SCIP_Cons* cons = nullptr;

   ASSERT_EQ(SCIPsetIntParam(scip, "propagating/maxroundsroot", 0), SCIP_OKAY);
   // SCIP 10.0.2's symmetry detection writes beyond its buffer on a logic-or row that repeats a variable
   ASSERT_EQ(SCIPsetIntParam(scip, "misc/usesymmetry", 0), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateProbBasic(scip, "infinitestep"), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateVarBasic(scip, &x, "x", 0.0, 1.0, 1.0, SCIP_VARTYPE_BINARY), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateVarBasic(scip, &z, "z", 0.0, 1.0, -6e19, SCIP_VARTYPE_BINARY), SCIP_OKAY);
   ASSERT_EQ(SCIPaddVar(scip, x), SCIP_OKAY);
   ASSERT_EQ(SCIPaddVar(scip, z), SCIP_OKAY);
   // a logic-or row keeps its repeated variable until presolving
   std::vector<SCIP_Var*> row = {x, x, x, x};
   ASSERT_EQ(SCIPcreateConsBasicLogicor(scip, &cons, "r", (int)row.size(), row.data()), SCIP_OKAY);
   ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
   ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   SCIP_RETCODE retcode = SCIP_ERROR;
   captureStdout([&] { retcode = SCIPsolve(scip); });

   ASSERT_EQ(retcode, SCIP_OKAY);
   EXPECT_EQ(SCIPgetStatus(scip), SCIP_STATUS_OPTIMAL);
   EXPECT_EQ(lagrValues().size(), 10u) << readFile("dual.txt");
   const std::string iter = readFile("iter.txt");
   EXPECT_EQ(countOf(iter, "\t duals = 0.000000\n"), 10u) << "the multiplier stays";
   EXPECT_EQ(countOf(iter, "\t duals = "), 10u);
   ASSERT_EQ(SCIPreleaseVar(scip, &x), SCIP_OKAY);
   ASSERT_EQ(SCIPreleaseVar(scip, &z), SCIP_OKAY);
}
