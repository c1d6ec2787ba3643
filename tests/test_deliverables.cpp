#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dualclimb.h"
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

/** the installation that the tests examine, made once: by the suite's CTest fixture, which names its
 *  prefix in SLOTTEST_INSTALL_PREFIX, or here when the test program runs on its own */
class Deliverables : public TempDirTest
{
protected:
   static void SetUpTestSuite()
   {
      const char* given = getenv("SLOTTEST_INSTALL_PREFIX");

      if( given != nullptr && *given != '\0' )
      {
         prefix = given;
         return;
      }
      char tmpl[] = "/tmp/slottest-install-XXXXXX";
      if( mkdtemp(tmpl) == nullptr )
      {
         installation = Command{-1, "mkdtemp failed"};
         return;
      }
      owndir = tmpl;
      prefix = owndir + "/prefix";
      installation = run("cmake --install '" + std::string(SLOTSOLVE_BINARY_DIR) + "' --prefix '" + prefix + "'");
   }

   static void TearDownTestSuite()
   {
      if( !owndir.empty() )
         (void)!system(("rm -rf '" + owndir + "'").c_str());
      owndir.clear();
   }

   void SetUp() override
   {
      TempDirTest::SetUp();
      ASSERT_EQ(installation.status, 0) << installation.out;
      ASSERT_TRUE(fileExists(prefix + "/bin/slotsolve")) << "no installation at " << prefix;
   }

   std::string object(const std::string& module) { return prefix + "/lib/slotsolve/" + module + ".o"; }

   static std::string prefix;
   static std::string owndir;
   static Command installation;
};

std::string Deliverables::prefix;
std::string Deliverables::owndir;
Command Deliverables::installation{0, ""};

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
 *  carries as weak symbols, std::allocator's (mangled with its abbreviation Sa) and the placement operator
 *  new among them where an unoptimised build does not inline them, and the compiler's personality
 *  reference */
