/*
 * Checks the records that are attached to SCIP variables: each lists the positions of the rows
 * that count for its variable, together with the variable's cost divided by the length of that
 * list. The fixture's create() builds a record, reads it back from the variable and notes it, and
 * TearDown releases the noted records while the SCIP instance still exists. The cost reset tests
 * build records for all variables first, because SCIPvarchangeDuals uses these lists to add the
 * rows' multipliers to the saved costs. Row positions, multipliers and saved costs are matched by
 * index alone, so the order of rows and variables must stay fixed between the steps.
 */
#include <string>
#include <vector>

#include "colstore.h"
#include "modhelpers.h"
#include "support.h"

using namespace slottest;

namespace {

// Copies the positions into a vector so that they can be compared as a whole. A record without
// rows gives an empty vector.
std::vector<int> consids(SCIP_VarData* data)
{
   int* ids = SCIPvardataGetconsids(data);
   return std::vector<int>(ids, ids + SCIPvardataGetnVarSlotConss(data));
}

class ColstoreTest : public ScipTest
{
protected:
   void TearDown() override
   {
      /* records are the test's to release; SCIP would not */
      for( auto& entry : made )
      {
         // Detaches the record before it is released, so the variable does not keep a pointer to
         // freed memory. A variable with two records comes up twice, and clearing its data again
         // does no harm.
         SCIPvarSetData(entry.first, nullptr);
         SCIP_VarData* data = entry.second;
         EXPECT_EQ(vardataDelete(scip, &data), SCIP_OKAY);
      }
      ScipTest::TearDown();
   }

   // Scans the first n rows and returns the new record. The check is EXPECT_EQ because
   // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
   SCIP_VarData* create(SCIP_Var* var, int n, int varid = 0)
   {
      EXPECT_EQ(SCIPvardataCreateLagrangian(scip, nullptr, &var, n, varid), SCIP_OKAY);
      made.emplace_back(var, SCIPvarGetData(var));
      return SCIPvarGetData(var);
   }

   /** adds a linear row over the given variables with coefficient 1 each */
   void addRow(const char* name, std::vector<SCIP_Var*> vars, SCIP_Real lhs, SCIP_Real rhs)
   {
      SCIP_Cons* cons;
      std::vector<SCIP_Real> vals(vars.size(), 1.0);

      ASSERT_EQ(SCIPcreateConsBasicLinear(scip, &cons, name, (int)vars.size(), vars.data(), vals.data(), lhs, rhs),
         SCIP_OKAY);
      ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
      // The problem holds its own reference since SCIPaddCons, so the row lives on after this
      // release.
      ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   }

   // One entry per call of create(), kept apart from the variable's data because a later record
   // replaces an earlier one there and the earlier one must still be released.
   std::vector<std::pair<SCIP_Var*, SCIP_VarData*>> made;
};

// The expected quotient is the cost divided by the number of listed rows: z costs -4, so two rows
// give -2, and a scan of three rows finds one of them and gives -4. With no listed row it is 1e11,
// whatever the sign of the cost.
struct RecordCase
{
   const char* var;
   int n;                      // rows scanned
   std::vector<int> ids;
   double quotient;
};

static void PrintTo(const RecordCase& c, std::ostream* os)
{
   *os << c.var << " in the first " << c.n << " rows";
}

class ColstoreRecords : public ColstoreTest, public ::testing::WithParamInterface<RecordCase> {};

}  // namespace

TEST_P(ColstoreRecords, ListsTheGoodRowsOfTheScannedPrefixAndTheirQuotient)
{
   const RecordCase& c = GetParam();

   readLp(readFile(dataPath("goodrows.lp")));
   SCIP_Var* var = varNamed(scip, c.var);
   ASSERT_NE(var, nullptr);

   // The identifier 42 has no meaning beyond being read back below; it differs from create()'s
   // default 0.
   SCIP_VarData* data = create(var, c.n, 42);

   EXPECT_EQ(SCIPvarGetData(var), data);
   EXPECT_EQ(consids(data), c.ids);
   EXPECT_EQ(SCIPvardataGetnVarSlotConss(data), (int)c.ids.size());
   EXPECT_NE(SCIPvardataGetconsids(data), nullptr) << "an empty list is still an array";
   EXPECT_DOUBLE_EQ(SCIPvarGetQuotient(data), c.quotient);
   EXPECT_EQ(SCIPvardataGetVarID(data), 42);
   EXPECT_EQ(SCIPvardataGetSlotConss(data), nullptr);
}

