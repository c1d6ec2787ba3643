#include <regex>
#include <string>
#include <vector>

#include "modhelpers.h"
#include "slotmodel.h"
#include "support.h"

using namespace slottest;

namespace {

/* transformed problem of twocovers.lp: variables t_a t_b t_c t_d (indices 0..3); slot rows s0 [a b],
 * s1 [a c], s2 [b d] with end offsets 2, 4, 6; records a {0,1}, b {0,2}, c {1}, d {2} */
class Repair : public ScipTest
{
protected:
   /** the builder's slot lists and start rows are copied and its buffers given back at once: SCIP wants its
    *  buffers free whenever a solve processes a node */
   void SetUp() override
   {
      SCIP_ProbData* probdata = nullptr;
      SCIP_Var** slotvarbuf = nullptr;
      int* slotconsids = nullptr;
      int* startconsids = nullptr;

      ScipTest::SetUp();
      readLpTransformed(readFile(dataPath("twocovers.lp")));
      ASSERT_EQ(SCIPcreateprobdata(scip, &probdata, &slotvarbuf, &slotconsids, &startconsids, nullptr), SCIP_OKAY);
      int nslot = SCIPgetNSlotConss(probdata);
      listincreasing.assign(SCIPlistincreasing(probdata), SCIPlistincreasing(probdata) + nslot);
      listnconsvars.assign(SCIPlistnconsvars(probdata), SCIPlistnconsvars(probdata) + nslot);
      listconsvarids.assign(SCIPlistconsvarids(probdata), SCIPlistconsvarids(probdata) + SCIPgetallnconsvars(probdata));
      startrows.assign(startconsids, startconsids + (SCIPgetNConss(scip) - nslot));
      SCIPfreeprobdata(scip, &probdata, &slotvarbuf, &slotconsids, &startconsids);
      ASSERT_EQ(nslot, 3);
      /* room for the variables of any row */
      consvars.assign((size_t)SCIPgetNVars(scip), nullptr);
      records.attachAll(scip);
   }

   void TearDown() override
   {
      // Records and solution belong to the live scip, so they are given back before the base
      // teardown. Most tests end without a solution, and sol is then still null.
      records.detach();
      if( sol != nullptr )
      {
         EXPECT_EQ(SCIPfreeSol(scip, &sol), SCIP_OKAY);
      }
      ScipTest::TearDown();
   }

   /** runs the heuristic with the trace going to a file; gives back the trace, the code stays in rc */
   std::string run(std::vector<int> rows, int nslotconss, double best, bool expectOkay = true)
   {
      int* st = status.data();
      SCIP_Var** consvarbuf = consvars.data();
      SCIP_VarData* vardata = nullptr;
      FILE* file = fopen("repair.txt", "w");

      EXPECT_NE(file, nullptr);
      bestupperbound = best;
      rows.resize(8, -1);
      rc = SCIPgetFeasUpperbound(scip, &vardata, &consvarbuf, &st, nslotconss, listincreasing.data(),
         listnconsvars.data(), listconsvarids.data(), rows.data(), &file, weight.data(), &bestupperbound, &sol);
      if( expectOkay )
      {
         EXPECT_EQ(rc, SCIP_OKAY);
      }
      EXPECT_EQ(st, status.data());
      fclose(file);
      return readFile("repair.txt");
   }

   /** what SCIPprintSol writes for the 0/1 solution of the given values */
   std::string printout(const std::vector<int>& values)
   {
      // A solution made just for printing, which gives the expected text in SCIP's own format. It
      // is freed here and not offered to SCIP, so the primal bound does not change.
      SCIP_Sol* own;
      std::string text;

      EXPECT_EQ(SCIPcreateSol(scip, &own, nullptr), SCIP_OKAY);
      for( size_t j = 0; j < values.size(); ++j )
         EXPECT_EQ(SCIPsetSolVal(scip, own, SCIPgetVars(scip)[j], values[j]), SCIP_OKAY);
      text = printedSol(scip, own);
      EXPECT_EQ(SCIPfreeSol(scip, &own), SCIP_OKAY);
      return text;
   }

