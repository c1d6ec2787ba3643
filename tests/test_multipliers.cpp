#include <cmath>
#include <string>
#include <vector>

#include "colstore.h"
#include "modhelpers.h"
#include "slotmodel.h"
#include "support.h"

using namespace slottest;

/*
 * constraint multiplier
 */

namespace {

class Multiplier : public ScipTest
{
protected:
   /** reads the fixture and hangs a cost-quotient record on every variable */
   void build()
   {
      readLp(readFile(dataPath("quotients.lp")));
      for( int v = 0; v < SCIPgetNVars(scip); ++v )
      {
         SCIP_Var* var = SCIPgetVars(scip)[v];
         ASSERT_EQ(SCIPvardataCreateLagrangian(scip, nullptr, &var, SCIPgetNConss(scip), v), SCIP_OKAY);
         made.push_back(var);
      }
   }

   void TearDown() override
   {
      for( SCIP_Var* var : made )
      {
         SCIP_VarData* data = SCIPvarGetData(var);
         SCIPvarSetData(var, nullptr);
         EXPECT_EQ(vardataDelete(scip, &data), SCIP_OKAY);
      }
      ScipTest::TearDown();
   }

   SCIP_Cons* row(const std::string& name)
   {
      for( int c = 0; c < SCIPgetNConss(scip); ++c )
         if( name == SCIPconsGetName(SCIPgetConss(scip)[c]) )
            return SCIPgetConss(scip)[c];
      return nullptr;
   }

   double multiplier(const std::string& name, double stepsize, double subgradient, unsigned int iteration,
      double dual)
   {
      SCIP_Cons* cons = row(name);
      EXPECT_NE(cons, nullptr) << name;
      return SCIPconsGetMultiplier(scip, &cons, stepsize, 123.0, subgradient, iteration, dual);
   }

   std::vector<SCIP_Var*> made;
};

struct MultiplierCase
{
   const char* row;
   double stepsize;
   double subgradient;
   unsigned int iteration;
   double dual;
   double expected;
};

static void PrintTo(const MultiplierCase& c, std::ostream* os)
{
   *os << c.row << " iteration " << c.iteration << " step " << c.stepsize << "*" << c.subgradient << " dual " << c.dual;
}

class MultiplierCases : public Multiplier, public ::testing::WithParamInterface<MultiplierCase> {};

}  // namespace

