// Helpers of the tests of the multiplier, repair and solve routines.
#ifndef SLOTTEST_MODHELPERS_H
#define SLOTTEST_MODHELPERS_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dualclimb.h"
#include "scipapi.h"
#include "support.h"

namespace slottest {

/** the relaxator's slot record as its module lays it out; the getters of that module read it, which
 *  SlotRecords::attach checks for every record it makes */
struct SlotRecordLayout
{
   int nbadconss;
   int* consscontainingvar;
   int varindex;
};

/** slot records that a test hangs on variables; detach() (or the holder's end) takes them off again, which
 *  must happen while the variables live */
class SlotRecords
{
public:
   ~SlotRecords() { detach(); }

   /** takes the records off their variables; to be called before the variables are freed */
   void detach()
   {
      for( SCIP_Var* var : attached )
         SCIPvarSetData(var, nullptr);
      attached.clear();
   }

   /** hangs a record with the given slot positions and variable index on var */
   void attach(SCIP_Var* var, const std::vector<int>& slots, int varindex)
   {
      auto rec = std::make_unique<SlotRecordLayout>();
      auto positions = std::make_unique<std::vector<int>>(slots);

      rec->nbadconss = (int)positions->size();
      rec->consscontainingvar = positions->empty() ? nullptr : positions->data();
      rec->varindex = varindex;
      SCIP_VarData* data = reinterpret_cast<SCIP_VarData*>(rec.get());
      ASSERT_EQ(SCIPvardataGetnbadconssVarisin(data), rec->nbadconss);
      ASSERT_EQ(SCIPvardataGetconsscontainingvar(data), rec->consscontainingvar);
      ASSERT_EQ(SCIPvardatagetVarindex(data), varindex);
      SCIPvarSetData(var, data);
      attached.push_back(var);
      records.push_back(std::move(rec));
      lists.push_back(std::move(positions));
   }

   /** hangs on every variable of the current problem the record the relaxator would build: the slot
    *  positions (rows with left-hand side 1.0, in row order) of its occurrences, and its variable index */
   void attachAll(Scip* scip)
   {
      SCIP_Var** vars = SCIPgetVars(scip);
      int nvars = SCIPgetNVars(scip);
      SCIP_Cons** conss = SCIPgetConss(scip);
      int nconss = SCIPgetNConss(scip);
      std::map<int, std::vector<int>> slotsof;
      int slot = 0;

      for( int c = 0; c < nconss; ++c )
      {
         SCIP_Bool success;
         int n = 0;

         if( SCIPconsGetLhs(scip, conss[c], &success) != 1.0 )
            continue;
         ASSERT_EQ(SCIPgetConsNVars(scip, conss[c], &n, &success), SCIP_OKAY);
         std::vector<SCIP_Var*> cv((size_t)n + 1);
         ASSERT_EQ(SCIPgetConsVars(scip, conss[c], cv.data(), n, &success), SCIP_OKAY);
         for( int k = 0; k < n; ++k )
            slotsof[SCIPvarGetIndex(cv[(size_t)k])].push_back(slot);
         ++slot;
      }
      for( int v = 0; v < nvars; ++v )
         attach(vars[v], slotsof[SCIPvarGetIndex(vars[v])], SCIPvarGetIndex(vars[v]) - SCIPvarGetIndex(vars[0]));
   }

private:
   std::vector<SCIP_Var*> attached;
   std::vector<std::unique_ptr<SlotRecordLayout>> records;
   std::vector<std::unique_ptr<std::vector<int>>> lists;
};

/** the variable of the current problem with the given name */
inline SCIP_Var* varNamed(Scip* scip, const std::string& name)
{
   SCIP_Var** vars = SCIPgetVars(scip);

   for( int v = 0; v < SCIPgetNVars(scip); ++v )
      if( name == SCIPvarGetName(vars[v]) )
         return vars[v];
   return nullptr;
}

/** what SCIPprintSol writes for sol, zeros left out */
inline std::string printedSol(Scip* scip, SCIP_Sol* sol)
{
   char name[] = "/tmp/slottest-solXXXXXX";
   int fd = mkstemp(name);
   FILE* file = fdopen(fd, "w");
   std::string text;

   EXPECT_EQ(SCIPprintSol(scip, sol, file, FALSE), SCIP_OKAY);
   fclose(file);
   text = readFile(name);
   unlink(name);
   return text;
}

}  // namespace slottest

#endif