   /** stores the feasible solution a = d = 1 of cost 7 */
   void storeSeven()
   {
      SCIP_Sol* own;
      SCIP_Bool stored;

      ASSERT_EQ(SCIPcreateSol(scip, &own, nullptr), SCIP_OKAY);
      ASSERT_EQ(SCIPsetSolVal(scip, own, SCIPgetVars(scip)[0], 1.0), SCIP_OKAY);
      ASSERT_EQ(SCIPsetSolVal(scip, own, SCIPgetVars(scip)[3], 1.0), SCIP_OKAY);
      // Bounds, integrality and rows are checked, so a stored solution is truly feasible. SCIP
      // keeps a copy, and own still has to be freed afterwards.
      ASSERT_EQ(SCIPtrySol(scip, own, FALSE, TRUE, TRUE, TRUE, TRUE, &stored), SCIP_OKAY);
      ASSERT_TRUE(stored);
      ASSERT_EQ(SCIPfreeSol(scip, &own), SCIP_OKAY);
   }

   std::vector<int> listincreasing;
   std::vector<int> listnconsvars;
   std::vector<int> listconsvarids;
   std::vector<int> startrows;
   std::vector<SCIP_Var*> consvars;
   SlotRecords records;
   // One entry per variable: 1 is kept, 0 is out, 2 and -1 are still open. An entry left open by
   // the walk becomes 1 in the final pass. Tests must give it four entries before run.
   std::vector<int> status;
   std::vector<double> weight = {3, 5, 2, 4};
   double bestupperbound = 0.0;
   SCIP_Sol* sol = nullptr;
   SCIP_Retcode rc = SCIP_OKAY;
};

const std::string separator = "================================\n";
// SCIP's infinity 1e20 as printed with six decimals, the primal bound as long as no solution is
// stored.
const std::string noBound = "100000000000000000000.000000";

}  // namespace

// In s0, a beats b with 3 against 5 and b goes to 0; then a loses to c, its neighbour in s1, with
// 3 against 2 and goes to 0 too. In s1 nothing stands against c, which is kept. The third visit is
// the start row r0, so d gets its 1 from the final pass.
TEST_F(Repair, ProposedVariablesMeetInTheirSlotRowsAndTheLighterStays)
{
   status = {2, 2, 2, 2};

   std::string trace = run({0, 1, 3}, 3, 50.0);

   EXPECT_EQ(status, (std::vector<int>{0, 0, 1, 1}));
   EXPECT_EQ(sol, nullptr) << "c = d = 1 violates s0; SCIP does not store it";
   EXPECT_EQ(bestupperbound, 50.0);
   EXPECT_EQ(trace, separator +
      "\n s0, 0\n"
      "t_a\tvarbufindex 0\tnvarincons = 2\t"
      "(sid=0, order=2, nconsvars=2,6) \tvar = t_b\tof weight = 5.000000\t\n"
      "(sid=1, order=4, nconsvars=2,-1) \tvar = t_c\tof weight = 3.000000\t\n"
      "t_b\tvarbufindex 1\t(t_b,1,0)\n"
      "\n"
      "\n s1, 1\n"
      "t_a\tvarbufindex 0\t(t_a,0,0)\n"
      "t_c\tvarbufindex 2\tnvarincons = 1\tnextvarindex 0 \t(t_c,2,1)\n"
      "\n"
      "\n r0, 3\n"
      " (t_a 0 weight 3.000000) \n  (t_b 0 weight 5.000000) \n  (t_c 1 weight 2.000000) \n "
      " (t_d 1 weight 4.000000) \n "
      "compare: previous 50.000000, current " + noBound + "not better upperbound"
      + printout({0, 0, 1, 1}) + "didn't work");
}

