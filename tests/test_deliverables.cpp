/*
 * Installs the build into a temporary folder for each test and examines the result from outside,
 * with the shell, nm, readelf, ldd and the project's compiler. The symbol tests compare what the
 * object files define with a fixed table of functions per module, so adding, removing or changing
 * the signature of a global function means editing that table. Other tests look at the program's
 * library search path, move the installation elsewhere and solve with it, and build a small user
 * program from the installed headers and objects. Helpers turn tool output into maps, sets and
 * lists that the tests compare.
 */
#include <cxxabi.h>

#include <algorithm>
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

// Runs a shell command and collects standard output and standard error together, so a failed check
// can show the tool's own message. Callers must quote paths themselves.
Command run(const std::string& cmd)
{
   // The status stays -1 if the shell cannot be started, so a check for 0 fails in that case too.
   Command result{-1, ""};
   FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
   char buf[4096];
   size_t n;

   if( pipe == nullptr )
      return result;
   while( (n = fread(buf, 1, sizeof(buf), pipe)) > 0 )
      result.out.append(buf, n);
   // pclose waits for the command and returns its wait status, not the plain exit code: an exit
   // with 1 appears as 256. Only the comparison with 0 is meaningful without decoding it.
   result.status = pclose(pipe);
   return result;
}

// The type letter and the size as nm prints them; the size is hexadecimal text and empty if nm
// gives none.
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
      // nm pads sizes to a fixed width, so a second field of one character can only be the type
      // letter, and the size is missing.
      if( size.size() == 1 )
      {
         type = size;
         size = "";
      }
      else
         in >> type;
      std::string name;
      // Demangled names contain spaces, as in "getnorm(double*, int)", so the rest of the line is
      // taken rather than one word.
      std::getline(in >> std::ws, name);
      // If two symbols demangle to the same text, the later line replaces the earlier one.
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
   // Every test gets its own installation, so one that moves or alters it cannot disturb another.
   // The base class goes first because prefix is built from dir.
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

// Keeps the names with type 'T', which nm uses for global functions in the text section; local
// ones ('t') and weak ones ('W') are left out.
std::set<std::string> globalFunctions(const std::map<std::string, Symbol>& symbols)
{
   std::set<std::string> names;

   for( const auto& entry : symbols )
      if( entry.second.type == 'T' )
         names.insert(entry.first);
   return names;
}

/** the demangled form of a symbol, or the symbol itself */
std::string demangled(const std::string& name)
{
   int status = 0;
   // The demangler returns a buffer from malloc, or null with a nonzero status for a name that is
   // not mangled, such as a plain C symbol.
   char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
   std::string result = status == 0 && text != nullptr ? text : name;

   // The text has already been copied into result, and free accepts the null pointer of a failed
   // call.
   free(text);
   return result;
}

/** instantiations of the standard library's templates (and its local statics) that every C++ object
 *  carries as weak symbols, and the compiler's personality reference */
bool standardLibrarys(const std::string& name)
{
   // In the mangling scheme used by GCC and Clang, "_ZSt" and "_ZNSt" begin names in std, the
   // forms with K are const members, "_ZZ" marks entities local to a function and "_ZGV" the
   // guards of their static variables. Only the start of the name is compared.
   for( const char* head : {"_ZSt", "_ZNSt", "_ZNKSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_ZZNSt", "_ZZNKSt",
           "_ZGVZNSt", "DW.ref.__gxx_personality_v0"} )
      if( name.rfind(head, 0) == 0 )
         return true;
   return false;
}

/** the compiler that built the project */
std::string projectCompiler()
{
   std::string cache = readFile(std::string(SLOTSOLVE_BINARY_DIR) + "/CMakeCache.txt");
   std::string key = "CMAKE_CXX_COMPILER:FILEPATH=";
   size_t pos = cache.find(key);

   if( pos == std::string::npos )
      return "c++";
   // Takes the text between the key and the end of its line. From
   // "CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/c++" this leaves "/usr/bin/c++"; on a last line without
   // a newline the count becomes very large and substr stops at the end of the text.
   return cache.substr(pos + key.size(), cache.find('\n', pos) - pos - key.size());
}