TEST_P(MultiplierCases, GivesTheRuleOfTheRowAndIteration)
{
   const MultiplierCase& c = GetParam();

   build();

   EXPECT_DOUBLE_EQ(multiplier(c.row, c.stepsize, c.subgradient, c.iteration, c.dual), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, MultiplierCases, ::testing::Values(
   /* rows that are not slot rows: 1.0 whatever the rest */
   MultiplierCase{"two", 0.5, 1.0, 1, 4.0, 1.0},
   MultiplierCase{"g1", 0.5, 1.0, 2, 4.0, 1.0},
   MultiplierCase{"sos", 0.5, 1.0, 1, 4.0, 1.0},
   /* first iteration: smallest quotient, cut at 0 */
   MultiplierCase{"s", 9.0, 9.0, 1, 9.0, 1.5},
   MultiplierCase{"t", 9.0, 9.0, 1, 9.0, 0.0},
   MultiplierCase{"u", 0.0, 0.0, 1, 0.0, 1e11},
   /* every other iteration: projected step, the row's variables not looked at */
   MultiplierCase{"s", 0.5, -3.0, 2, 1.0, 0.0},
   MultiplierCase{"s", 0.5, 1.0, 2, 1.0, 1.5},
   MultiplierCase{"s", 1.0, 1.0, 0, 3.0, 4.0},
   MultiplierCase{"t", 2.0, 0.25, 7, 0.0, 0.5},
   MultiplierCase{"t", 2.0, 0.0, 2, -1.0, 0.0}));

TEST_F(Multiplier, AStepThatIsNotANumberComesBackUnchanged)
{
   build();

   EXPECT_TRUE(std::isnan(multiplier("s", NAN, 1.0, 2, 1.0)));
}

TEST_F(Multiplier, ASlotRowWithoutVariablesGivesZeroInTheFirstIteration)
{
   SCIP_Cons* empty;

   build();
   ASSERT_EQ(SCIPcreateConsBasicLinear(scip, &empty, "empty", 0, nullptr, nullptr, 1.0, 1.0), SCIP_OKAY);
   ASSERT_EQ(SCIPaddCons(scip, empty), SCIP_OKAY);

   EXPECT_EQ(SCIPconsGetMultiplier(scip, &empty, 1.0, 0.0, 1.0, 1, 5.0), 0.0);
   EXPECT_EQ(SCIPconsGetMultiplier(scip, &empty, 1.0, 0.0, 1.0, 2, 5.0), 6.0);

   ASSERT_EQ(SCIPreleaseCons(scip, &empty), SCIP_OKAY);
}

namespace {

/** the cost-quotient record as its module lays it out; setQuotient checks it against that module's getters */
struct CostRecordLayout
{
   SCIP_Cons** slotconss;
   int nvarslotconss;
   double quotient;
   int* consids;
   int varid;
};

/** gives the record of var another quotient: SCIP refuses costs of infinity and more, so no record that the
 *  constructor makes reaches such a quotient under SCIP's infinity */
void setQuotient(SCIP_Var* var, double quotient)
{
   SCIP_VarData* data = SCIPvarGetData(var);
   CostRecordLayout* rec = reinterpret_cast<CostRecordLayout*>(data);

   ASSERT_NE(data, nullptr);
   ASSERT_EQ(rec->slotconss, SCIPvardataGetSlotConss(data));
   ASSERT_EQ(rec->nvarslotconss, SCIPvardataGetnVarSlotConss(data));
   ASSERT_EQ(rec->consids, SCIPvardataGetconsids(data));
   ASSERT_EQ(rec->varid, SCIPvardataGetVarID(data));
   ASSERT_EQ(rec->quotient, SCIPvarGetQuotient(data));
   rec->quotient = quotient;
   ASSERT_EQ(SCIPvarGetQuotient(data), quotient);
}

}  // namespace

TEST_F(Multiplier, QuotientsAtLeastInfinityGiveInfinity)
{
   build();
   const double inf = SCIPinfinity(scip);

   setQuotient(varNamed(scip, "f"), 2.0 * inf);
   setQuotient(varNamed(scip, "g"), 3.0 * inf);
   EXPECT_EQ(multiplier("u", 0.0, 0.0, 1, 0.0), inf);

   // one quotient below infinity is the smallest
   setQuotient(varNamed(scip, "g"), 0.5 * inf);
   EXPECT_EQ(multiplier("u", 0.0, 0.0, 1, 0.0), 0.5 * inf);
}

TEST_F(Multiplier, TheRowHandleIsLeftAlone)
{
   build();
   SCIP_Cons* cons = row("s");
   SCIP_Cons* before = cons;

   (void)SCIPconsGetMultiplier(scip, &cons, 0.0, 0.0, 0.0, 1, 0.0);

   EXPECT_EQ(cons, before);
}

/*
 * norm and stub
 */

TEST(Norm, IsTheEuclideanNormOfThePrefix)
{
   double v[] = {3.0, 4.0, 12.0};
   double w[] = {-2.0};

   EXPECT_DOUBLE_EQ(getnorm(v, 2), 5.0);
   EXPECT_DOUBLE_EQ(getnorm(v, 3), 13.0);
   EXPECT_DOUBLE_EQ(getnorm(w, 1), 2.0);
   EXPECT_EQ(getnorm(nullptr, 0), 0.0);
   EXPECT_EQ(getnorm(nullptr, -1), 0.0);
}

TEST(Subgradients, ReturnsZeroForAnyArguments)
{
   int a[1] = {5};

   EXPECT_EQ(SCIPgetSubgradients(nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
   EXPECT_EQ(SCIPgetSubgradients(nullptr, 3, a, a, a, a), 0);
   EXPECT_EQ(a[0], 5);
}

/*
 * swap-based update
 */

namespace {

/* variables a b c d e f (indices 0..5); slot positions: s0 -> 0, s1 -> 1, s2 -> 2; records: a {0,1,2},
 * b {2}, c {0}, d {}, e {}, f {1}; the one start row r1 holds a c d e */
struct SwapCase
{
   const char* name;
   int nslotconss;
   std::vector<int> rows;
   std::vector<int> status;
   std::vector<double> weight;
   std::vector<double> solvals;
   int step;
   std::vector<double> duals;
   std::vector<double> subgrad;
   std::string trace;
   std::vector<double> newduals;
   std::vector<double> newsubgrad;
   double sum;
};

static void PrintTo(const SwapCase& c, std::ostream* os)
{
   *os << c.name;
}

/** a problem with its slot records, and a second instance of it that holds the copy's solution */
class SwapFixture : public ScipTest
{
protected:
   void readBoth(const std::string& path)
   {
      ASSERT_EQ(SCIPreadProb(scip, path.c_str(), nullptr), SCIP_OKAY);
      records.attachAll(scip);
      ASSERT_EQ(SCIPcreate(&subscip), SCIP_OKAY);
      ASSERT_EQ(SCIPincludeDefaultPlugins(subscip), SCIP_OKAY);
      SCIPsetMessagehdlrQuiet(subscip, TRUE);
      ASSERT_EQ(SCIPreadProb(subscip, path.c_str(), nullptr), SCIP_OKAY);
   }

   void TearDown() override
   {
      records.detach();
      if( sol != nullptr )
      {
         EXPECT_EQ(SCIPfreeSol(subscip, &sol), SCIP_OKAY);
      }
      if( subscip != nullptr )
      {
         EXPECT_EQ(SCIPfree(&subscip), SCIP_OKAY);
      }
      ScipTest::TearDown();
   }

   void makeSol(const std::vector<double>& values)
   {
      ASSERT_EQ(SCIPcreateSol(subscip, &sol, nullptr), SCIP_OKAY);
      for( size_t j = 0; j < values.size(); ++j )
         ASSERT_EQ(SCIPsetSolVal(subscip, sol, SCIPgetVars(subscip)[j], values[j]), SCIP_OKAY);
   }

   SlotRecords records;
   Scip* subscip = nullptr;
   SCIP_Sol* sol = nullptr;
};

class SwapUpdate : public SwapFixture, public ::testing::WithParamInterface<SwapCase>
{
protected:
   void SetUp() override
   {
      SwapFixture::SetUp();
      readBoth(dataPath("swap.lp"));
   }
};

std::string lines3(double s0, double s1, double s2)
{
   char buf[256];

   snprintf(buf, sizeof(buf), "\n0=>%f and dual multiplier*\n1=>%f and dual multiplier*\n2=>%f and dual multiplier*",
      s0, s1, s2);
   return buf;
}

}  // namespace

TEST_P(SwapUpdate, WritesTheSwapsAndMovesTheMultipliers)
{
   const SwapCase& c = GetParam();
   std::vector<int> status = c.status;
   std::vector<double> weight = c.weight;
   std::vector<double> duals = c.duals;
   std::vector<double> subgrad = c.subgrad;
   double* dualsptr = duals.data();
   double sum = -99.0;
   SCIP_Var* buf[8];

   makeSol(c.solvals);
   FILE* file = fopen("swap.txt", "w");
   ASSERT_NE(file, nullptr);

   SCIP_Retcode rc = SCIPsetdualmultipliers(scip, subscip, nullptr, c.rows.empty() ? nullptr : (int*)c.rows.data(),
      status.data(), c.nslotconss, c.step, sol, &dualsptr, subgrad.empty() ? nullptr : subgrad.data(),
      weight.data(), &sum, buf, &file);
   fclose(file);

   EXPECT_EQ(rc, SCIP_OKAY);
   EXPECT_EQ(readFile("swap.txt"), c.trace);
   EXPECT_EQ(duals, c.newduals);
   EXPECT_EQ(subgrad, c.newsubgrad);
   EXPECT_DOUBLE_EQ(sum, c.sum);
   EXPECT_EQ(dualsptr, duals.data());
   EXPECT_EQ(status, c.status) << "the status is only read";
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwapUpdate, ::testing::Values(
   /* a candidate without partners keeps its weight: 6 / 3 in each of its slot rows; d (in no slot row) is
    * never a candidate */
   SwapCase{"NoPartners", 3, {1}, {1, 0, 0, 1, 0, 0}, {6, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 1,
      {0, 0, 0}, {0, 0, 0},
      "\n a from 6.000000*\n*r1*in**s0**2.000000**\n*r1*in**s1**2.000000**\n*r1*in**s2**2.000000**\n"
         + lines3(2, 2, 2) + "\n sumofduals = 6.000000",
      {2, 2, 2}, {2, 2, 2}, 6.0},
   /* partners of weights 2 and 4 (d in no slot row) outweigh the candidate: the cut keeps the duals */
   SwapCase{"PartnersOutweigh", 3, {1}, {1, 0, 0, 0, 0, 0}, {5, 1, 2, 4, 1, 1}, {0, 0, 1, 1, 0, 0}, 1,
      {1, 1, 1}, {0, 0, 0},
      "\n a from 5.000000*\n to c 2.000000*2.000000 hence difference of 3.000000*"
         "\n to d 4.000000*4.000000 hence difference of -1.000000*"
         "\n*r1*in**s0**-0.333333**\n*r1*in**s1**-0.333333**\n*r1*in**s2**-0.333333**\n"
         + lines3(0, 0, 0) + "\n sumofduals = 3.000000",
      {1, 1, 1}, {0, 0, 0}, 3.0},
   /* the comparisons are exact (a at 0.000001 is no candidate, d at 0.999999 no partner); c's share goes to
    * its slot row only, not also to the entry of its variable index 2; untouched entries stay as given */
   SwapCase{"ExactValues", 3, {1}, {1, 0, 1, 0, 0, 0}, {1, 1, 3, 7, 1, 1}, {0.000001, 0, 0, 0.999999, 1, 0}, 2,
      {1, 1, 1}, {-0.5, 0.5, 9},
      "\n c from 3.000000*\n to e 1.000000*1.000000 hence difference of 2.000000*\n*r1*in**s0**2.000000**\n"
         + lines3(2, 0.5, 9) + "\n sumofduals = 26.000000",
      {5, 2, 19}, {2, 0.5, 9}, 26.0},
   /* statuses 2 and -1 make neither candidates nor partners; -0.5 is cut, 0.5 with step 2 adds 1 */
   SwapCase{"OtherStatuses", 3, {1}, {2, 0, -1, 2, -1, 0}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 0}, 2,
      {1, 1, 1}, {-0.5, 0.5, 0},
      "\n" + lines3(0, 0.5, 0) + "\n sumofduals = 4.000000", {1, 2, 1}, {0, 0.5, 0}, 4.0},
   /* step 0 keeps the multipliers; the sum is theirs */
   SwapCase{"StepZero", 3, {1}, {1, 0, 0, 0, 0, 0}, {6, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 0,
      {0.5, 1.5, 2}, {0, 0, 0},
      "\n a from 6.000000*\n*r1*in**s0**2.000000**\n*r1*in**s1**2.000000**\n*r1*in**s2**2.000000**\n"
         + lines3(2, 2, 2) + "\n sumofduals = 4.000000",
      {0.5, 1.5, 2}, {2, 2, 2}, 4.0},
   /* a negative step can take a multiplier below zero */
   SwapCase{"NegativeStep", 3, {1}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, -1,
      {0.5, 0, 0}, {1, 0, 0},
      "\n" + lines3(1, 0, 0) + "\n sumofduals = -0.500000", {-0.5, 0, 0}, {1, 0, 0}, -0.5},
   /* as many slot rows as rows: no row is visited, the row list is not read */
   SwapCase{"NoStartRow", 4, {}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, 1,
      {0, 0, 0, 1}, {0.25, 0, 0, 0},
      "\n\n0=>0.250000 and dual multiplier*\n1=>0.000000 and dual multiplier*\n2=>0.000000 and dual multiplier*"
      "\n3=>0.000000 and dual multiplier*\n sumofduals = 1.250000",
      {0.25, 0, 0, 1}, {0.25, 0, 0, 0}, 1.25},
   /* no slot row and no candidate: the lone line end and the sum */
   SwapCase{"NoSlotRows", 0, {0, 1, 2, 3}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, 1,
      {}, {}, "\n\n sumofduals = 0.000000", {}, {}, 0.0}),
   [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

TEST_F(SwapUpdate, ALaterCandidateOfTheSameSlotRowReplacesTheEntry)
{
   /* both a (share 6/3) and c (share 5/1) are candidates and share s0; c comes later in r1 */
   std::vector<int> status = {1, 0, 1, 0, 0, 0};
   std::vector<double> weight = {6, 1, 5, 1, 1, 1};
   std::vector<double> duals = {0, 0, 0};
   std::vector<double> subgrad = {0, 0, 0};
   double* dualsptr = duals.data();
   double sum;
   int rows[] = {1};
   SCIP_Var* buf[8];

   makeSol({0, 0, 0, 0, 0, 0});
   FILE* file = fopen("swap.txt", "w");
   ASSERT_EQ(SCIPsetdualmultipliers(scip, subscip, nullptr, rows, status.data(), 3, 1, sol, &dualsptr,
         subgrad.data(), weight.data(), &sum, buf, &file), SCIP_OKAY);
   fclose(file);

   EXPECT_EQ(subgrad, (std::vector<double>{5, 2, 2}));
   EXPECT_DOUBLE_EQ(sum, 9.0);
   EXPECT_NE(readFile("swap.txt").find("\n c from 5.000000*\n*r1*in**s0**5.000000**"), std::string::npos);
}

namespace {

/* variables a b c r (indices 0..3); rows: and0 (r = a AND b, a handler that has no left-hand side), s0 [a c],
 * r1 [a c r] <= 3, s1 [b c]; slot positions s0 -> 0, s1 -> 1; records a {0}, b {1}, c {0,1}, r {} */
class SwapUpdateWithAnd : public SwapFixture
{
protected:
   void SetUp() override
   {
      SwapFixture::SetUp();
      readBoth(dataPath("swapand.cip"));
   }
};

}  // namespace

TEST_F(SwapUpdateWithAnd, NamesTheSlotRowsWithoutAWarningOfItsOwn)
{
   std::vector<int> status = {0, 0, 1, 0};
   std::vector<double> weight = {1, 1, 5, 1};
   std::vector<double> duals = {0, 0};
   std::vector<double> subgrad = {0, 0};
   double* dualsptr = duals.data();
   double sum = -99.0;
   int rows[] = {0, 2};
   SCIP_Var* buf[8];
   SCIP_Retcode rc = SCIP_ERROR;
   SCIP_Bool success;

   makeSol({1, 0, 0, 0});
   FILE* file = fopen("swap.txt", "w");
   ASSERT_NE(file, nullptr);

   /* warnings reach standard error here, as SCIP's query of the and-row shows */
   SCIPsetMessagehdlrQuiet(scip, FALSE);
   ASSERT_NE(captureStderr([&] { (void)SCIPconsGetLhs(scip, SCIPgetConss(scip)[0], &success); })
                .find("Cannot return lhs for constraint of type <and>"), std::string::npos);

   std::string err = captureStderr([&] {
      rc = SCIPsetdualmultipliers(scip, subscip, nullptr, rows, status.data(), 2, 1, sol, &dualsptr, subgrad.data(),
         weight.data(), &sum, buf, &file);
   });
   fclose(file);

   EXPECT_EQ(rc, SCIP_OKAY);
   EXPECT_EQ(err, "");
   /* the and-row is no slot row: s1 is the second slot row, and its name comes out */
   EXPECT_EQ(readFile("swap.txt"),
      "\n c from 5.000000*\n to a 1.000000*1.000000 hence difference of 4.000000*"
      "\n*r1*in**s0**2.000000**\n*r1*in**s1**2.000000**\n"
      "\n0=>2.000000 and dual multiplier*\n1=>2.000000 and dual multiplier*\n sumofduals = 4.000000");
   EXPECT_EQ(duals, (std::vector<double>{2, 2}));
}