/* x: cost 6 in g0, g2; y: cost 0 in g0, g2; z: cost -4 in g2, g4; u: only in the SOS row; v: in no row */
INSTANTIATE_TEST_SUITE_P(GoodRows, ColstoreRecords, ::testing::Values(
   RecordCase{"x", 6, {0, 2}, 3.0},
   RecordCase{"y", 6, {0, 2}, 0.0},
   RecordCase{"z", 6, {2, 4}, -2.0},
   RecordCase{"z", 3, {2}, -4.0},
   RecordCase{"u", 6, {}, 1e11},
   RecordCase{"v", 6, {}, 1e11},
   RecordCase{"x", 0, {}, 1e11},
   RecordCase{"z", 0, {}, 1e11}));

TEST_F(ColstoreTest, CountsEveryOccurrenceAlsoBeyondTheNumberOfScannedRows)
{
   SCIP_Var* x;
   SCIP_Var* y;

   ASSERT_EQ(SCIPcreateProbBasic(scip, "dup"), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateVarBasic(scip, &x, "x", 0.0, 1.0, 9.0, SCIP_VARTYPE_BINARY), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateVarBasic(scip, &y, "y", 0.0, 1.0, 1.0, SCIP_VARTYPE_BINARY), SCIP_OKAY);
   ASSERT_EQ(SCIPaddVar(scip, x), SCIP_OKAY);
   ASSERT_EQ(SCIPaddVar(scip, y), SCIP_OKAY);
   /* one row, three occurrences: more than the one entry of room per scanned row */
   addRow("triple", {x, y, x, x}, -SCIPinfinity(scip), 5.0);

   SCIP_VarData* data = create(x, 1);

   EXPECT_EQ(consids(data), (std::vector<int>{0, 0, 0}));
   // Cost 9 over three occurrences gives 3; counting the row once would give 9.
   EXPECT_DOUBLE_EQ(SCIPvarGetQuotient(data), 3.0);

   ASSERT_EQ(SCIPreleaseVar(scip, &x), SCIP_OKAY);
   ASSERT_EQ(SCIPreleaseVar(scip, &y), SCIP_OKAY);
}

// SCIP's default infinity is 1e20, so -1e19 is a finite side and rules the first row out. The
// second row has the right side but does not contain x. The expected position 2 shows that skipped
// rows still count in the numbering.
TEST_F(ColstoreTest, OnlyALeftHandSideOfExactlyMinusInfinityCounts)
{
   SCIP_Var* x;

   ASSERT_EQ(SCIPcreateProbBasic(scip, "lhs"), SCIP_OKAY);
   ASSERT_EQ(SCIPcreateVarBasic(scip, &x, "x", 0.0, 1.0, 5.0, SCIP_VARTYPE_BINARY), SCIP_OKAY);
   ASSERT_EQ(SCIPaddVar(scip, x), SCIP_OKAY);
   addRow("verynegative", {x}, -1e19, 1.0);
   addRow("empty", {}, -SCIPinfinity(scip), 1.0);
   addRow("good", {x}, -SCIPinfinity(scip), 1.0);

   SCIP_VarData* data = create(x, 3);

   EXPECT_EQ(consids(data), (std::vector<int>{2}));
   EXPECT_DOUBLE_EQ(SCIPvarGetQuotient(data), 5.0);

   ASSERT_EQ(SCIPreleaseVar(scip, &x), SCIP_OKAY);
}

// The cost rises from 6 to 10 between the two records: the first keeps 6 / 2 = 3, the second gets
// 10 / 2 = 5.
TEST_F(ColstoreTest, TheRecordIsASnapshotAndASecondRecordReplacesTheFirstOnTheVariable)
{
   readLp(readFile(dataPath("goodrows.lp")));
   SCIP_Var* x = varNamed(scip, "x");

   SCIP_VarData* first = create(x, 6, 1);
   ASSERT_EQ(SCIPchgVarObj(scip, x, 10.0), SCIP_OKAY);
   EXPECT_DOUBLE_EQ(SCIPvarGetQuotient(first), 3.0);

   SCIP_VarData* second = create(x, 6, 2);
   EXPECT_NE(first, second);
   EXPECT_EQ(SCIPvarGetData(x), second);
   EXPECT_DOUBLE_EQ(SCIPvarGetQuotient(second), 5.0);
   /* the first stays allocated and intact */
   EXPECT_EQ(SCIPvardataGetVarID(first), 1);
   EXPECT_EQ(consids(first), (std::vector<int>{0, 2}));
}

