// Relaxators of the tests' own around "lagr": one that reads the root's bound right after it, and a hook
// that SCIPcopy takes into the relaxator's copy, so that a test acts inside the copy's solves (sets a limit,
// lets time pass, adds a solution, presses Ctrl-C) at a point that does not depend on the machine's speed.
#ifndef SLOTTEST_RELAXPROBES_H
#define SLOTTEST_RELAXPROBES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dualclimb.h"
#include "scipapi.h"
#include "support.h"

namespace slottest {

/** right below lagr's priority (536870911, SCIP's highest): SCIP calls relaxators by falling priority */
constexpr int kAfterLagr = 536870910;

/*
 * the root's bound right after lagr
 */

struct RootBoundProbe
{
   SCIP_Real bound = NAN;        // the root node's lower bound (transformed space) after lagr's first call
};

inline SCIP_DECL_RELAXEXEC(rootBoundProbeExec)
{
   RootBoundProbe* probe = reinterpret_cast<RootBoundProbe*>(SCIPrelaxGetData(relax));

   (void)lowerbound;
   if( SCIPgetDepth(scip) == 0 && std::isnan(probe->bound) )
      probe->bound = SCIPnodeGetLowerbound(SCIPgetCurrentNode(scip));
   *result = SCIP_DIDNOTRUN;
   return SCIP_OKAY;
}

inline void includeRootBoundProbe(Scip* scip, RootBoundProbe* probe)
{
   SCIP_Relax* relax = nullptr;

   ASSERT_EQ(SCIPincludeRelaxBasic(scip, &relax, "rootbound", "root bound after lagr", kAfterLagr, 0,
         rootBoundProbeExec, reinterpret_cast<SCIP_RelaxData*>(probe)), SCIP_OKAY);
}

/*
 * a hand inside the relaxator's copy
 */

/** what a test does in the copies of lagr; solve counts the solves of one copy from 1, one per iteration */
struct CopyHook
{
   std::function<void(Scip* copy, int solve)> atStart;  // as every solve starts, its limits set
   std::function<void(Scip* copy, int solve)> atRoot;   // at the copy's root before its LP, if the solve gets there
   std::function<void(Scip* copy, int solve)> atEnd;    // as the solve's data is freed (its status is final)
   Scip* main = nullptr;
   int nsolves = 0;
   bool rootdone = false;
};

inline SCIP_DECL_RELAXEXEC(copyHookExec)
{
   CopyHook* hook = reinterpret_cast<CopyHook*>(SCIPrelaxGetData(relax));

   (void)lowerbound;
   *result = SCIP_DIDNOTRUN;
   if( scip != hook->main && SCIPgetDepth(scip) == 0 && !hook->rootdone )
   {
      hook->rootdone = true;
      if( hook->atRoot )
         hook->atRoot(scip, hook->nsolves);
   }
   return SCIP_OKAY;
}

inline SCIP_DECL_RELAXINITSOL(copyHookInitsol)
{
   CopyHook* hook = reinterpret_cast<CopyHook*>(SCIPrelaxGetData(relax));

   if( scip != hook->main )
   {
      ++hook->nsolves;
      hook->rootdone = false;
      if( hook->atStart )
         hook->atStart(scip, hook->nsolves);
   }
   return SCIP_OKAY;
}

inline SCIP_DECL_RELAXEXITSOL(copyHookExitsol)
{
   CopyHook* hook = reinterpret_cast<CopyHook*>(SCIPrelaxGetData(relax));

   if( scip != hook->main && hook->atEnd )
      hook->atEnd(scip, hook->nsolves);
   return SCIP_OKAY;
}

inline SCIP_Retcode copyHookInclude(Scip* scip, CopyHook* hook);

inline SCIP_DECL_RELAXCOPY(copyHookCopy)
{
   CopyHook* hook = reinterpret_cast<CopyHook*>(SCIPrelaxGetData(relax));

   hook->nsolves = 0;
   return copyHookInclude(scip, hook);
}

inline SCIP_Retcode copyHookInclude(Scip* scip, CopyHook* hook)
{
   SCIP_Relax* relax = nullptr;
   SCIP_Retcode rc;

   /* root only, before the LP; in the main instance it does nothing */
   rc = SCIPincludeRelaxBasic(scip, &relax, "copyhook", "the test's hand in lagr's copy", 1, 0, copyHookExec,
      reinterpret_cast<SCIP_RelaxData*>(hook));
   if( rc == SCIP_OKAY )
      rc = SCIPsetRelaxCopy(scip, relax, copyHookCopy);
   if( rc == SCIP_OKAY )
      rc = SCIPsetRelaxInitsol(scip, relax, copyHookInitsol);
   if( rc == SCIP_OKAY )
      rc = SCIPsetRelaxExitsol(scip, relax, copyHookExitsol);
   return rc;
}

/** hooks into the copies that lagr makes of main */
inline void includeCopyHook(Scip* main, CopyHook* hook)
{
   hook->main = main;
   ASSERT_EQ(copyHookInclude(main, hook), SCIP_OKAY);
}

/*
 * an in-process solve with lagr
 */

/**
 * A SCIP instance as slotsolve makes it, with lagr, the root-bound probe after it and the hook in its copies;
 * heuristics, separators and conflict analysis off, so that a small problem reaches lagr at the root and the
 * copies keep exactly the file's rows. The hook records the status that every solve of a copy ended with.
 */
class LagrInProcess : public ScipTest
{
protected:
   void SetUp() override
   {
      ScipTest::SetUp();
      ASSERT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
      includeRootBoundProbe(scip, &root);
      includeCopyHook(scip, &hook);
      plainSearch(scip);
      hook.atEnd = [this](Scip* copy, int) { ends.push_back(SCIPgetStatus(copy)); };
   }

   /** reads the problem file and solves it, the screen output captured; a failure inside the copies' hooks
    *  reports there, so on a failure the output goes to standard error */
   void solve(const std::string& file)
   {
      std::string out;

      ASSERT_EQ(SCIPreadProb(scip, file.c_str(), nullptr), SCIP_OKAY);
      out = captureStdout([&] { ASSERT_EQ(SCIPsolve(scip), SCIP_OKAY); });
      if( HasFailure() )
         std::cerr << out;
   }

   /** the Lagrangian values of dual.txt, one per iteration */
   static std::vector<double> lagrValues()
   {
      std::vector<double> values;

      for( const auto& line : lines(readFile("dual.txt")) )
         values.push_back(std::strtod(line.c_str(), nullptr));
      return values;
   }

   /** a relaxator's bound may lie slightly below the exact value, to cover rounding */
   static void expectBoundNear(double bound, double expected, const std::string& what)
   {
      double tol = 1e-6 * std::max(1.0, std::fabs(expected));

      EXPECT_GE(bound, expected - tol) << what;
      EXPECT_LE(bound, expected + 1e-9 * std::max(1.0, std::fabs(expected))) << what;
   }

   RootBoundProbe root;
   CopyHook hook;
   std::vector<SCIP_STATUS> ends;   // per solve of the copy, in order
};

}  // namespace slottest

#endif
