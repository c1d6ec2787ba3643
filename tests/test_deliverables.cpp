#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

using namespace slottest;

namespace {

struct Command
{
   int status;
   std::string out;
};

Command run(const std::string& cmd)
{
   Command result{-1, ""};
   FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
   char buf[4096];
   size_t n;

   if( pipe == nullptr )
      return result;
   while( (n = fread(buf, 1, sizeof(buf), pipe)) > 0 )
      result.out.append(buf, n);
   result.status = pclose(pipe);
   return result;
}

struct Symbol
{
   char type;
   std::string size;
};

/** defined symbols of an object or program: name -> type and size (nm's output, demangled or not) */
std::map<std::string, Symbol> definedSymbols(const std::string& path, bool demangle)
{
   std::map<std::string, Symbol> symbols;
   Command nm = run(std::string("nm --defined-only -S ") + (demangle ? "-C " : "") + "'" + path + "'");

   EXPECT_EQ(nm.status, 0) << nm.out;
   for( const std::string& line : lines(nm.out) )
   {
      std::istringstream in(line);
      std::string addr;
      std::string size;
      std::string type;

      /* "addr size type name" or, without a size, "addr type name" */
      in >> addr >> size;
      if( size.size() == 1 )
      {
         type = size;
         size = "";
      }
      else
         in >> type;
      std::string name;
      std::getline(in >> std::ws, name);
      symbols[name] = Symbol{type[0], size};
   }
   return symbols;
}

/** the global functions each module exports, as the demangler writes them */
const std::map<std::string, std::set<std::string>> exported = {
   {"slotmodel", {
      "SCIPcreateprobdata(Scip*, SCIP_ProbData**, SCIP_Var***, int**, int**, int*)",
      "SCIPfreeprobdata(Scip*, SCIP_ProbData**, SCIP_Var***, int**, int**)",
      "SCIPgetNSlotConss(SCIP_ProbData*)",
      "SCIPgetallnconsvars(SCIP_ProbData*)",
      "SCIPlistnconsvars(SCIP_ProbData*)",
      "SCIPlistconsvarids(SCIP_ProbData*)",
      "SCIPlistincreasing(SCIP_ProbData*)",
      "SCIPprobdataGetStorenconsvars(SCIP_ProbData*)",
      "SCIPprobdataGetArrangedgoodconss(SCIP_ProbData*)",
      "SCIPVarinwhichgoodconss(SCIP_ProbData*)",
      "SCIPslotgetvarids(SCIP_ProbData*)",
      "GetNGoodandNbad(Scip*, int*, int*, SCIP_ProbData**)",
      "probdataCreate(Scip*, SCIP_ProbData**, SCIP_Cons**, int, int)",
      "probdataFree(Scip*, SCIP_ProbData**)",
      "SCIPconsGetMultiplier(Scip*, SCIP_Cons**, double, double, double, unsigned int, double)",
      "getnorm(double*, int)",
      "SCIPgetSubgradients(Scip*, int, int*, int*, int*, int*)",
      "SCIPsetdualmultipliers(Scip*, Scip*, SCIP_VarData*, int*, int*, int, int, SCIP_Sol*, double**, double*, "
         "double*, double*, SCIP_Var**, _IO_FILE**)",
      "SCIPgetFeasUpperbound(Scip*, SCIP_VarData**, SCIP_Var***, int**, int, int*, int*, int*, int*, _IO_FILE**, "
         "double*, double*, SCIP_Sol**)",
      "scipgetsolutions(Scip*, SCIP_Var**, double**, double*, double*, double, SCIP_Sol**)"}},
   {"dualclimb", {
      "SCIPincludeRelaxlagrangian",
      "SCIPvardataGetnbadconssVarisin(SCIP_VarData*)",
      "SCIPvardataGetconsscontainingvar(SCIP_VarData*)",
      "SCIPvardatagetVarindex(SCIP_VarData*)",
      "printTheArray(int*, int)",
      "generateAllBinaryStrings(int, int**, int, int)"}},
   {"colstore", {
      "SCIPvardataCreateLagrangian(Scip*, SCIP_VarData*, SCIP_Var**, int, int)",
      "vardataDelete(Scip*, SCIP_VarData**)",
      "vardatafree(Scip*, SCIP_VarData**)",
      "SCIPvardataGetSlotConss(SCIP_VarData*)",
      "SCIPvardataGetnVarSlotConss(SCIP_VarData*)",
      "SCIPvardataGetconsids(SCIP_VarData*)",
      "SCIPvardataGetVarID(SCIP_VarData*)",
      "SCIPvarGetQuotient(SCIP_VarData*)",
      "SCIPvaridentifier(Scip*, SCIP_VarData*, SCIP_Var**, SCIP_Var**, int*, int*, int)",
      "SCIPvarchangeDuals(Scip*, SCIP_Var**, double*, double*)"}}};

/** installs the build into the test's directory once per test */
class Deliverables : public TempDirTest
{
protected:
   void SetUp() override
   {
      TempDirTest::SetUp();
      prefix = dir + "/prefix";
      Command install = run("cmake --install '" + std::string(SLOTSOLVE_BINARY_DIR) + "' --prefix '" + prefix + "'");
      ASSERT_EQ(install.status, 0) << install.out;
   }