TEST_F(Repair, AStoredSolutionSetsTheObjectiveLimitToTheBestBound)
{
   // a is already kept, so its open neighbour c is turned to 0 in s0. In s2, b is out and d is
   // kept. The result a = d = 1 satisfies the three slot rows at cost 3 + 4 = 7.
   status = {1, 0, -1, 2};

   std::string trace = run({0, 1, 2}, 3, 50.0);

   EXPECT_EQ(status, (std::vector<int>{1, 0, 0, 1}));
   ASSERT_NE(sol, nullptr);
   EXPECT_EQ(SCIPgetNSols(scip), 1);
   // The comparison read the primal bound before this solution was stored: it saw 1e20 and left
   // the 50 in place.
   EXPECT_EQ(SCIPgetObjlimit(scip), 50.0) << "the bound after the comparison, not the solution's value";
   EXPECT_EQ(trace, separator +
      "\n s0, 0\n"
      "t_a\tvarbufindex 0\tnvarincons = 2\t"
      "(sid=0, order=2, nconsvars=2,6) \tvar = t_b\t\n"
      "(sid=1, order=4, nconsvars=2,-1) \tvar = t_c\tturned to 0\n"
      "nextvarindex 1 \t(t_a,0,1)\n"
      "t_b\tvarbufindex 1\t(t_b,1,0)\n"
      "\n"
      "\n s1, 1\n"
      "t_a\tvarbufindex 0\tnvarincons = 2\t"
      "(sid=0, order=2, nconsvars=2,6) \tvar = t_b\t\n"
      "(sid=1, order=4, nconsvars=2,-1) \tvar = t_c\t\n"
      "nextvarindex 2 \t(t_a,0,1)\n"
      "t_c\tvarbufindex 2\t(t_c,2,0)\n"
      "\n"
      "\n s2, 2\n"
      "t_b\tvarbufindex 1\t(t_b,1,0)\n"
      "t_d\tvarbufindex 3\tnvarincons = 1\tnextvarindex 1 \t(t_d,3,1)\n"
      "\n"
      " (t_a 1 weight 3.000000) \n  (t_b 0 weight 5.000000) \n  (t_c 0 weight 2.000000) \n "
      " (t_d 1 weight 4.000000) \n "
      "compare: previous 50.000000, current " + noBound + "not better upperbound"
      + printedSol(scip, sol) + "this heuristic found a solutions \n");
   EXPECT_EQ(printedSol(scip, sol), printout({1, 0, 0, 1}));
}

TEST_F(Repair, AGreaterBestBoundIsLoweredToSCIPsPrimalBoundEvenWhenTheSolutionFails)
{
   // Gives SCIP a primal bound of 7 before the run. The first run lowers 100 to 7; in the second,
   // 7 against 7 is no improvement and the value stays.
   storeSeven();
   status = {2, 2, 2, 2};

   std::string trace = run({0, 1, 3}, 3, 100.0);

   EXPECT_EQ(bestupperbound, 7.0);
   EXPECT_EQ(sol, nullptr);
   EXPECT_NE(trace.find("compare: previous 100.000000, current 7.000000objval  in original value will be: 7.000000"
                "objective value:"), std::string::npos) << trace;

   status = {2, 2, 2, 2};
   trace = run({0, 1, 3}, 3, 7.0);
   EXPECT_EQ(bestupperbound, 7.0);
   EXPECT_NE(trace.find("compare: previous 7.000000, current 7.000000not better upperbound"), std::string::npos);
}

TEST_F(Repair, WithoutRowsToVisitOnlyTheFinalPassChangesTheStatus)
{
   // Contains each status value once: -1 and 2 become 1, while 0 and 1 stay as they are.
   status = {-1, 2, 0, 1};

   std::string trace = run({}, 6, 50.0);

   EXPECT_EQ(status, (std::vector<int>{1, 1, 0, 1}));
   EXPECT_EQ(trace, separator +
      " (t_a 1 weight 3.000000) \n  (t_b 1 weight 5.000000) \n  (t_c 0 weight 2.000000) \n "
      " (t_d 1 weight 4.000000) \n "
      "compare: previous 50.000000, current " + noBound + "not better upperbound"
      + printout({1, 1, 0, 1}) + "didn't work");
}

