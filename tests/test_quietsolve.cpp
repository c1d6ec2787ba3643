/*
 * Tests scipgetsolutions, which adds slot row multipliers to the variable costs, lowers the
 * objective constant, solves the instance and returns values, objective and best solution. The
 * fixture loads a small problem and attaches slot row lists to its variables; these lists decide
 * which multipliers each cost receives. Costs can be changed only before the solve, so an instance
 * serves for one successful call. The function also writes text files into the working directory,
 * and the tests compare these with SCIP's own listing.
 */
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "modhelpers.h"
#include "slotmodel.h"
#include "support.h"

using namespace slottest;

namespace {

class QuietSolve : public ScipTest
{
protected:
   // The records are detached and the value buffer returned while the instance still exists; the
   // base class comes last. vals is null when no call has filled it or a test has already freed
   // it.
   void TearDown() override
   {
      records.detach();
      if( vals != nullptr )
         BMSfreeBufferMemory_call(SCIPbuffer(scip), (void**)&vals, "test", __LINE__);
      ScipTest::TearDown();
   }

   /** reads onecoversboth.lp; records: x {0}, y {0, 1}, z {1, 1} */
   void build()
   {
      readLp(readFile(dataPath("onecoversboth.lp")));
      x = varNamed(scip, "x");
      y = varNamed(scip, "y");
      z = varNamed(scip, "z");
      records.attach(varNamed(scip, "x"), {0}, 0);
      records.attach(varNamed(scip, "y"), {0, 1}, 1);
      records.attach(varNamed(scip, "z"), {1, 1}, 2);
   }

   // duals is taken by value, so the 0.0 appended to it does not reach the caller's list.
   SCIP_Retcode solve(std::vector<double> duals, double offset)
   {
      std::vector<SCIP_Var*> vars(SCIPgetVars(scip), SCIPgetVars(scip) + SCIPgetNVars(scip));
      duals.push_back(0.0);
      return scipgetsolutions(scip, vars.data(), &vals, &objval, duals.data(), offset, &bestsol);
   }

   /** what SCIPprintBestSol writes now */
   std::string bestListing()
   {
      FILE* file = fopen("expected.txt", "w");
      EXPECT_EQ(SCIPprintBestSol(scip, file, FALSE), SCIP_OKAY);
      fclose(file);
      return readFile("expected.txt");
   }

   SlotRecords records;
   SCIP_Var* x = nullptr;   // the problem's variables, which keep their names after the solve
   SCIP_Var* y = nullptr;
   SCIP_Var* z = nullptr;
   SCIP_Real* vals = nullptr;
   SCIP_Real objval = -123.0;
   // Points at something that is no solution, so a null or a real solution afterwards proves that
   // the call has set it. The pointer must not be dereferenced before that.
   SCIP_Sol* bestsol = reinterpret_cast<SCIP_Sol*>(&objval);
};

}  // namespace

// With multipliers 1 and 0.5, x gets 2 + 1, y gets 2.5 + 1 + 0.5 and z gets 1 + 0.5 + 0.5. The
// best cost 4 less the offset 10 gives the expected -6.
TEST_F(QuietSolve, RaisesTheCostsLowersTheConstantAndSolvesWithoutScreenOutput)
{
   build();
   SCIP_Retcode rc = SCIP_ERROR;
   /* costs become x 3, y 4, z 2 (z's slot row twice): y alone (4) beats x and z (5) */
   std::string out = captureStdout([&] { rc = solve({1.0, 0.5}, 10.0); });

   ASSERT_EQ(rc, SCIP_OKAY);
   EXPECT_EQ(out, "");
   EXPECT_EQ(SCIPgetStage(scip), SCIP_STAGE_SOLVED);
   EXPECT_DOUBLE_EQ(objval, -6.0);
   EXPECT_EQ(bestsol, SCIPgetBestSol(scip));
   ASSERT_NE(vals, nullptr);
   EXPECT_EQ(vals[0], 0.0);
   EXPECT_EQ(vals[1], 1.0);
   EXPECT_EQ(vals[2], 0.0);
   EXPECT_DOUBLE_EQ(SCIPvarGetObj(x), 3.0);
   EXPECT_DOUBLE_EQ(SCIPvarGetObj(y), 4.0);
   EXPECT_DOUBLE_EQ(SCIPvarGetObj(z), 2.0);
   EXPECT_DOUBLE_EQ(SCIPgetOrigObjoffset(scip), -10.0);
   EXPECT_EQ(readFile("solutions2.txt"), bestListing());
   EXPECT_NE(readFile("solutions2.txt").find("\ny "), std::string::npos);
   EXPECT_TRUE(fileExists("varobj.txt"));
   EXPECT_EQ(readFile("varobj.txt"), "");
   EXPECT_TRUE(fileExists("problemstate.txt"));
   EXPECT_EQ(readFile("problemstate.txt"), "");
}