// After the transformation the variable is found as t_x, and the number of rows is taken from the
// transformed problem. Positions and quotient must match those of the original problem.
TEST_F(ColstoreTest, OnTheTransformedProblemTheRowsAreTheTransformedOnes)
{
   readLpTransformed(readFile(dataPath("goodrows.lp")));
   SCIP_Var* x = varNamed(scip, "t_x");
   ASSERT_NE(x, nullptr);

   SCIP_VarData* data = create(x, SCIPgetNConss(scip));

   EXPECT_EQ(consids(data), (std::vector<int>{0, 2}));
   EXPECT_DOUBLE_EQ(SCIPvarGetQuotient(data), 3.0);
}

TEST_F(ColstoreTest, DestructorsReleaseWhatTheySayAndClearThePointer)
{
   readLp(readFile(dataPath("goodrows.lp")));
   SCIP_Var* x = varNamed(scip, "x");
   long long before = BMSgetBlockMemoryUsed_call(SCIPblkmem(scip));

   SCIP_VarData* data = nullptr;
   // Called directly rather than through create(), because this test releases the records itself
   // and TearDown would otherwise release them a second time.
   ASSERT_EQ(SCIPvardataCreateLagrangian(scip, nullptr, &x, 6, 0), SCIP_OKAY);
   data = SCIPvarGetData(x);
   EXPECT_GT(BMSgetBlockMemoryUsed_call(SCIPblkmem(scip)), before);
   EXPECT_EQ(vardataDelete(scip, &data), SCIP_OKAY);
   EXPECT_EQ(data, nullptr);
   EXPECT_EQ(BMSgetBlockMemoryUsed_call(SCIPblkmem(scip)), before);
   /* the variable is not detached */
   EXPECT_NE(SCIPvarGetData(x), nullptr);

   ASSERT_EQ(SCIPvardataCreateLagrangian(scip, nullptr, &x, 6, 0), SCIP_OKAY);
   data = SCIPvarGetData(x);
   // The list's address must be fetched now: once vardatafree has released the record, nothing
   // else leads to the positions.
   int* ids = SCIPvardataGetconsids(data);
   EXPECT_EQ(vardatafree(scip, &data), SCIP_OKAY);
   EXPECT_EQ(data, nullptr);
   /* vardatafree leaves the positions: they are still ours to give back */
   EXPECT_GT(BMSgetBlockMemoryUsed_call(SCIPblkmem(scip)), before);
   // Block memory is given back by size, so the size must match the list: x is in two good rows,
   // hence two ints although six rows were scanned.
   BMSfreeBlockMemory_call(SCIPblkmem(scip), (void**)&ids, 2 * sizeof(int), "test", __LINE__);
   EXPECT_EQ(BMSgetBlockMemoryUsed_call(SCIPblkmem(scip)), before);
   // The variable still points to the released record, so it is detached before the instance is
   // torn down.
   SCIPvarSetData(x, nullptr);
}

TEST_F(ColstoreTest, TheIdentifierStubSucceedsForAnyArguments)
{
   EXPECT_EQ(SCIPvaridentifier(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), SCIP_OKAY);
   EXPECT_EQ(SCIPvaridentifier(scip, nullptr, nullptr, nullptr, nullptr, nullptr, -7), SCIP_OKAY);
}

/*
 * cost reset
 */

namespace {

class CostReset : public ColstoreTest
{
protected:
   /** reads the fixture, adds a row listing z twice, builds every variable's record */
   void build()
   {
      readLp(readFile(dataPath("goodrows.lp")));
      // The row must be added before the records are built, so that it is scanned. It comes after
      // the fixture's six rows, at position 6, and puts that position into z's list twice.
      addRow("zz", {varNamed(scip, "z"), varNamed(scip, "z")}, -SCIPinfinity(scip), 3.0);
      // Keeps the original variables in a copy, because SCIPgetVars gives the transformed ones
      // once the problem is transformed.
      vars.assign(SCIPgetVars(scip), SCIPgetVars(scip) + SCIPgetNVars(scip));
      for( SCIP_Var* var : vars )
         create(var, SCIPgetNConss(scip));
   }

