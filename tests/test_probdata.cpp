// Problem data builder: classification of the rows, the record, the builder's outputs and "probdata.txt".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support.h"
#include "slotmodel.h"

using namespace slottest;

namespace {

/** what one builder call made, given back when the last Built that holds it goes (the instance must live on) */
struct BuilderOutput
{
   Scip* scip = nullptr;
   SCIP_ProbData* probdata = nullptr;
   SCIP_Var** consvarbuf = nullptr;
   int* slotconsids = nullptr;
   int* startconsids = nullptr;

   // Runs when the last shared_ptr lets go, and hands all four outputs back in one
   // SCIPfreeprobdata call. The instance has to be alive at that moment, so a Built must go before
   // the fixture's TearDown; locals and temporaries of a test body do.
   ~BuilderOutput()
   {
      // scip stays null until the builder has succeeded, so after a failed call nothing is freed.
      if( scip != nullptr )
         SCIPfreeprobdata(scip, &probdata, &consvarbuf, &slotconsids, &startconsids);
   }
};

/** everything one builder call hands back, copied out of SCIP's buffers */
struct Built
{
   SCIP_Retcode rc = SCIP_ERROR;
   std::vector<int> slot;        // slotconsids
   std::vector<int> start;       // startconsids
   // Both counts start at -1, which no successful call can give, so an unfilled Built is not
   // mistaken for a problem without slot rows.
   int nslot = -1;
   int all = -1;
   std::vector<int> listn;
   std::vector<int> listids;
   std::vector<int> listinc;
   std::vector<int> storen;
   std::vector<int> arranged;
   int* goodof = nullptr;        // varinwhichgoodconss (SCIP's buffer, held by output)
   // Like goodof this is a borrowed pointer, valid while output or a copy of it lives; the vectors
   // above are independent copies.
   SCIP_Var** consvarbuf = nullptr;
   std::string log;
   // Shared rather than owned singly, so copying a Built does not free the builder's arrays twice.
   std::shared_ptr<BuilderOutput> output;
};

// Calls the builder once on the instance's current problem and copies the results. On failure only
// rc and the holder are set, and the counts keep their -1.
Built runBuilder(Scip* scip)
{
   Built b;
   int nconss = SCIPgetNConss(scip);

   // The holder exists before the call because the builder writes its pointers straight into the
   // holder's fields.
   b.output = std::make_shared<BuilderOutput>();
   b.rc = SCIPcreateprobdata(scip, &b.output->probdata, &b.output->consvarbuf, &b.output->slotconsids,
      &b.output->startconsids, nullptr);
   if( b.rc != SCIP_OKAY )
      return b;
   // Set only after success, which arms the destructor; from here on the arrays are given back
   // however the Built ends.
   b.output->scip = scip;
   SCIP_ProbData* probdata = b.output->probdata;
   int* slotconsids = b.output->slotconsids;
   int* startconsids = b.output->startconsids;
   b.consvarbuf = b.output->consvarbuf;
   b.nslot = SCIPgetNSlotConss(probdata);
   b.all = SCIPgetallnconsvars(probdata);
   b.slot.assign(slotconsids, slotconsids + b.nslot);
   // Slot rows and start rows split the constraints between them, so this array has nconss - nslot
   // entries. With 10 rows of which 7 are slot rows it holds 3 positions.
   b.start.assign(startconsids, startconsids + (nconss - b.nslot));
   b.listn.assign(SCIPlistnconsvars(probdata), SCIPlistnconsvars(probdata) + b.nslot);
   // The variable lists of all slot rows lie end to end here, so the length is the total number of
   // entries and not the number of rows.
   b.listids.assign(SCIPlistconsvarids(probdata), SCIPlistconsvarids(probdata) + b.all);
   b.listinc.assign(SCIPlistincreasing(probdata), SCIPlistincreasing(probdata) + b.nslot);
   b.storen.assign(SCIPprobdataGetStorenconsvars(probdata),
      SCIPprobdataGetStorenconsvars(probdata) + (nconss - b.nslot));
   b.arranged.assign(SCIPprobdataGetArrangedgoodconss(probdata),
      SCIPprobdataGetArrangedgoodconss(probdata) + (nconss - b.nslot));
   b.goodof = SCIPVarinwhichgoodconss(probdata);
   // Read at once, because the next builder call in the same directory rewrites the file.
   b.log = readFile("probdata.txt");
   return b;
}

/** one classification case: the problem and everything the builder must hand back for it */
struct Case
{
   std::string name;
   std::string lp;
   std::string log;
   // slot and start hold row positions in ascending order. listn has the length of each slot row,
   // listids their variable positions row after row, and listinc the running end offsets: lengths
   // 3 and 2 give 3, 5. storen and arranged are the start rows' lengths and positions sorted by
   // length, ties in position order: lengths 2, 1, 2, 1 at positions 0 to 3 give storen 1, 1, 2, 2
   // and arranged 1, 3, 0, 2.
   std::vector<int> slot, start, listn, listids, listinc, storen, arranged;
   // Lists only variables that occur in a good row. The position counts all rows, not just the
   // start rows: with good rows at 0 and 2 that share y, y maps to 2.
   std::map<int, int> goodof;    // variable index -> position of the last good row holding it
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Compares every expected field of the case with the builder's output. The name and lp fields are
// not read, so hand-built problems can use it too.
void expectBuilt(const Built& b, const Case& c)
{
   int sum = 0;

   // Has to stop the comparison on failure: goodof is still null then, and the loop at the end
   // would dereference it.
   ASSERT_EQ(b.rc, SCIP_OKAY);
   EXPECT_EQ(b.log, c.log);
   EXPECT_EQ(b.slot, c.slot);
   EXPECT_EQ(b.start, c.start);
   EXPECT_EQ(b.nslot, (int)c.slot.size());
   for( int n : c.listn )
      sum += n;
   // The total is derived from the expected lengths, so a case need not state it: lengths 3 and 2
   // require 5.
   EXPECT_EQ(b.all, sum);
   EXPECT_EQ(b.listn, c.listn);
   EXPECT_EQ(b.listids, c.listids);
   EXPECT_EQ(b.listinc, c.listinc);
   EXPECT_EQ(b.storen, c.storen);
   EXPECT_EQ(b.arranged, c.arranged);
   // Variables missing from the map are not checked, so a case makes no statement about their
   // entries.
   for( const auto& [var, pos] : c.goodof )
      EXPECT_EQ(b.goodof[var], pos) << "variable index " << var;
}

// Closes every LP text below and declares x, y and z in the order of the objective, which gives
// them the positions 0, 1 and 2 used in the expected lists.
const char* kVars = "Binary\n x y z\nEnd\n";

// A left-hand side of exactly 1 makes a slot row, whatever the right-hand side; 1.0000000000000002
// already makes a start row. The start rows with <= here are good and get a "name->" line in the
// log, those with >= are bad and get none. The log gives start row lengths in position order,
// before sorting: "3 1 2" stands beside a storen of 1, 2, 3. A variable repeated in a slot row is
// kept, so x + x + y counts as 3 entries.
const Case kCases[] = {
   {"SlotRowsFirstAndLast",
    std::string("Minimize\n obj: x + y + z\nSubject To\n c0: x + y + z = 1\n c1: x + y <= 1\n c2: 2 x + 3 z >= 2\n"
       " c3: y + z = 1\n") + kVars,
    "2 nslot conss, 2 nstart conss\n2 2 \nc1->(t_x in 0)(t_y in 1)\nall = 5\n 3 t_x t_y t_z  2 t_y t_z \n"
    " Increasing order :\n\n",
    {0, 3}, {1, 2}, {3, 2}, {0, 1, 2, 1, 2}, {3, 5}, {2, 2}, {1, 2}, {{0, 1}, {1, 1}}},
   {"NoConstraintAtAll",
    std::string("Minimize\n obj: x + y + z\nSubject To\n") + kVars,
    "0 nslot conss, 0 nstart conss\n\nall = 0\n\n Increasing order :\n\n",
    {}, {}, {}, {}, {}, {}, {}, {}},
   {"NoSlotRow",
    std::string("Minimize\n obj: x + y + z\nSubject To\n g: x + y <= 1\n h: x + y + z >= 2\n") + kVars,
    "0 nslot conss, 2 nstart conss\n2 3 \ng->(t_x in 0)(t_y in 1)\nall = 0\n\n Increasing order :\n\n",
    {}, {0, 1}, {}, {}, {}, {2, 3}, {0, 1}, {{0, 0}, {1, 0}}},
   {"OnlySlotRows",
    std::string("Minimize\n obj: x + y + z\nSubject To\n a: x + y >= 1\n b: z = 1\n") + kVars,
    "2 nslot conss, 0 nstart conss\n\nall = 3\n 2 t_x t_y  1 t_z \n Increasing order :\n\n",
    {0, 1}, {}, {2, 1}, {0, 1, 2}, {2, 3}, {}, {}, {}},
   {"NoToleranceAboveOne",
    std::string("Minimize\n obj: x + y + z\nSubject To\n a: x + y >= 1.0000000000000002\n b: x + y >= 1\n") + kVars,
    "1 nslot conss, 1 nstart conss\n2 \nall = 2\n 2 t_x t_y \n Increasing order :\n\n",
    {1}, {0}, {2}, {0, 1}, {2}, {2}, {0}, {}},
   {"StartRowsSortedByLength",
    std::string("Minimize\n obj: x + y + z\nSubject To\n s0: x >= 1\n s1: y >= 1\n s2: z >= 1\n s3: x + z >= 1\n"
       " l4: x + y + z >= 2\n s5: x + y = 1\n l6: y <= 1\n s7: y + z = 1\n s8: x = 1\n l9: x + z >= 0\n") + kVars,
    "7 nslot conss, 3 nstart conss\n3 1 2 \nl6->(t_y in 1)\nall = 10\n 1 t_x  1 t_y  1 t_z  2 t_x t_z  2 t_x t_y "
    " 2 t_y t_z  1 t_x \n Increasing order :\n\n",
    {0, 1, 2, 3, 5, 7, 8}, {4, 6, 9}, {1, 1, 1, 2, 2, 2, 1}, {0, 1, 2, 0, 2, 0, 1, 1, 2, 0},
    {1, 2, 3, 5, 7, 9, 10}, {1, 2, 3}, {6, 9, 4}, {{1, 6}}},
   {"EqualLengthsKeepPositionOrder",
    std::string("Minimize\n obj: x + y + z\nSubject To\n a: x + y >= 0\n b: x >= 0\n c: y + z >= 0\n d: z >= 0\n") + kVars,
    "0 nslot conss, 4 nstart conss\n2 1 2 1 \nall = 0\n\n Increasing order :\n\n",
    {}, {0, 1, 2, 3}, {}, {}, {}, {1, 1, 2, 2}, {1, 3, 0, 2}, {}},
   {"VariableInTwoGoodRowsKeepsTheLater",
    std::string("Minimize\n obj: x + y + z\nSubject To\n g0: x + y <= 1\n s: x + z = 1\n g2: y + z <= 1\n") + kVars,
    "1 nslot conss, 2 nstart conss\n2 2 \ng0->(t_x in 0)(t_y in 1)\ng2->(t_y in 1)(t_z in 2)\nall = 2\n 2 t_x t_z \n"
    " Increasing order :\n\n",
    {1}, {0, 2}, {2}, {0, 2}, {2}, {2, 2}, {0, 2}, {{0, 0}, {1, 2}, {2, 2}}},
   {"RepeatedVariablesInSlotRows",
    std::string("Minimize\n obj: x + y + z\nSubject To\n a: x + x + y >= 1\n b: x + z >= 1\n") + kVars,
    "2 nslot conss, 0 nstart conss\n\nall = 5\n 3 t_x t_x t_y  2 t_x t_z \n Increasing order :\n\n",
    {0, 1}, {}, {3, 2}, {0, 0, 1, 0, 2}, {3, 5}, {}, {}, {}},
};

class ProbdataCases : public ScipTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ProbdataCases, RecordOutputsAndLog)
{
   // The problem is transformed first, hence the "t_" in front of the variable names in the
   // expected logs.
   readLpTransformed(GetParam().lp);
   // The temporary Built lasts until the end of this statement, so goodof is still valid during
   // the comparison and is freed while scip exists.
   expectBuilt(runBuilder(scip), GetParam());
}

// The case names become part of the test names, so they must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Lp, ProbdataCases, ::testing::ValuesIn(kCases),
   [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

/** problems built row by row, for rows an LP file cannot express */
class ProbdataBuilt : public ScipTest
{
protected:
   // Creates the first n of the four named binary variables, so n may be at most 4. The references
   // stay in vars until TearDown.
   void makeVars(int n)
   {
      const char* names[] = {"x", "y", "z", "w"};

      ASSERT_EQ(SCIPcreateProbBasic(scip, "built"), SCIP_OKAY);
      for( int i = 0; i < n; ++i )
      {
         SCIP_Var* var;
         ASSERT_EQ(SCIPcreateVarBasic(scip, &var, names[i], 0.0, 1.0, 1.0, SCIP_VARTYPE_BINARY), SCIP_OKAY);
         ASSERT_EQ(SCIPaddVar(scip, var), SCIP_OKAY);
         vars.push_back(var);
      }
   }
   // Adds the row and drops the creator's reference, leaving the problem as its holder. The
   // pointer is passed by value, so the caller's copy is stale afterwards and may only be
   // overwritten.
   void add(SCIP_Cons* cons)
   {
      ASSERT_EQ(SCIPaddCons(scip, cons), SCIP_OKAY);
      ASSERT_EQ(SCIPreleaseCons(scip, &cons), SCIP_OKAY);
   }
   // Gives every variable the coefficient 1; an empty list makes a row without variables.
   void addLinear(const char* name, std::vector<SCIP_Var*> vs, double lhs, double rhs)
   {
      SCIP_Cons* cons;
      std::vector<double> vals(vs.size(), 1.0);
      ASSERT_EQ(SCIPcreateConsBasicLinear(scip, &cons, name, (int)vs.size(), vs.data(), vals.data(), lhs, rhs),
         SCIP_OKAY);
      add(cons);
   }
   void transform()
   {
      ASSERT_EQ(SCIPtransformProb(scip), SCIP_OKAY);
   }
   // The variable references must go while the instance still exists, so they are released before
   // the base class cleans up. EXPECT rather than ASSERT lets the remaining releases and the base
   // TearDown run after a failure.
   void TearDown() override
   {
      for( SCIP_Var*& var : vars )
         EXPECT_EQ(SCIPreleaseVar(scip, &var), SCIP_OKAY);
      ScipTest::TearDown();
   }
   std::vector<SCIP_Var*> vars;
};

TEST_F(ProbdataBuilt, RangedRowAndEmptySlotRows)
{
   makeVars(2);
   addLinear("empty0", {}, 1.0, 1.0);
   addLinear("range", {vars[0], vars[1]}, 1.0, 3.0);
   addLinear("empty2", {}, 1.0, 2.0);
   addLinear("pack", {vars[0], vars[1]}, -SCIPinfinity(scip), 1.0);
   transform();

   // The empty rows have left-hand side 1 and so are slot rows of length 0: they add nothing to
   // listids and repeat the offset in listinc, giving 0, 2, 2. The ranged row from 1 to 3 is a
   // slot row as well.
   Case expected{"", "",
      "3 nslot conss, 1 nstart conss\n2 \npack->(t_x in 0)(t_y in 1)\nall = 2\n 0  2 t_x t_y  0 \n"
      " Increasing order :\n\n",
      {0, 1, 2}, {3}, {0, 2, 0}, {0, 1}, {0, 2, 2}, {2}, {3}, {{0, 3}, {1, 3}}};
   expectBuilt(runBuilder(scip), expected);
}

// Runs one row of each kind through the builder to show that the class follows from the sides each
// handler stands for, not from the handler itself: the three varbound rows fall into three
// different classes.
TEST_F(ProbdataBuilt, ClassByConstraintHandler)
{
   SCIP_Cons* cons;
   SCIP_Longint weights[] = {2, 3};

   makeVars(3);
   SCIP_Var* xy[] = {vars[0], vars[1]};
   SCIP_Var* yz[] = {vars[1], vars[2]};
   ASSERT_EQ(SCIPcreateConsBasicSetpart(scip, &cons, "part", 2, xy), SCIP_OKAY);
   add(cons);
   ASSERT_EQ(SCIPcreateConsBasicSetpack(scip, &cons, "pack", 2, yz), SCIP_OKAY);
   add(cons);
   ASSERT_EQ(SCIPcreateConsBasicSetcover(scip, &cons, "cover", 2, yz), SCIP_OKAY);
   add(cons);
   ASSERT_EQ(SCIPcreateConsBasicLogicor(scip, &cons, "lor", 2, xy), SCIP_OKAY);
   add(cons);
   ASSERT_EQ(SCIPcreateConsBasicKnapsack(scip, &cons, "knap", 2, xy, weights, 4), SCIP_OKAY);
   add(cons);
   // Stands for z + x >= 1, a slot row. Its variable comes before the bounding variable, so
   // listids gets 2, 0 for it.
   ASSERT_EQ(SCIPcreateConsBasicVarbound(scip, &cons, "vbslot", vars[2], vars[0], 1.0, 1.0, SCIPinfinity(scip)),
      SCIP_OKAY);
   add(cons);
   // Stands for x + 2 z <= 2, a good row. Being later than knap, it takes over x's entry, which
   // moves from 4 to 6.
   ASSERT_EQ(SCIPcreateConsBasicVarbound(scip, &cons, "vbgood", vars[0], vars[2], 2.0, -SCIPinfinity(scip), 2.0),
      SCIP_OKAY);
   add(cons);
   // Stands for x + y >= 0.5: a left-hand side other than 1 and no right-hand side, so it is a
   // start row without a "name->" line.
   ASSERT_EQ(SCIPcreateConsBasicVarbound(scip, &cons, "vbbad", vars[0], vars[1], 1.0, 0.5, SCIPinfinity(scip)),
      SCIP_OKAY);
   add(cons);
   transform();

   // SCIP lists the constraints of a problem in the order they were added
   Case expected{"", "",
      "4 nslot conss, 4 nstart conss\n2 2 2 2 \npack->(t_y in 1)(t_z in 2)\nknap->(t_x in 0)(t_y in 1)\n"
      "vbgood->(t_x in 0)(t_z in 2)\nall = 8\n 2 t_x t_y  2 t_y t_z  2 t_x t_y  2 t_z t_x \n Increasing order :\n\n",
      {0, 2, 3, 5}, {1, 4, 6, 7}, {2, 2, 2, 2}, {0, 1, 1, 2, 0, 1, 2, 0}, {2, 4, 6, 8}, {2, 2, 2, 2}, {1, 4, 6, 7},
      {{0, 6}, {1, 4}, {2, 6}}};
   expectBuilt(runBuilder(scip), expected);
}

// SCIP's left-hand-side query warns for every row of a kind it does not know; the builder does not ask such
// rows, which are start and bad rows all the same, so that a call at every node adds nothing to the log
TEST_F(ProbdataBuilt, UnknownKindIsStartAndBadWithoutWarnings)
{
   std::string out;
   Built b;

   readLpTransformed("Minimize\n obj: x + y\nSubject To\n a: x + y >= 1\nBinary\n x y\nSOS\n s1: S1:: x:1 y:2\nEnd\n");
   // Messages are switched on again, since with a quiet handler the absence of warnings would
   // prove nothing.
   SCIPsetMessagehdlrQuiet(scip, FALSE);
   out = captureStderr([&] { b = runBuilder(scip); });

   EXPECT_EQ(countOf(out, "Cannot return lhs"), 0u) << out;
   Case expected{"", "", "1 nslot conss, 1 nstart conss\n2 \nall = 2\n 2 t_x t_y \n Increasing order :\n\n",
      {0}, {1}, {2}, {0, 1}, {2}, {2}, {1}, {}};
   expectBuilt(b, expected);
}

TEST_F(ProbdataBuilt, SecondCallRewritesTheLog)
{
   readLpTransformed(kCases[0].lp);
   // The old text is longer than the new log, so a builder that overwrote without truncating would
   // leave a visible tail.
   writeFile("probdata.txt", "text of an earlier run that is longer than the log of this one\n"
      "text of an earlier run that is longer than the log of this one\n"
      "text of an earlier run that is longer than the log of this one\n");
   Built first = runBuilder(scip);
   Built second = runBuilder(scip);

   expectBuilt(second, kCases[0]);
   // the first call's arrays stay allocated and untouched by the second
   EXPECT_NE(first.goodof, second.goodof);
   // x lies in c1, the good row at position 1; the value must survive the second call.
   EXPECT_EQ(first.goodof[0], 1);
}

// Set-covering and logic-or rows may list negated variables, whose SCIP index lies outside the variable
// array; the builder must neither write nor read a good-row entry for them.
TEST_F(ProbdataBuilt, NegatedVariablesInSlotAndGoodRows)
{
   SCIP_Cons* cons;
   SCIP_Var* negx;
   SCIP_Var* negy;
   SCIP_Var* negz;

   makeVars(3);
   ASSERT_EQ(SCIPgetNegatedVar(scip, vars[0], &negx), SCIP_OKAY);
   ASSERT_EQ(SCIPgetNegatedVar(scip, vars[1], &negy), SCIP_OKAY);
   ASSERT_EQ(SCIPgetNegatedVar(scip, vars[2], &negz), SCIP_OKAY);
   SCIP_Var* lorvars[] = {vars[0], negy};
   SCIP_Var* covvars[] = {negz, negx, vars[1]};
   SCIP_Var* packvars[] = {negx, vars[1], negz};
   // The row order fixes the expected positions: lor 0, pack 1, cover 2. The slot rows' five
   // entries are x, not y, not z, not x, y, so only entries 0 and 4 are plain variables.
   ASSERT_EQ(SCIPcreateConsBasicLogicor(scip, &cons, "lor", 2, lorvars), SCIP_OKAY);
   add(cons);
   ASSERT_EQ(SCIPcreateConsBasicSetpack(scip, &cons, "pack", 3, packvars), SCIP_OKAY);
   add(cons);
   ASSERT_EQ(SCIPcreateConsBasicSetcover(scip, &cons, "cover", 3, covvars), SCIP_OKAY);
   add(cons);
   transform();

   SCIP_Var** tvars = SCIPgetVars(scip);
   int base = SCIPvarGetIndex(tvars[0]);
   int nvars = SCIPgetNVars(scip);
   ASSERT_EQ(nvars, 3);

   Built b = runBuilder(scip);
   ASSERT_EQ(b.rc, SCIP_OKAY);
   EXPECT_EQ(b.slot, (std::vector<int>{0, 2}));
   EXPECT_EQ(b.start, (std::vector<int>{1}));
   EXPECT_EQ(b.listn, (std::vector<int>{2, 3}));
   ASSERT_EQ(b.listids.size(), 5u);
   // plain variables keep their array positions; the negations fall outside the array
   EXPECT_EQ(b.listids[0], 0);
   EXPECT_EQ(b.listids[4], 1);
   for( int p : {1, 2, 3} )
   {
      EXPECT_TRUE(b.listids[(size_t)p] < 0 || b.listids[(size_t)p] >= nvars) << p;
   }
   // y is the only plain variable in pack, so it alone gets that row's position 1.
   EXPECT_EQ(b.goodof[1], 1);
   // no good-row entry was made for a negation whose index would land on another variable
   for( int v = 0; v < nvars; ++v )
   {
      if( v != 1 )
      {
         EXPECT_NE(b.goodof[v], 1) << v;
      }
   }
   EXPECT_NE(b.log.find("(t_y in 1)"), std::string::npos) << b.log;
   (void)base;
}

}  // namespace