   std::string object(const std::string& module) { return prefix + "/lib/slotsolve/" + module + ".o"; }

   std::string prefix;
};

std::set<std::string> globalFunctions(const std::map<std::string, Symbol>& symbols)
{
   std::set<std::string> names;

   for( const auto& entry : symbols )
      if( entry.second.type == 'T' )
         names.insert(entry.first);
   return names;
}

}  // namespace

TEST_F(Deliverables, TheInstallationHoldsTheProgramTheObjectsAndTheHeaders)
{
   for( const char* path : {"bin/slotsolve", "lib/slotsolve/slotmodel.o", "lib/slotsolve/dualclimb.o",
           "lib/slotsolve/colstore.o", "include/slotsolve/slotmodel.h", "include/slotsolve/dualclimb.h",
           "include/slotsolve/colstore.h", "include/slotsolve/scipapi.h"} )
      EXPECT_TRUE(fileExists(prefix + "/" + path)) << path;

   /* the installed program finds its SCIP */
   Command version = run("'" + prefix + "/bin/slotsolve' -v </dev/null");
   EXPECT_EQ(version.status, 0) << version.out;
}

TEST_F(Deliverables, EachObjectIsRelocatableAndExportsExactlyItsModulesFunctions)
{
   for( const auto& module : exported )
   {
      std::string header = readFile(object(module.first)).substr(0, 18);
      ASSERT_EQ(header.size(), 18u) << module.first;
      EXPECT_EQ(header.substr(0, 4), "\x7f" "ELF") << module.first;
      EXPECT_EQ((unsigned char)header[16] | ((unsigned char)header[17] << 8), 1) << module.first << " is not ET_REL";

      auto symbols = definedSymbols(object(module.first), true);
      EXPECT_EQ(globalFunctions(symbols), module.second) << module.first;
      EXPECT_EQ(symbols.count("main"), 0u) << module.first;
   }
}

TEST_F(Deliverables, OnlyTheRegistrationHasAPlainCSymbol)
{
   for( const auto& module : exported )
   {
      for( const std::string& name : globalFunctions(definedSymbols(object(module.first), false)) )
      {
         if( name == "SCIPincludeRelaxlagrangian" )
            EXPECT_EQ(module.first, "dualclimb");
         else
            EXPECT_EQ(name.rfind("_Z", 0), 0u) << name << " in " << module.first << " is not C++-mangled";
      }
   }
   EXPECT_EQ(definedSymbols(object("dualclimb"), false).count("SCIPincludeRelaxlagrangian"), 1u);
}

TEST_F(Deliverables, TheCallbacksArePrivateToTheRelaxatorsModule)
{
   auto symbols = definedSymbols(object("dualclimb"), true);

   for( const char* callback : {"relaxExeclagr(Scip*, SCIP_Relax*, double*, SCIP_Result*)",
           "relaxFreelagr(Scip*, SCIP_Relax*)", "relaxInitlagr(Scip*, SCIP_Relax*)"} )
   {
      ASSERT_EQ(symbols.count(callback), 1u) << callback;
      EXPECT_EQ(symbols[callback].type, 't') << callback;
   }
}

TEST_F(Deliverables, TheProgramLinksTheSameFunctions)
{
   auto program = definedSymbols(prefix + "/bin/slotsolve", true);

   EXPECT_EQ(program.count("main"), 1u);
   for( const auto& module : exported )
   {
      auto symbols = definedSymbols(object(module.first), true);
      for( const std::string& name : module.second )
      {
         ASSERT_EQ(program.count(name), 1u) << name;
         EXPECT_EQ(program[name].type, 'T') << name;
         EXPECT_EQ(program[name].size, symbols[name].size) << name;
      }
   }
}

TEST_F(Deliverables, EachInstalledHeaderCompilesOnItsOwn)
{
   std::string cache = readFile(std::string(SLOTSOLVE_BINARY_DIR) + "/CMakeCache.txt");
   std::string key = "CMAKE_CXX_COMPILER:FILEPATH=";
   size_t pos = cache.find(key);
   ASSERT_NE(pos, std::string::npos);
   std::string compiler = cache.substr(pos + key.size(), cache.find('\n', pos) - pos - key.size());

   for( const char* header : {"slotmodel.h", "dualclimb.h", "colstore.h", "scipapi.h"} )
   {
      writeFile("alone.cpp", std::string("#include \"") + header + "\"\n#include \"" + header + "\"\n");
      Command cc = run("'" + compiler + "' -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I'" + prefix
         + "/include/slotsolve' alone.cpp");
      EXPECT_EQ(cc.status, 0) << header << ":\n" << cc.out;
   }
}
