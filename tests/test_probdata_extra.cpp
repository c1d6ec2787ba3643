/*
 * Checks the row counter GetNGoodandNbad and the life of the problem data record, both made
 * directly by probdataCreate and made by the full builder. The counter tests capture standard
 * output, because the function prints its totals besides updating the caller's variables. The
 * record tests compare block memory before creation and after release, so a forgotten array shows
 * up as a difference. A record must be released by the counterpart of the call that made it, while
 * its SCIP instance is still alive.
 */
#include <string>
#include <vector>

#include "slotmodel.h"
#include "support.h"

using namespace slottest;

namespace {

class ProbdataExtra : public ScipTest
{
protected:
   /** the record's first field, the copied constraint array */
   static SCIP_Cons** copiedConss(SCIP_ProbData* probdata) { return *reinterpret_cast<SCIP_Cons***>(probdata); }

   // Measures the instance's block memory only; buffer memory is accounted for separately, so
   // leaks there would not show.
   long long blockUsed() { return BMSgetBlockMemoryUsed_call(SCIPblkmem(scip)); }
};

}  // namespace

// Starting values other than 0 tell adding from overwriting: 3 good and 4 bad rows turn 5 and 2
// into 8 and 6. The third number printed is the row count, 7, which does not include the starting
// values.
TEST_F(ProbdataExtra, GoodAndBadCountsAreAddedToTheCallersCounters)
{
   readLp(readFile(dataPath("goodbad.lp")));
   int ngood = 5;
   int nbad = 2;
   SCIP_Retcode rc = SCIP_ERROR;

   std::string out = captureStdout([&] { rc = GetNGoodandNbad(scip, &ngood, &nbad, nullptr); });

   EXPECT_EQ(rc, SCIP_OKAY);
   EXPECT_EQ(ngood, 8);
   EXPECT_EQ(nbad, 6);
   EXPECT_EQ(out, "\n8, 6, 7\n");
}

// With no rows the counters are printed as the caller set them, beside a row count of 0.
TEST_F(ProbdataExtra, WithoutRowsTheCountersStayAndArePrintedWithZero)
{
   ASSERT_EQ(SCIPcreateProbBasic(scip, "empty"), SCIP_OKAY);
   int ngood = 5;
   int nbad = 2;

   std::string out = captureStdout([&] { EXPECT_EQ(GetNGoodandNbad(scip, &ngood, &nbad, nullptr), SCIP_OKAY); });

   EXPECT_EQ(ngood, 5);
   EXPECT_EQ(nbad, 2);
   EXPECT_EQ(out, "\n5, 2, 0\n");
}

// The partitioning row counts as bad although it has a right-hand side, because its left-hand side
// is finite too; this gives 2 good and 1 bad of 3.
TEST_F(ProbdataExtra, SetPackingAndKnapsackRowsAreGood)
{
   SCIP_Var* vars[2];
   SCIP_Cons* cons;
   SCIP_Longint weights[2] = {3, 4};

   ASSERT_EQ(SCIPcreateProbBasic(scip, "kinds"), SCIP_OKAY);
   for( int i = 0; i < 2; ++i )
   {
      ASSERT_EQ(SCIPcreateVarBasic(scip, &vars[i], i == 0 ? "p" : "q", 0.0, 1.0, 1.0, SCIP_VARTYPE_BINARY), SCIP_OKAY);
      ASSERT_EQ(SCIPaddVar(scip, vars[i]), SCIP_OKAY);
   }
   ASSERT_EQ(SCIPcreateConsBasicSetpack(scip, &cons, "pack", 2, vars), SCIP_OKAY);
   ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
   ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateConsBasicKnapsack(scip, &cons, "knap", 2, vars, weights, 5), SCIP_OKAY);
   ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
   ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateConsBasicSetpart(scip, &cons, "part", 2, vars), SCIP_OKAY);
   ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
   ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   int ngood = 0;
   int nbad = 0;

   std::string out = captureStdout([&] { EXPECT_EQ(GetNGoodandNbad(scip, &ngood, &nbad, nullptr), SCIP_OKAY); });

   EXPECT_EQ(ngood, 2);
   EXPECT_EQ(nbad, 1);
   EXPECT_EQ(out, "\n2, 1, 3\n");
   for( SCIP_Var*& var : vars )
      ASSERT_EQ(SCIPreleaseVar(scip, &var), SCIP_OKAY);
}

