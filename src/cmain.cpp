/**@file   cmain.cpp
 * @brief  entry of slotsolve: SCIP's shell with the default plug-ins and the relaxator "lagr"
 */

#include <cstdio>

#include "scipapi.h"
#include "dualclimb.h"

#define SLOT_SOURCE "cmain"

/** main's own check: on failure print the report, SCIP's text of the code, and leave with -1 */
#define MAIN_CALL(x)                                                                   \
   do                                                                                  \
   {                                                                                   \
      SCIP_Retcode _restat_ = (x);                                                     \
      if( _restat_ != SCIP_OKAY )                                                      \
      {                                                                                \
         SCIPmessagePrintErrorHeader(SLOT_SOURCE, __LINE__);                           \
         SCIPmessagePrintError("Error <%d> in function call\n", (int)_restat_);        \
         SCIPprintError(_restat_);                                                     \
         return -1;                                                                    \
      }                                                                                \
   }                                                                                   \
   while( FALSE )

/** the declarations we compile against were written for this SCIP release */
static bool scipVersionSupported(void)
{
   return SCIPmajorVersion() == SLOT_SCIP_VERSION_MAJOR && SCIPminorVersion() == SLOT_SCIP_VERSION_MINOR;
}

int main(int argc, char** argv)
{
   Scip* scip = NULL;

   if( !scipVersionSupported() )
   {
      fprintf(stderr, "slotsolve: built for SCIP %d.%d, but the SCIP library in use is %d.%d.%d\n",
         SLOT_SCIP_VERSION_MAJOR, SLOT_SCIP_VERSION_MINOR, SCIPmajorVersion(), SCIPminorVersion(),
         SCIPtechVersion());
      return -1;
   }

   MAIN_CALL( SCIPcreate(&scip) );
   MAIN_CALL( SCIPincludeDefaultPlugins(scip) );
   MAIN_CALL( SCIPincludeRelaxlagrangian(scip) );

   /* set before the shell reads any settings, so the user can still undo them */
   MAIN_CALL( SCIPsetIntParam(scip, "presolving/maxrestarts", 0) );
   MAIN_CALL( SCIPsetIntParam(scip, "presolving/maxrounds", 0) );

   MAIN_CALL( SCIPprocessShellArguments(scip, argc, argv, "scip.set") );

   MAIN_CALL( SCIPfree(&scip) );

   return 0;
}