TEST_F(Repair, TheStartRowsArePassedOverAfterTheirNameLine)
{
   status = {2, 2, 2, 2};
   std::string trace = run(startrows, 3, 50.0);

   EXPECT_EQ(status, (std::vector<int>{1, 1, 1, 1}));
   EXPECT_EQ(trace.substr(0, trace.find(" (t_a")), separator + "\n r0, 3\n\n r1, 4\n\n r2, 5\n");
}

TEST_F(Repair, ATieKeepsTheVariableUnderExamination)
{
   // a and b now weigh the same. a is examined first in s0 and stays, so b is the one that goes to
   // 0; c is out from the start and cannot compete with a.
   weight = {3, 3, 2, 4};
   status = {2, 2, 0, 2};

   std::string trace = run({0, 3, 4}, 3, 50.0);

   EXPECT_NE(trace.find("t_a\tvarbufindex 0\tnvarincons = 2\t(sid=0, order=2, nconsvars=2,6) \t"
                "var = t_b\tof weight = 3.000000\t\n(sid=1, order=4, nconsvars=2,-1) \tvar = t_c\t\n"
                "nextvarindex 1 \t(t_a,0,1)\n"), std::string::npos) << trace;
   EXPECT_EQ(status[0], 1);
   EXPECT_EQ(status[1], 0);
}

// Both proposed, equal weights: a stays and b drops. Had the tie gone to b, a would drop and stop its scan of
// s0, no later slot row would bring it back (c is proposed too and heavier), and b would be examined in turn.
TEST_F(Repair, ATieBetweenProposedVariablesKeepsTheOneUnderExamination)
{
   weight = {3, 3, 5, 4};
   status = {2, 2, 2, 2};

   std::string trace = run({0}, 3, 50.0);

   EXPECT_EQ(status, (std::vector<int>{1, 0, 0, 1}));
   ASSERT_NE(sol, nullptr) << "a = d = 1 meets every slot row";
   EXPECT_EQ(trace, separator +
      "\n s0, 0\n"
      "t_a\tvarbufindex 0\tnvarincons = 2\t"
      "(sid=0, order=2, nconsvars=2,6) \tvar = t_b\tof weight = 3.000000\t\n"
      "(sid=1, order=4, nconsvars=2,-1) \tvar = t_c\tof weight = 5.000000\t\n"
      "nextvarindex 1 \t(t_a,0,2)\n"
      "t_b\tvarbufindex 1\t(t_b,1,0)\n"
      "\n"
      " (t_a 1 weight 3.000000) \n  (t_b 0 weight 3.000000) \n  (t_c 0 weight 5.000000) \n "
      " (t_d 1 weight 4.000000) \n "
      "compare: previous 50.000000, current " + noBound + "not better upperbound"
      + printedSol(scip, sol) + "this heuristic found a solutions \n");
}

TEST_F(Repair, ALighterNeighbourYieldsToAKeptOneInALaterSlotRow)
{
   /* b is lighter than a: a drops to 0 and the scan of s0 stops; in s1, c (kept) brings a back, and the
    * exclusion then sets b to 0 */
   weight = {3, 1, 2, 4};
   status = {2, 2, 1, 2};

   std::string trace = run({0, 3, 4}, 3, 50.0);

   // The weight in the trace is that of the heavier of the pair: here 3 for a against 1 for b, in
   // the first test 5 for b against 3 for a.
   EXPECT_NE(trace.find("t_a\tvarbufindex 0\tnvarincons = 2\t(sid=0, order=2, nconsvars=2,6) \t"
                "var = t_b\tof weight = 3.000000\t\n(sid=1, order=4, nconsvars=2,-1) \tvar = t_c\t\n"
                "nextvarindex 1 \t(t_a,0,1)\n"), std::string::npos) << trace;
   EXPECT_EQ(status, (std::vector<int>{1, 0, 1, 1}));
}