/** a user's program: SCIP with its default plug-ins and ours, solving the file of its argument */
std::string userProgram(bool scipHeadersFirst)
{
   // Without SCIP's own headers, the program's SCIP calls, NULL and printf have to be declared
   // through the three installed headers alone, so that variant tests whether they are complete.
   // Any failing call ends the program with status 1.
   return std::string(scipHeadersFirst ? "#include <scip/scip.h>\n#include <scip/scipdefplugins.h>\n" : "")
      + "#include \"dualclimb.h\"\n#include \"slotmodel.h\"\n#include \"colstore.h\"\n"
        "int main(int argc, char** argv)\n"
        "{\n"
        "   SCIP* scip = NULL;\n"
        "   if( argc < 2 || SCIPcreate(&scip) != SCIP_OKAY || SCIPincludeDefaultPlugins(scip) != SCIP_OKAY\n"
        "      || SCIPincludeRelaxlagrangian(scip) != SCIP_OKAY || SCIPreadProb(scip, argv[1], NULL) != SCIP_OKAY\n"
        "      || SCIPsolve(scip) != SCIP_OKAY )\n"
        "      return 1;\n"
        "   printf(\"user program: optimum %g\\n\", SCIPgetPrimalbound(scip));\n"
        "   return SCIPfree(&scip) == SCIP_OKAY ? 0 : 1;\n"
        "}\n";
}

/** the folders of a program's DT_RPATH and DT_RUNPATH, unexpanded */
std::vector<std::string> runPath(const std::string& program)
{
   std::vector<std::string> folders;
   Command readelf = run("readelf -d '" + program + "'");

   EXPECT_EQ(readelf.status, 0) << readelf.out;
   for( const std::string& line : lines(readelf.out) )
   {
      // readelf puts the folder list in brackets, for example "(RUNPATH) Library runpath:
      // [$ORIGIN/../lib:/opt/scip]", which yields the two entries "$ORIGIN/../lib" and
      // "/opt/scip". Lines for other tags are skipped even when they have brackets.
      size_t open = line.find('[');
      size_t close = line.rfind(']');
      if( (line.find("(RPATH)") == std::string::npos && line.find("(RUNPATH)") == std::string::npos)
         || open == std::string::npos || close == std::string::npos )
         continue;
      std::istringstream in(line.substr(open + 1, close - open - 1));
      std::string folder;
      while( std::getline(in, folder, ':') )
         folders.push_back(folder);
   }
   return folders;
}