bool standardLibrarys(const std::string& name)
{
   for( const char* head : {"_ZSt", "_ZNSt", "_ZNKSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_ZZNSt", "_ZZNKSt",
           "_ZGVZNSt", "_ZNSa", "_ZNKSa", "_ZnwmPv", "DW.ref.__gxx_personality_v0"} )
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

/** -I options of SCIP's include folders where the SCIP installation has them */
std::string scipIncludes()
{
   const std::string dirs = SLOTTEST_SCIP_INCLUDE;
   std::string options;

   for( size_t start = 0, end; start < dirs.size(); start = end + 1 )
   {
      end = std::min(dirs.find(':', start), dirs.size());
      if( end > start )
         options += " -I'" + dirs.substr(start, end - start) + "'";
   }
   return options;
}

/** a user's program: SCIP with its default plug-ins and ours, solving the file of its argument */
enum class ScipHeaders { None, First, After };

std::string userProgram(ScipHeaders scipHeaders)
{
   const std::string scip = "#include <scip/scip.h>\n#include <scip/scipdefplugins.h>\n";
   const std::string ours = "#include \"dualclimb.h\"\n#include \"slotmodel.h\"\n#include \"colstore.h\"\n";

   return (scipHeaders == ScipHeaders::First ? scip + ours : scipHeaders == ScipHeaders::After ? ours + scip : ours)
      + "int main(int argc, char** argv)\n"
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

/** the folders of a program's DT_RPATH and DT_RUNPATH, unexpanded; empty entries (which the loader
 *  takes for the working directory), a trailing one included, are kept as empty strings */
std::vector<std::string> runPath(const std::string& program)
{
   std::vector<std::string> folders;
   Command readelf = run("readelf -d '" + program + "'");

   EXPECT_EQ(readelf.status, 0) << readelf.out;
   for( const std::string& line : lines(readelf.out) )
   {
      size_t open = line.find('[');
      size_t close = line.rfind(']');
      if( (line.find("(RPATH)") == std::string::npos && line.find("(RUNPATH)") == std::string::npos)
         || open == std::string::npos || close == std::string::npos )
         continue;
      std::string path = line.substr(open + 1, close - open - 1);
      for( size_t start = 0, end;; start = end + 1 )
      {
         end = std::min(path.find(':', start), path.size());
         folders.push_back(path.substr(start, end - start));
         if( end == path.size() )
            break;
      }
   }
   return folders;
}

/** executables and shared libraries under a folder (ELF types ET_EXEC and ET_DYN) */
std::vector<std::string> linkedFiles(const std::string& root)
{
   std::vector<std::string> files;

   for( const auto& entry : std::filesystem::recursive_directory_iterator(root) )
   {
      if( !entry.is_regular_file() || entry.is_symlink() )
         continue;
      std::ifstream in(entry.path(), std::ios::binary);
      char head[18] = {};
      if( !in.read(head, sizeof(head)) || std::string(head, 4) != "\x7f" "ELF" )
         continue;
      int type = (unsigned char)head[16] | ((unsigned char)head[17] << 8);
      if( type == 2 || type == 3 )
         files.push_back(entry.path().string());
   }
   return files;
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

// the installation stands on its own: copied to another folder (the suite's own stays for the other
// tests), with a clean environment, it loads no library from the build's SCIP folder nor from the
// original prefix, and solves
TEST_F(Deliverables, TheMovedInstallationSolvesWithoutTheBuildsScipFolder)
{
   const std::string wheel = SLOTSOLVE_WHEEL_LIBDIR;
   const std::string moved = dir + "/elsewhere/slotsolve";
   Command copy = run("mkdir -p '" + dir + "/elsewhere' && cp -a '" + prefix + "' '" + moved + "'");
   ASSERT_EQ(copy.status, 0) << copy.out;
   const std::string program = moved + "/bin/slotsolve";

   Command ldd = run("env -i PATH=/usr/bin:/bin ldd '" + program + "'");
   EXPECT_EQ(ldd.status, 0) << ldd.out;
   EXPECT_EQ(ldd.out.find("not found"), std::string::npos) << ldd.out;
   EXPECT_EQ(ldd.out.find(realPath(prefix) + "/"), std::string::npos) << ldd.out;
   if( !wheel.empty() )
   {
      EXPECT_EQ(ldd.out.find(wheel), std::string::npos) << ldd.out;
      for( const std::string& line : lines(ldd.out) )
      {
         if( line.find("libscip") != std::string::npos )
         {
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
// included before or after ours where the SCIP installation has them
TEST_F(Deliverables, AUserProgramCompilesLinksAndSolvesWithTheInstalledObjects)
{
   const std::string library = SLOTTEST_SCIP_LIBRARY;
   const std::string libdir = library.substr(0, library.rfind('/'));
   std::vector<ScipHeaders> variants = {ScipHeaders::None};
   std::string includes = " -I'" + prefix + "/include/slotsolve'" + scipIncludes();

   if( std::string(SLOTTEST_SCIP_INCLUDE).empty() == false )
   {
      variants.push_back(ScipHeaders::First);
      variants.push_back(ScipHeaders::After);
   }

   for( ScipHeaders scipHeaders : variants )
   {
      const char* name = scipHeaders == ScipHeaders::First ? "SCIP's headers first"
         : scipHeaders == ScipHeaders::After ? "SCIP's headers after ours" : "our headers only";
      writeFile("user.cpp", userProgram(scipHeaders));
      Command build = run("'" + projectCompiler() + "' -std=c++17 -Wall -Wextra -Werror " + SLOTTEST_USER_FLAGS
         + includes + " user.cpp '" + object("slotmodel") + "' '" + object("dualclimb") + "' '" + object("colstore")
         + "' '" + library + "' -Wl,--disable-new-dtags -Wl,-rpath,'" + libdir + "' -o user");
      ASSERT_EQ(build.status, 0) << name << ":\n" << build.out;

      Command solve = run("./user '" + std::string(SLOTSOLVE_EXAMPLES) + "/assignment.lp'");
      EXPECT_EQ(solve.status, 0) << name << ":\n" << solve.out;
      EXPECT_NE(solve.out.find("user program: optimum "), std::string::npos) << name << ":\n" << solve.out;
      EXPECT_NE(solve.out.find("hellow"), std::string::npos) << name << ": the relaxator did not run";
   }
}

// SCIP's headers, included before or after ours, bring the declarations themselves, also those type
// headers that do not include SCIP's def.h, and in a release build (NDEBUG: SCIP's macro forms)
TEST_F(Deliverables, SCIPsHeadersAndOursCompileInEitherOrder)
{
   if( std::string(SLOTTEST_SCIP_INCLUDE).empty() )
      GTEST_SKIP() << "the wheel brings no SCIP headers";
   const std::string ours = "#include \"dualclimb.h\"\n#include \"slotmodel.h\"\n#include \"colstore.h\"\n";

   for( const char* header : {"type_result.h", "type_set.h", "type_stat.h", "type_retcode.h", "def.h", "pub_var.h",
           "scip.h"} )
   {
      const std::string scip = std::string("#include <scip/") + header + ">\n";
      for( bool scipFirst : {true, false} )
      {
         writeFile("order.cpp", scipFirst ? scip + ours : ours + scip);
         Command cc = run("'" + projectCompiler() + "' -std=c++17 -fsyntax-only -Wall -Wextra -Werror -DNDEBUG -I'"
            + prefix + "/include/slotsolve'" + scipIncludes() + " order.cpp");
         EXPECT_EQ(cc.status, 0) << header << (scipFirst ? " before" : " after") << " ours:\n" << cc.out;
      }
   }
}

// which declarations our headers take from a SCIP include folder on the path, by its release and by
// whether one of its headers came first: a SCIP folder whose scip.h announces itself stands for it
TEST_F(Deliverables, OurHeadersTakeSCIPsOwnOnlyFromSCIP10_0)
{
   struct Case
   {
      int major;
      int minor;
      bool defFirst;           // SCIP's def.h included before ours
      bool taken;              // SCIP's headers are used
      bool refused;            // our headers stop the compiler with the version message
   };
   const std::string ours = "#include \"dualclimb.h\"\n#include \"slotmodel.h\"\n#include \"colstore.h\"\n";

   for( const Case& c : {Case{9, 2, false, false, false}, Case{10, 1, false, false, false},
           Case{10, 0, false, true, false}, Case{9, 2, true, true, true}, Case{10, 0, true, true, false}} )
   {
      const std::string release = std::to_string(c.major) + "." + std::to_string(c.minor);
      const std::string root = dir + "/scip-" + release;
      ASSERT_TRUE(std::filesystem::create_directories(root + "/scip") || std::filesystem::is_directory(root + "/scip"));
      writeFile(root + "/scip/config.h", "#ifndef __CONFIG_H__\n#define __CONFIG_H__\n#define SCIP_VERSION_MAJOR "
         + std::to_string(c.major) + "\n#define SCIP_VERSION_MINOR " + std::to_string(c.minor) + "\n#endif\n");
      writeFile(root + "/scip/def.h", "#ifndef __SCIP_DEF_H__\n#define __SCIP_DEF_H__\n#include \"scip/config.h\"\n#endif\n");
      writeFile(root + "/scip/scip.h", "#pragma message \"SCIP " + release + " headers in use\"\n");
      for( const char* other : {"scipdefplugins.h", "scipshell.h", "cons_linear.h", "cons_setppc.h", "cons_logicor.h",
              "cons_knapsack.h", "cons_varbound.h"} )
         writeFile(root + "/scip/" + other, "");

      writeFile("which.cpp", (c.defFirst ? "#include <scip/def.h>\n" : "") + ours);
      Command cc = run("'" + projectCompiler() + "' -std=c++17 -fsyntax-only -Wall -Wextra -I'" + prefix
         + "/include/slotsolve' -I'" + root + "' which.cpp");
      const std::string what = "SCIP " + release + (c.defFirst ? " with its def.h first" : " on the path") + ":\n"
         + cc.out;

      EXPECT_EQ(cc.out.find("SCIP " + release + " headers in use") != std::string::npos, c.taken) << what;
      EXPECT_EQ(cc.out.find("need SCIP 10.0") != std::string::npos, c.refused) << what;
      if( !c.taken )
      {
         EXPECT_EQ(cc.status, 0) << what;
      }
   }
}

// with DT_RPATH an empty entry of the run path stands for the working directory: a file in the user's
// folder named like one of the libraries would be loaded into the program
TEST_F(Deliverables, NoRunPathOfTheBuildOrTheInstallationHasAnEmptyEntry)
{
   std::vector<std::string> files = linkedFiles(SLOTSOLVE_BINARY_DIR);
   for( const std::string& file : linkedFiles(prefix) )
      files.push_back(file);
   EXPECT_NE(std::find(files.begin(), files.end(), std::string(SLOTSOLVE_BIN)), files.end());

   for( const std::string& file : files )
   {
      for( const std::string& folder : runPath(file) )
         EXPECT_FALSE(folder.empty()) << file << " has an empty run-path entry";
   }
}

TEST_F(Deliverables, TheProgramsLoadNoLibraryFromTheWorkingDirectory)
{
   for( const std::string& program : {std::string(SLOTSOLVE_BIN), prefix + "/bin/slotsolve"} )
   {
      /* a file that is no library, named like each library the program loads */
      Command ldd = run("ldd '" + program + "'");
      ASSERT_EQ(ldd.status, 0) << ldd.out;
      size_t planted = 0;
      for( const std::string& line : lines(ldd.out) )
      {
         std::istringstream in(line);
         std::string name;
         std::string arrow;
         if( in >> name >> arrow && arrow == "=>" )
         {
            writeFile(name, "not a library\n");
            ++planted;
         }
      }
      EXPECT_GE(planted, 4u) << ldd.out;

      Command version = run("'" + program + "' -v </dev/null");
      EXPECT_EQ(version.status, 0) << program << ":\n" << version.out;
      EXPECT_NE(version.out.find("SCIP version 10.0"), std::string::npos) << program << ":\n" << version.out;
   }
}

// whoever passes the prefix on passes on the wheel's libraries: each goes with its licence texts
TEST_F(Deliverables, TheInstallationCarriesTheLicenceTextsOfTheLibrariesItCarries)
{
   struct Text
   {
      std::string file;
      std::string phrase;      // a line of that licence
   };
   const std::map<std::string, std::vector<Text>> texts = {
      {"libscip", {{"Apache-2.0", "Apache License"}}},
      {"libgfortran", {{"GCC-runtime.copyright", "GCC RUNTIME LIBRARY EXCEPTION"},
                         {"GPL-3", "GNU GENERAL PUBLIC LICENSE"}}},
      {"libquadmath", {{"GCC-runtime.copyright", "libquadmath"}, {"LGPL-2.1", "GNU LESSER GENERAL PUBLIC LICENSE"},
                         {"LGPL-2", "GNU LIBRARY GENERAL PUBLIC LICENSE"}}}};
   const std::string licenses = prefix + "/share/doc/slotsolve/licenses";
   std::vector<std::string> carried;

   for( const auto& entry : std::filesystem::directory_iterator(prefix + "/lib/slotsolve") )
   {
      std::string name = entry.path().filename().string();
      if( name.find(".so") != std::string::npos )
         carried.push_back(name);
   }
   if( std::string(SLOTSOLVE_WHEEL_LIBDIR).empty() )
   {
      EXPECT_TRUE(carried.empty());
      EXPECT_FALSE(fileExists(licenses + "/README")) << "licence texts of libraries the installation does not carry";
      return;
   }
   ASSERT_FALSE(carried.empty());

   const std::string index = readFile(licenses + "/README");
   for( const std::string& library : carried )
   {
      auto kind = std::find_if(texts.begin(), texts.end(),
         [&](const auto& known) { return library.rfind(known.first, 0) == 0; });
      ASSERT_NE(kind, texts.end()) << library << " is carried; which licence covers it?";
      size_t at = index.find("\n" + library + ": ");
      ASSERT_NE(at, std::string::npos) << library << " is not in the index:\n" << index;
      std::string entry = index.substr(at, index.find("\n\n", at + 1) - at);
      for( const Text& text : kind->second )
      {
         EXPECT_NE(readFile(licenses + "/" + text.file).find(text.phrase), std::string::npos) << text.file;
         EXPECT_NE(entry.find(text.file), std::string::npos) << library << "'s entry lacks " << text.file << ":\n"
            << entry;
      }
   }
}

namespace {

/* SCIP's release as the modules see it: the library's, unless a test names another. The modules are
 * linked into this program, so their calls come here; the rest go on to libscip. */
int fakeMajor = -1;
int fakeMinor = -1;

int libraryVersion(const char* name)
{
   auto real = reinterpret_cast<int (*)(void)>(dlsym(RTLD_NEXT, name));
   return real != nullptr ? real() : -1;
}

}  // namespace

extern "C" int SCIPmajorVersion(void)
{
   return fakeMajor >= 0 ? fakeMajor : libraryVersion("SCIPmajorVersion");
}

extern "C" int SCIPminorVersion(void)
{
   return fakeMinor >= 0 ? fakeMinor : libraryVersion("SCIPminorVersion");
}

// a user's program linked against another SCIP release gets SCIP's error report, not a relaxator that
// reads the other release's enumerations and structures as 10.0's
TEST(VersionCheck, TheRegistrationRefusesAScipOtherThan10_0)
{
   struct Case
   {
      int major;
      int minor;
      bool accepted;
   };

   for( const Case& c : {Case{9, 2, false}, Case{10, 1, false}, Case{11, 0, false}, Case{0, 10, false},
           Case{10, 0, true}, Case{-1, -1, true}} )
   {
      const std::string release = c.major < 0 ? "the library's own" : std::to_string(c.major) + "." + std::to_string(c.minor);
      SCIP* scip = nullptr;
      ASSERT_EQ(SCIPcreate(&scip), SCIP_OKAY);
      SCIP_RETCODE code = SCIP_OKAY;

      fakeMajor = c.major;
      fakeMinor = c.minor;
      std::string err = captureStderr([&]() { code = SCIPincludeRelaxlagrangian(scip); });
      fakeMajor = fakeMinor = -1;

      if( c.accepted )
      {
         EXPECT_EQ(code, SCIP_OKAY) << release;
         EXPECT_NE(SCIPfindRelax(scip, "lagr"), nullptr) << release;
         EXPECT_EQ(err.find("ERROR"), std::string::npos) << release << ":\n" << err;
      }
      else
      {
         EXPECT_EQ(code, SCIP_ERROR) << release;
         EXPECT_EQ(SCIPfindRelax(scip, "lagr"), nullptr) << release;
         EXPECT_NE(err.find("[dualclimb:"), std::string::npos) << release << ": not SCIP's error header:\n" << err;
         EXPECT_NE(err.find("built for SCIP 10.0, but the SCIP library in use is " + release + "."), std::string::npos)
            << release << ":\n" << err;
      }
      EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
   }
}