TEST_F(Repair, ASlotRowWithoutVariablesWritesItsLinesOnly)
{
   SCIP_Cons* empty;

   // Going back to the original problem lets the empty row be added behind the six rows present,
   // so it has position 6 after the new transformation.
   ASSERT_EQ(SCIPfreeTransform(scip), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateConsBasicLinear(scip, &empty, "empty", 0, nullptr, nullptr, 1.0, 1.0), SCIP_OKAY);
   ASSERT_EQ(SCIPaddCons(scip, empty), SCIP_OKAY);
   ASSERT_EQ(SCIPreleaseCons(scip, &empty), SCIP_OKAY);
   ASSERT_EQ(SCIPtransformProb(scip), SCIP_OKAY);
   // The second transformation makes new variables, which need slot records again; the ones
   // attached in SetUp belonged to the variables just freed.
   SlotRecords fresh;
   fresh.attachAll(scip);
   status = {0, 0, 0, 0};

   std::string trace = run({6}, 6, 50.0);

   // The blank line after the name shows that the row was taken as a slot row: start rows do not
   // get one.
   EXPECT_EQ(trace.substr(0, trace.find(" (t_a")), separator + "\n empty, 6\n\n");
}

TEST_F(Repair, InTheSolvedStageTheSolutionCannotBeCreatedAndTheCodeIsReported)
{
   ASSERT_EQ(SCIPsolve(scip), SCIP_OKAY);
   /* the solve has removed the redundant start rows: s0 s1 s2 are left; visit s1 */
   ASSERT_EQ(SCIPgetNConss(scip), 3);
   status = {0, 2, 2, 2};
   std::string trace;

   // trace is set inside the capture, so the report on standard error and the trace file come from
   // the same call.
   std::string err = captureStderr([&] { trace = run({1}, 2, 50.0, false); });

   /* which code depends on SCIP's build (stage checks or not): SCIP's, whatever it is, comes back reported */
   EXPECT_NE(rc, SCIP_OKAY);
   EXPECT_TRUE(std::regex_search(err, std::regex("\\[slotmodel:\\d+\\] ERROR: Error <" + std::to_string((int)rc)
                  + "> in function call\n"))) << err;
   EXPECT_EQ(sol, nullptr);
   /* the walk has run and changed the status; nothing after it was written */
   EXPECT_EQ(trace, separator + "\n s1, 1\n"
      "t_a\tvarbufindex 0\t(t_a,0,0)\n"
      "t_c\tvarbufindex 2\tnvarincons = 1\tnextvarindex 0 \t(t_c,2,1)\n\n");
   // b and d are still 2, so the final pass was not reached; c was settled in s1, where a is out.
   EXPECT_EQ(status, (std::vector<int>{0, 2, 1, 2}));
}

namespace {

/* SCIP's getters (primal bound, variables, rows) give a value, not a code, and outside their stages
 * go on with garbage: the routine has to refuse such a stage before it reads anything */
struct EarlyStageCase
{
   const char* name;
   bool problem;            // a two-variable problem built, still in SCIP's problem stage
   // Expected both before and after the call, so a refusal must also leave the stage alone.
   SCIP_Stage stage;
};

// Does not derive from Repair, whose SetUp already transforms the problem and so passes the stages
// tested here.
class RepairTooEarly : public ScipTest, public ::testing::WithParamInterface<EarlyStageCase>
{
protected:
   void TearDown() override
   {
      records.detach();
      // The test's own references, given back while scip is alive; in the case without a problem
      // the list is empty.
      for( SCIP_Var*& var : vars )
         EXPECT_EQ(SCIPreleaseVar(scip, &var), SCIP_OKAY);
      ScipTest::TearDown();
   }