/** the real path of an existing file or folder, empty otherwise */
std::string realPath(const std::string& path)
{
   // With a null second argument realpath allocates the result, which must be freed. It returns
   // null for a path that does not exist, and this becomes the empty string.
   char* real = realpath(path.c_str(), nullptr);
   std::string result = real != nullptr ? real : "";

   free(real);
   return result;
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

// a run path into the build's own SCIP folder (the checkout's .venv) breaks the installation once the
// checkout moves; only an installed SCIP outside the system folders may be named
TEST_F(Deliverables, TheProgramsRunPathNamesNoFolderOutsideThePrefix)
{
   const std::string allowed = SLOTSOLVE_SCIP_INSTALL_RPATH;
   const std::string root = realPath(prefix);
   // An empty root would turn the comparison below into a test for a leading "/", which every
   // absolute path passes.
   ASSERT_FALSE(root.empty());

   for( const std::string& folder : runPath(prefix + "/bin/slotsolve") )
   {
      // The configured SCIP folder is accepted as it stands, but only if one was configured.
      if( !allowed.empty() && folder == allowed )
         continue;
      bool relative = false;
      std::string rest;
      // The loader replaces either spelling with the folder of the program, here prefix/bin. For
      // "$ORIGIN/../lib" the rest is "/../lib", so the folder checked is prefix/bin/../lib, which
      // resolves to prefix/lib.
      for( const std::string origin : {"$ORIGIN", "${ORIGIN}"} )
         if( folder.rfind(origin, 0) == 0 )
         {
            relative = true;
            rest = folder.substr(origin.size());
         }
      ASSERT_TRUE(relative) << folder << " lies outside the prefix";
      std::string real = realPath(prefix + "/bin" + rest);
      EXPECT_FALSE(real.empty()) << folder << " is missing from the installation";
      // The slash after root matters: without it a neighbour such as "prefix2" would pass as lying
      // inside "prefix". Both sides are resolved paths, so symbolic links cannot hide a way out.
      EXPECT_TRUE(real == root || real.rfind(root + "/", 0) == 0) << folder << " leads out of the prefix";
   }
}

// the installation stands on its own: moved to another folder, with a clean environment, it loads no
// library from the build's SCIP folder and solves
TEST_F(Deliverables, TheMovedInstallationSolvesWithoutTheBuildsScipFolder)
{
   const std::string wheel = SLOTSOLVE_WHEEL_LIBDIR;
   const std::string moved = dir + "/elsewhere/slotsolve";
   // Only the parent folder is created, so mv renames the prefix to "slotsolve" instead of placing
   // it inside an existing folder. From here on prefix no longer exists.
   Command move = run("mkdir -p '" + dir + "/elsewhere' && mv '" + prefix + "' '" + moved + "'");
   ASSERT_EQ(move.status, 0) << move.out;
   const std::string program = moved + "/bin/slotsolve";

   // The empty environment removes settings such as LD_LIBRARY_PATH that could help the loader
   // find libraries. PATH is given back because env needs it to find ldd.
   Command ldd = run("env -i PATH=/usr/bin:/bin ldd '" + program + "'");
   EXPECT_EQ(ldd.status, 0) << ldd.out;
   EXPECT_EQ(ldd.out.find("not found"), std::string::npos) << ldd.out;
   if( !wheel.empty() )
   {
      EXPECT_EQ(ldd.out.find(wheel), std::string::npos) << ldd.out;
      for( const std::string& line : lines(ldd.out) )
      {
         if( line.find("libscip") != std::string::npos )
         {
            // ldd prints "name => path (address)", so the SCIP library must be resolved to a path
            // below the new location.
            EXPECT_NE(line.find("=> " + moved + "/"), std::string::npos) << line;
         }
      }
   }

   Command solve = run("env -i '" + program + "' -f '" + SLOTSOLVE_EXAMPLES + "/assignment.lp' </dev/null");
   EXPECT_EQ(solve.status, 0) << solve.out;
   EXPECT_NE(solve.out.find("problem is solved [optimal solution found]"), std::string::npos) << solve.out;
}

TEST_F(Deliverables, EachObjectIsRelocatableAndExportsExactlyItsModulesFunctions)
{
   for( const auto& module : exported )
   {
      // An ELF file starts with 16 identification bytes, followed by the two-byte file type, so 18
      // bytes are enough for the checks below.
      std::string header = readFile(object(module.first)).substr(0, 18);
      ASSERT_EQ(header.size(), 18u) << module.first;
      // The literal is split because 'E' is a hexadecimal digit: written as one string, the escape
      // would read on and become \x7fE.
      EXPECT_EQ(header.substr(0, 4), "\x7f" "ELF") << module.first;
      // Puts the file type together with the low byte first; the value 1 means a relocatable
      // object. The casts keep bytes above 127 from becoming negative.
      EXPECT_EQ((unsigned char)header[16] | ((unsigned char)header[17] << 8), 1) << module.first << " is not ET_REL";

      auto symbols = definedSymbols(object(module.first), true);
      // Comparing whole sets catches a missing function as well as an additional one, and a
      // changed parameter type shows up as both.
      EXPECT_EQ(globalFunctions(symbols), module.second) << module.first;
      EXPECT_EQ(symbols.count("main"), 0u) << module.first;
   }
}

// a weak symbol of a helper type links silently against a user's type of the same name: every global
// symbol, weak and unique ones too, must be one of the module's own functions
TEST_F(Deliverables, EveryGlobalSymbolIsOneOfTheModulesFunctions)
{
   for( const auto& module : exported )
   {
      for( const auto& entry : definedSymbols(object(module.first), false) )
      {
         char type = entry.second.type;
         // nm writes global symbols with capital letters, apart from 'u' for unique and 'i' for
         // indirect ones, so the remaining lower-case types are skipped. The names are read
         // mangled here because the library prefixes can be recognised only in that form.
         if( !(isupper((unsigned char)type) || type == 'u' || type == 'i') || standardLibrarys(entry.first) )
            continue;
         std::string name = demangled(entry.first);
         // A weak function or a global variable gets this far with another letter and fails, even
         // if its name is in the table.
         EXPECT_EQ(type, 'T') << name << " in " << module.first;
         EXPECT_EQ(module.second.count(name), 1u) << name << " in " << module.first;
      }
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
   // The loop accepts the plain name but does not demand it, so its presence is checked
   // separately.
   EXPECT_EQ(definedSymbols(object("dualclimb"), false).count("SCIPincludeRelaxlagrangian"), 1u);
}

TEST_F(Deliverables, TheCallbacksArePrivateToTheRelaxatorsModule)
{
   auto symbols = definedSymbols(object("dualclimb"), true);

   for( const char* callback : {"relaxExeclagr(Scip*, SCIP_Relax*, double*, SCIP_Result*)",
           "relaxFreelagr(Scip*, SCIP_Relax*)", "relaxInitlagr(Scip*, SCIP_Relax*)"} )
   {
      // Must come before the lookup below, since operator[] would add a missing callback as an
      // empty entry.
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
         // Equal code sizes in the program and in the installed object indicate that both hold the
         // same compiled function, not merely one of the same name.
         EXPECT_EQ(program[name].size, symbols[name].size) << name;
      }
   }
}

TEST_F(Deliverables, EachInstalledHeaderCompilesOnItsOwn)
{
   std::string compiler = projectCompiler();

   for( const char* header : {"slotmodel.h", "dualclimb.h", "colstore.h", "scipapi.h"} )
   {
      // Including the header twice also checks its include guard, since repeated definitions would
      // stop the compiler. Nothing comes before it, so it has to bring in everything it needs.
      writeFile("alone.cpp", std::string("#include \"") + header + "\"\n#include \"" + header + "\"\n");
      Command cc = run("'" + compiler + "' -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I'" + prefix
         + "/include/slotsolve' alone.cpp");
      EXPECT_EQ(cc.status, 0) << header << ":\n" << cc.out;
   }
}

// a user compiles against the installed headers and links the installed objects, with SCIP's own headers
// included first where the SCIP installation has them
TEST_F(Deliverables, AUserProgramCompilesLinksAndSolvesWithTheInstalledObjects)
{
   const std::string library = SLOTTEST_SCIP_LIBRARY;
   // The library's folder becomes the run path of the user program, so it can start without help
   // from the environment.
   const std::string libdir = library.substr(0, library.rfind('/'));
   std::vector<bool> variants = {false};
   std::string includes = " -I'" + prefix + "/include/slotsolve'";

   if( std::string(SLOTTEST_SCIP_INCLUDE).empty() == false )
   {
      variants.push_back(true);
      std::string dirs = SLOTTEST_SCIP_INCLUDE;
      // Splits the list at colons and skips empty entries: "a::b" gives a and b. min turns the
      // npos of the last search into the end of the string, after which start passes dirs.size()
      // and the loop ends.
      for( size_t start = 0, end; start <= dirs.size(); start = end + 1 )
      {
         end = std::min(dirs.find(':', start), dirs.size());
         if( end > start )
            includes += " -I'" + dirs.substr(start, end - start) + "'";
      }
   }

   for( bool scipHeadersFirst : variants )
   {
      writeFile("user.cpp", userProgram(scipHeadersFirst));
      // --disable-new-dtags makes the linker write DT_RPATH instead of DT_RUNPATH. The loader
      // searches it before LD_LIBRARY_PATH and uses it for the libraries that SCIP itself needs as
      // well.
      Command build = run("'" + projectCompiler() + "' -std=c++17 -Wall -Wextra -Werror" + includes
         + " user.cpp '" + object("slotmodel") + "' '" + object("dualclimb") + "' '" + object("colstore") + "' '"
         + library + "' -Wl,--disable-new-dtags -Wl,-rpath,'" + libdir + "' -o user");
      ASSERT_EQ(build.status, 0) << (scipHeadersFirst ? "with" : "without") << " SCIP's headers:\n" << build.out;

      Command solve = run("./user '" + std::string(SLOTSOLVE_EXAMPLES) + "/assignment.lp'");
      EXPECT_EQ(solve.status, 0) << solve.out;
      EXPECT_NE(solve.out.find("user program: optimum "), std::string::npos) << solve.out;
      // The optimum alone would also be found by SCIP without the relaxator, so its output is
      // needed to show that the linked object was called.
      EXPECT_NE(solve.out.find("hellow"), std::string::npos) << "the relaxator did not run";
   }
}