TEST_F(ProbdataExtra, TheSecondConstructorCopiesTheArrayAndTheDestructorGivesEverythingBack)
{
   readLp(readFile(dataPath("goodbad.lp")));
   // Takes the first 3 of the file's 7 rows, so the range stays inside SCIP's constraint array.
   std::vector<SCIP_Cons*> conss(SCIPgetConss(scip), SCIPgetConss(scip) + 3);
   std::vector<SCIP_Cons*> original = conss;
   SCIP_ProbData* probdata = nullptr;
   // Taken after the problem has been read, so that the difference comes from the record alone.
   long long before = blockUsed();

   // The record starts without variable lists: the total stays 0 and the list pointers are null,
   // even though 9 is passed as the last argument.
   ASSERT_EQ(probdataCreate(scip, &probdata, conss.data(), 3, 9), SCIP_OKAY);
   ASSERT_NE(probdata, nullptr);
   EXPECT_GT(blockUsed(), before);
   EXPECT_EQ(SCIPgetNSlotConss(probdata), 3);
   EXPECT_EQ(SCIPslotgetvarids(probdata), nullptr);
   EXPECT_EQ(SCIPgetallnconsvars(probdata), 0);
   EXPECT_EQ(SCIPlistincreasing(probdata), nullptr);

   /* the copy does not follow the caller's array */
   conss[0] = nullptr;
   conss[2] = nullptr;
   SCIP_Cons** copy = copiedConss(probdata);
   // Comparing addresses first rules out that the record just kept the caller's pointer, in which
   // case the cleared entries would show through.
   ASSERT_NE(copy, conss.data());
   EXPECT_EQ(std::vector<SCIP_Cons*>(copy, copy + 3), original);

   EXPECT_EQ(probdataFree(scip, &probdata), SCIP_OKAY);
   EXPECT_EQ(probdata, nullptr);
   EXPECT_EQ(blockUsed(), before);
}

TEST_F(ProbdataExtra, AnEmptyArrayGivesARecordWithoutSlotRows)
{
   ASSERT_EQ(SCIPcreateProbBasic(scip, "empty"), SCIP_OKAY);
   // C++ has no arrays of length 0, so one unused entry stands in; the count passed below is what
   // makes the input empty.
   SCIP_Cons* none[1] = {nullptr};
   SCIP_ProbData* probdata = nullptr;
   long long before = blockUsed();

   ASSERT_EQ(probdataCreate(scip, &probdata, none, 0, 0), SCIP_OKAY);
   EXPECT_EQ(SCIPgetNSlotConss(probdata), 0);
   // A copy of length 0 still occupies memory, which the free must return for the usage to match
   // again.
   EXPECT_NE(copiedConss(probdata), nullptr) << "an empty copy is still a block";

   EXPECT_EQ(probdataFree(scip, &probdata), SCIP_OKAY);
   EXPECT_EQ(probdata, nullptr);
   EXPECT_EQ(blockUsed(), before);
}

TEST_F(ProbdataExtra, TheBuildersRecordHasNoSlotVariableList)
{
   SCIP_ProbData* probdata = nullptr;
   SCIP_Var** consvarbuf;
   int* slotconsids;
   int* startconsids;

   readLpTransformed(readFile(dataPath("goodbad.lp")));
   ASSERT_EQ(SCIPcreateprobdata(scip, &probdata, &consvarbuf, &slotconsids, &startconsids, nullptr), SCIP_OKAY);

   EXPECT_EQ(SCIPslotgetvarids(probdata), nullptr);
   // Takes the record together with the builder's three arrays, unlike probdataFree, which is
   // given the record alone.
   SCIPfreeprobdata(scip, &probdata, &consvarbuf, &slotconsids, &startconsids);
}