   double obj(const char* name) { return SCIPvarGetObj(varNamed(scip, name)); }

   std::vector<SCIP_Var*> vars;
};

}  // namespace

TEST_F(CostReset, FreesTheTransformedProblemAndSetsSavedCostPlusMultipliers)
{
   build();
   ASSERT_EQ(SCIPtransformProb(scip), SCIP_OKAY);
   /* rows: g0 g2 g4 zz(6) are good; z is listed in g2, g4 and twice in zz */
   std::vector<double> duals = {1.0, 100.0, 0.25, 100.0, -2.0, 100.0, 0.5};
   // One saved cost per entry of vars, in the same order: x, y, z, u, v. The multipliers are
   // indexed by row instead, and the 100s stand at rows that do not count, so a wrongly used row
   // would show at once.
   std::vector<double> saved = {10.0, 20.0, 30.0, 40.0, 50.0};

   ASSERT_EQ(SCIPvarchangeDuals(scip, vars.data(), duals.data(), saved.data()), SCIP_OKAY);

   EXPECT_EQ(SCIPgetStage(scip), SCIP_STAGE_PROBLEM);
   EXPECT_DOUBLE_EQ(obj("x"), 10.0 + 1.0 + 0.25);
   EXPECT_DOUBLE_EQ(obj("y"), 20.0 + 1.0 + 0.25);
   // The multiplier 0.5 of row zz enters twice, once per occurrence of z, which gives 29.25.
   EXPECT_DOUBLE_EQ(obj("z"), 30.0 + 0.25 - 2.0 + 0.5 + 0.5);
   EXPECT_DOUBLE_EQ(obj("u"), 40.0);
   EXPECT_DOUBLE_EQ(obj("v"), 50.0);
   /* the records are only read */
   EXPECT_EQ(consids(SCIPvarGetData(varNamed(scip, "z"))), (std::vector<int>{2, 4, 6, 6}));

   /* a second call starts from the saved costs again */
   ASSERT_EQ(SCIPvarchangeDuals(scip, vars.data(), duals.data(), saved.data()), SCIP_OKAY);
   // Adding to the current cost instead of the saved one would give 12.5 here.
   EXPECT_DOUBLE_EQ(obj("x"), 11.25);

   /* zero multipliers give the saved costs back */
   std::vector<double> zeros(duals.size(), 0.0);
   ASSERT_EQ(SCIPvarchangeDuals(scip, vars.data(), zeros.data(), saved.data()), SCIP_OKAY);
   for( size_t j = 0; j < vars.size(); ++j )
      EXPECT_EQ(SCIPvarGetObj(vars[j]), saved[j]);
}

TEST_F(CostReset, SumsTheMultipliersFirstAndAddsThemInOneStep)
{
   build();
   /* x is listed in rows 0 and 2: (1e16 + 1) - 1e16 rounds to 0 when summed alone, while adding each
    * multiplier to the cost in turn would lose the saved 1.0 */
   std::vector<double> duals = {1e16, 0.0, -1e16, 0.0, 0.0, 0.0, 0.0};
   std::vector<double> saved = {1.0, 0.0, 0.0, 0.0, 0.0};

   ASSERT_EQ(SCIPvarchangeDuals(scip, vars.data(), duals.data(), saved.data()), SCIP_OKAY);

   // Doubles near 1e16 are 2 apart, so 1 + 1e16 rounds to 1e16 and subtracting 1e16 leaves 0.
   // Summing the multipliers first gives 0, and the saved 1 survives exactly.
   EXPECT_EQ(obj("x"), 1.0);
}

// With no variables the arrays may be null, and the transformed problem is kept rather than freed.
TEST_F(CostReset, NoVariablesLeavesTheTransformedProblem)
{
   ASSERT_EQ(SCIPcreateProbBasic(scip, "empty"), SCIP_OKAY);
   ASSERT_EQ(SCIPtransformProb(scip), SCIP_OKAY);

   EXPECT_EQ(SCIPvarchangeDuals(scip, nullptr, nullptr, nullptr), SCIP_OKAY);
   EXPECT_EQ(SCIPgetStage(scip), SCIP_STAGE_TRANSFORMED);
}