   /** x + y = 1 over binaries x, y, each with its slot record */
   void buildTwoVariables()
   {
      SCIP_Cons* row;

      ASSERT_EQ(SCIPcreateProbBasic(scip, "two"), SCIP_OKAY);
      for( const char* name : {"x", "y"} )
      {
         SCIP_Var* var;
         ASSERT_EQ(SCIPcreateVarBasic(scip, &var, name, 0.0, 1.0, 1.0, SCIP_VARTYPE_BINARY), SCIP_OKAY);
         ASSERT_EQ(SCIPaddVar(scip, var), SCIP_OKAY);
         vars.push_back(var);
      }
      // The row has left side 1, so it is slot row 0, the one both records name.
      ASSERT_EQ(SCIPcreateConsBasicSetpart(scip, &row, "s", 2, vars.data()), SCIP_OKAY);
      ASSERT_EQ(SCIPaddCons(scip, row), SCIP_OKAY);
      ASSERT_EQ(SCIPreleaseCons(scip, &row), SCIP_OKAY);
      records.attach(vars[0], {0}, 0);
      records.attach(vars[1], {0}, 1);
   }

   SlotRecords records;
   std::vector<SCIP_Var*> vars;
};

void PrintTo(const EarlyStageCase& c, std::ostream* os)
{
   *os << c.name;
}

}  // namespace

TEST_P(RepairTooEarly, ReturnsTheInvalidCallCodeWithItsReportAndTouchesNothing)
{
   const EarlyStageCase& c = GetParam();

   if( c.problem )
      buildTwoVariables();
   ASSERT_EQ(SCIPgetStage(scip), c.stage);

   // The arguments fit the two-variable problem, one slot row [x y] with end offset 2, so the
   // stage is the reason left for a refusal. The open status 2 and the bound 50 would show a
   // change.
   std::vector<int> status = {2, 2};
   std::vector<double> weight = {1.0, 2.0};
   int listincreasing[] = {2};
   int listnconsvars[] = {2};
   int listconsvarids[] = {0, 1};
   int rows[] = {0};
   SCIP_Var* buffer[2] = {nullptr, nullptr};
   SCIP_Var** consvarbuf = buffer;
   SCIP_VarData* vardata = nullptr;
   SCIP_Sol* sol = nullptr;
   double best = 50.0;
   int* st = status.data();
   FILE* file = fopen("repair.txt", "w");
   ASSERT_NE(file, nullptr);
   SCIP_Retcode rc = SCIP_OKAY;

   std::string err = captureStderr([&] {
      rc = SCIPgetFeasUpperbound(scip, &vardata, &consvarbuf, &st, 0, listincreasing, listnconsvars, listconsvarids,
         rows, &file, weight.data(), &best, &sol);
   });
   fclose(file);

   EXPECT_EQ(rc, SCIP_INVALIDCALL);
   /* the module's report and nothing else: no SCIP complaint about a getter called too early */
   EXPECT_TRUE(std::regex_match(err, std::regex(R"(\[slotmodel:\d+\] ERROR: Error <-8> in function call\n)"))) << err;
   EXPECT_EQ(readFile("repair.txt"), "");
   EXPECT_EQ(status, (std::vector<int>{2, 2}));
   EXPECT_EQ(best, 50.0);
   EXPECT_EQ(sol, nullptr);
   EXPECT_EQ(vardata, nullptr);
   EXPECT_EQ(SCIPgetStage(scip), c.stage);
}

// SCIP_STAGE_INIT is the stage before a problem exists, so this case runs without variables and
// rows.
INSTANTIATE_TEST_SUITE_P(Stages, RepairTooEarly, ::testing::Values(
   EarlyStageCase{"ProblemStage", true, SCIP_STAGE_PROBLEM},
   EarlyStageCase{"NoProblemYet", false, SCIP_STAGE_INIT}),
   [](const ::testing::TestParamInfo<EarlyStageCase>& info) { return std::string(info.param.name); });