TEST_F(QuietSolve, ZeroMultipliersAndOffsetSolveTheProblemAsBuilt)
{
   build();

   ASSERT_EQ(solve({0.0, 0.0}, 0.0), SCIP_OKAY);

   // With unchanged costs y alone at 2.5 beats x and z together at 3.
   EXPECT_DOUBLE_EQ(objval, 2.5);
   EXPECT_DOUBLE_EQ(SCIPvarGetObj(x), 2.0);
   EXPECT_DOUBLE_EQ(SCIPgetOrigObjoffset(scip), 0.0);
   EXPECT_EQ(readFile("solutions2.txt"), bestListing());
}

TEST_F(QuietSolve, AnInstanceWithoutVariablesIsSolvedWithTheLoweredConstant)
{
   ASSERT_EQ(SCIPcreateProbBasic(scip, "empty"), SCIP_OKAY);

   // Null is accepted for the variables and the multipliers here since there is nothing to read;
   // the value array is allocated all the same.
   ASSERT_EQ(scipgetsolutions(scip, nullptr, &vals, &objval, nullptr, 2.0, &bestsol), SCIP_OKAY);

   EXPECT_DOUBLE_EQ(objval, -2.0);
   EXPECT_NE(vals, nullptr);
   EXPECT_EQ(SCIPgetStage(scip), SCIP_STAGE_SOLVED);
}

TEST_F(QuietSolve, WithoutAFeasibleSolutionTheListingSaysSo)
{
   readLp(readFile(dataPath("infeasible.lp")));
   records.attach(varNamed(scip, "x"), {0}, 0);
   records.attach(varNamed(scip, "y"), {0}, 1);

   ASSERT_EQ(solve({1.0}, 0.0), SCIP_OKAY);

   EXPECT_EQ(bestsol, nullptr);
   EXPECT_EQ(readFile("solutions2.txt"), "no solution available\n");
   // Without a solution the objective returned is SCIP's primal bound.
   EXPECT_EQ(objval, SCIPgetPrimalbound(scip));
   /* SCIP 10 refuses the values of the current solution in the solved stage; the array stays unfilled */
   EXPECT_NE(vals, nullptr);
}

TEST_F(QuietSolve, ASecondCallOnTheSolvedInstanceFailsAtTheFirstCostChange)
{
   build();
   ASSERT_EQ(solve({1.0, 0.5}, 10.0), SCIP_OKAY);
   // The first call's buffer is freed here because the second call gets the same pointer variable;
   // freeing also sets it to null, which keeps TearDown from freeing it again.
   BMSfreeBufferMemory_call(SCIPbuffer(scip), (void**)&vals, "test", __LINE__);
   ASSERT_NE(readFile("solutions2.txt"), "");
   // Starts as SCIP_OKAY so that the error code can only come from the call.
   SCIP_Retcode rc = SCIP_OKAY;

   std::string err = captureStderr([&] { rc = solve({1.0, 0.5}, 10.0); });

   EXPECT_EQ(rc, SCIP_INVALIDCALL);
   EXPECT_TRUE(std::regex_search(err, std::regex(R"(\[slotmodel:\d+\] ERROR: Error <-8> in function call\n)"))) << err;
   /* all three files were truncated again; the constant and costs are as the first call left them */
   EXPECT_EQ(readFile("solutions2.txt"), "");
   EXPECT_EQ(readFile("varobj.txt"), "");
   // Lowering the constant a second time would have given -20, so the call stopped before that
   // step.
   EXPECT_DOUBLE_EQ(SCIPgetOrigObjoffset(scip), -10.0);
   EXPECT_DOUBLE_EQ(SCIPvarGetObj(x), 3.0);
}

TEST_F(QuietSolve, AFileThatCannotBeOpenedIsReportedAndLeftOut)
{
   build();
   SCIPsetMessagehdlrQuiet(scip, FALSE);
   // A directory of that name makes opening the file for writing fail, whatever the user's rights
   // are.
   ASSERT_EQ(mkdir("solutions2.txt", 0755), 0);
   SCIP_Retcode rc = SCIP_ERROR;
   std::string out;

   // Both streams are captured, since the test accepts the report on either one.
   std::string err = captureStderr([&] { out = captureStdout([&] { rc = solve({0.0, 0.0}, 0.0); }); });

   EXPECT_EQ(rc, SCIP_OKAY);
   EXPECT_NE((out + err).find("solutions2.txt"), std::string::npos) << out << err;
   /* the listing went nowhere, in particular not to standard output */
   EXPECT_EQ(out.find("objective value"), std::string::npos) << out;
   EXPECT_DOUBLE_EQ(objval, 2.5);
   EXPECT_TRUE(fileExists("varobj.txt"));
   EXPECT_TRUE(fileExists("problemstate.txt"));
}
