// The one-pass slot records and the sorted start rows equal what the straightforward loops give: every
// variable queried against every slot row, and adjacent-swap passes over the start-row lengths.
#include <cstdlib>
#include <vector>

#include "support.h"
#include "dualclimb.h"
#include "slotmodel.h"

using namespace slottest;

namespace {

struct Reference
{
   bool checked = false;
   int nvars = 0;
   int mismatches = 0;
   int nonempty = 0;
   bool sortmatches = false;
};

Reference* gRef = nullptr;

/** slot positions of the occurrences of the variable with index w, one query of every slot row per variable */
std::vector<int> slotsRowByRow(Scip* scip, const int* slotconsids, int nslot, SCIP_Var** buf, int w, int base)
{
   std::vector<int> slots;
   SCIP_Cons** conss = SCIPgetConss(scip);

   for( int s = 0; s < nslot; ++s )
   {
      SCIP_Bool success;
      int n = 0;

      EXPECT_EQ(SCIPgetConsNVars(scip, conss[slotconsids[s]], &n, &success), SCIP_OKAY);
      EXPECT_EQ(SCIPgetConsVars(scip, conss[slotconsids[s]], buf, n, &success), SCIP_OKAY);
      for( int k = 0; k < n; ++k )
         if( SCIPvarGetIndex(buf[k]) - base == w )
            slots.push_back(s);
   }
   return slots;
}

/** runs right after "lagr" at the root and compares its records with the straightforward loops */
SCIP_DECL_RELAXEXEC(referenceExec)
{
   (void)relax;
   (void)lowerbound;
   *result = SCIP_DIDNOTRUN;
   if( gRef == nullptr || gRef->checked || SCIPgetDepth(scip) != 0 )
      return SCIP_OKAY;
   gRef->checked = true;

   SCIP_ProbData* probdata;
   SCIP_Var** consvarbuf;
   int* slotconsids;
   int* startconsids;
   EXPECT_EQ(SCIPcreateprobdata(scip, &probdata, &consvarbuf, &slotconsids, &startconsids, nullptr), SCIP_OKAY);

   SCIP_Var** vars = SCIPgetVars(scip);
   int nvars = SCIPgetNVars(scip);
   int nslot = SCIPgetNSlotConss(probdata);
   int base = SCIPvarGetIndex(vars[0]);
   std::vector<SCIP_Var*> buf(1000);

   gRef->nvars = nvars;
   for( int v = 0; v < nvars; ++v )
   {
      SCIP_VarData* data = SCIPvarGetData(vars[v]);
      std::vector<int> expected = slotsRowByRow(scip, slotconsids, nslot, buf.data(), SCIPvarGetIndex(vars[v]) - base,
         base);
      int* entries = SCIPvardataGetconsscontainingvar(data);
      std::vector<int> got(entries, entries + SCIPvardataGetnbadconssVarisin(data));

      if( got != expected || SCIPvardatagetVarindex(data) != SCIPvarGetIndex(vars[v]) - base )
         ++gRef->mismatches;
      if( !got.empty() )
         ++gRef->nonempty;
   }

   // adjacent-swap passes, a pair swapped only when its left length is strictly greater
   int nstart = SCIPgetNConss(scip) - nslot;
   std::vector<int> lengths(nstart);
   std::vector<int> order(startconsids, startconsids + nstart);
   for( int i = 0; i < nstart; ++i )
   {
      SCIP_Bool success;
      EXPECT_EQ(SCIPgetConsNVars(scip, SCIPgetConss(scip)[startconsids[i]], &lengths[i], &success), SCIP_OKAY);
   }
   for( int pass = nstart - 1; pass >= 1; --pass )
      for( int i = 0; i < pass; ++i )
         if( lengths[i] > lengths[i + 1] )
         {
            std::swap(lengths[i], lengths[i + 1]);
            std::swap(order[i], order[i + 1]);
         }
   int* sorted = SCIPprobdataGetStorenconsvars(probdata);
   int* arranged = SCIPprobdataGetArrangedgoodconss(probdata);
   gRef->sortmatches = std::vector<int>(sorted, sorted + nstart) == lengths
      && std::vector<int>(arranged, arranged + nstart) == order;
   SCIPfreeprobdata(scip, &probdata, &consvarbuf, &slotconsids, &startconsids);

   return SCIP_OKAY;
}

class Equivalence : public ScipTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// generated models as SCIP holds them at the root, conflict rows on negated variables included
TEST_P(Equivalence, RecordsAndSortedStartRowsEqualTheStraightforwardLoops)
{
   const std::string gen = std::string("python3 ") + SLOTSOLVE_SOURCE_DIR + "/bench/gen_models.py " + GetParam()
      + " -o gen.lp";
   ASSERT_EQ(system(gen.c_str()), 0);

   SCIP_Relax* relax = nullptr;
   ASSERT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
   ASSERT_EQ(SCIPincludeRelaxBasic(scip, &relax, "reference", "reference loops", 536870910, 0, referenceExec,
         nullptr), SCIP_OKAY);
   heuristicsOff(scip);
   ASSERT_EQ(SCIPreadProb(scip, "gen.lp", nullptr), SCIP_OKAY);

   Reference ref;
   gRef = &ref;
   captureStdout([&] { ASSERT_EQ(SCIPsolve(scip), SCIP_OKAY); });
   gRef = nullptr;

   ASSERT_TRUE(ref.checked) << "the root was never processed";
   EXPECT_EQ(ref.mismatches, 0);
   EXPECT_GT(ref.nonempty, 0);
   EXPECT_TRUE(ref.sortmatches);
}

INSTANTIATE_TEST_SUITE_P(Generated, Equivalence,
   ::testing::Values("gap --vars 300 --seed 4", "exams --vars 400 --seed 9", "exams --vars 150 --seed 2"),
   [](const ::testing::TestParamInfo<const char*>& info) { return "model" + std::to_string(info.index); });
