// Program entry: exit statuses and messages, settings, the relaxator's parameters and when SCIP calls it.
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support.h"
#include "dualclimb.h"


using namespace slottest;

namespace {

// These strings are built before main runs, in the order in which they stand in the file. The
// table kExitCases copies kExample and kSyntax, so both must stay defined above it.
const std::string kExample = dataPath("m_example.lp");
const std::string kAssignment = std::string(SLOTSOLVE_EXAMPLES) + "/assignment.lp";

/** commands that make the relaxator run on a tiny problem and then solve it */
std::vector<std::string> solveCommands(const std::string& problem, const std::vector<std::string>& settings = {})
{
   // The caller's settings go after the heuristics command and before the read, so they already
   // hold for the solve. They may be any commands: "read" and "optimize" passed as settings give
   // two solves, since the fixed read, optimize and quit still follow.
   std::vector<std::string> commands = {"set heuristics emphasis off"};

   commands.insert(commands.end(), settings.begin(), settings.end());
   commands.insert(commands.end(), {"read " + problem, "optimize", "quit"});
   return commandArgs(commands);
}

// One run of the program and what it must show. The texts in out and err are searched for as
// substrings in no fixed order, so an empty list checks nothing and further output does no harm.
struct ExitCase
{
   std::string name;
   std::vector<std::string> args;
   int status;
   std::vector<std::string> out;     // texts that standard output must hold
   std::vector<std::string> err;     // texts that standard error must hold
   std::string input = "";           // standard input of a run that starts the shell
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

const std::string kSyntax = std::string("syntax: ") + SLOTSOLVE_BIN;

// Faulty arguments and missing files still expect status 0, with the message on standard output.
// Just the reference values that are not numbers end in 255 and also write to standard error; the
// <0> expected there is the numeric value of SCIP_ERROR.
const ExitCase kExitCases[] = {
   {"FileModeSolves", {"-f", kExample}, 0, {"problem is solved [optimal solution found]", "Primal Bound       : +4.0"}, {}},
   {"QuitCommand", {"-c", "quit"}, 0, {"SCIP version 10.0"}, {}},
   // the shell reads its commands from standard input; SCIP built with assertions refuses to read past its end
   {"NoArgumentsStartsTheShell", {}, 0, {"SCIP version 10.0", "user parameter file <scip.set> not found", "SCIP> "}, {},
    "quit\n"},
   {"VersionOption", {"-v"}, 0, {"SCIP version 10.0"}, {}},
   {"InvalidArgument", {"-x"}, 0, {"invalid parameter <-x>", kSyntax}, {}},
   {"OptionWithoutValue", {"-s"}, 0, {kSyntax}, {}},
   {"RandomSeedNotInteger", {"-r", "abc"}, 0, {kSyntax}, {}},
   {"TooFewReferenceValues", {"-f", kExample, "-o", "1"}, 0, {kSyntax}, {}},
   {"UnreadableBatchFile", {"-b", "nosuch.bat"}, 0, {kSyntax}, {}},
   {"FileModeWithCommands", {"-f", kExample, "-c", "quit"}, 0,
    {"cannot mix batch mode '-c' and '-b' with file mode '-f'", kSyntax}, {}},
   {"MissingProblemFile", {"-f", "nosuch.lp"}, 0, {"file <nosuch.lp> not found"}, {}},
   {"NoReaderForFormat", {"-f", dataPath("m_unknown.xyz")}, 0,
    {"no reader for input file <" + dataPath("m_unknown.xyz") + "> available"}, {}},
   {"ReferenceValuesNotNumbers", {"-f", kExample, "-o", "abc", "def"}, 255,
    {"error parsing primal and dual reference values for validation: abc def"},
    {"[cmain:", "] ERROR: Error <0> in function call\n", "SCIP Error (0): "}},
};

class ExitStatus : public TempDirTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatus, StatusAndMessages)
{
   const ExitCase& c = GetParam();
   RunResult r = runSlotsolve(c.args, dir, nullptr, c.input);

   // The checks are not fatal, so a wrong status still lets the texts be compared and one run
   // shows all its differences.
   EXPECT_EQ(r.status, c.status) << r.out << r.err;
   for( const auto& text : c.out )
      EXPECT_NE(r.out.find(text), std::string::npos) << "missing <" << text << ">\n" << r.out;
   for( const auto& text : c.err )
      EXPECT_NE(r.err.find(text), std::string::npos) << "missing <" << text << ">\n" << r.err;
   // main reports only its own failures
   if( c.status == 0 )
   {
      EXPECT_EQ(r.err.find("[cmain:"), std::string::npos) << r.err;
   }
}

INSTANTIATE_TEST_SUITE_P(Cli, ExitStatus, ::testing::ValuesIn(kExitCases),
   [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

/** the values of the given parameters in a file that SCIP saved with "set save" */
std::map<std::string, std::string> savedValues(const std::string& file)
{
   // readFile gives an empty text for a missing file, so the map is then empty. A lookup with []
   // in the tests yields an empty string in that case, and the comparison fails instead of
   // crashing.
   std::map<std::string, std::string> values;

   for( const auto& line : lines(readFile(file)) )
   {
      // An entry reads like "relaxing/lagr/freq = 0": the name ends where the first " = " starts,
      // and the value begins three characters later.
      size_t eq = line.find(" = ");
      if( line.empty() || line[0] == '#' || eq == std::string::npos )
         continue;
      values[line.substr(0, eq)] = line.substr(eq + 3);
   }
   return values;
}

class Settings : public TempDirTest {};

TEST_F(Settings, DefaultsOfTheRelaxatorAndPresolving)
{
   // The file is saved into the run's working directory, which is dir, and read back from there.
   // The quit command ends the run, so the file is complete when it is read.
   RunResult r = runSlotsolve({"-c", "set save all.set", "-c", "quit"}, dir);
   auto values = savedValues(dir + "/all.set");

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(values["relaxing/lagr/priority"], "536870911");
   EXPECT_EQ(values["relaxing/lagr/freq"], "0");
   EXPECT_EQ(values["presolving/maxrounds"], "0");
   EXPECT_EQ(values["presolving/maxrestarts"], "0");
}

TEST_F(Settings, DefaultSettingsFileOverridesTheStartValues)
{
   // All four values differ from those that DefaultsOfTheRelaxatorAndPresolving expects. Finding
   // them in all.set therefore shows that the file was applied after the program's own start
   // values.
   writeFile(dir + "/scip.set", "relaxing/lagr/priority = 7\nrelaxing/lagr/freq = 3\npresolving/maxrounds = 5\n"
      "presolving/maxrestarts = -1\n");
   RunResult r = runSlotsolve({"-c", "set save all.set", "-c", "quit"}, dir);
   auto values = savedValues(dir + "/all.set");

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("reading user parameter file <scip.set>"), std::string::npos);
   EXPECT_EQ(values["relaxing/lagr/priority"], "7");
   EXPECT_EQ(values["relaxing/lagr/freq"], "3");
   EXPECT_EQ(values["presolving/maxrounds"], "5");
   EXPECT_EQ(values["presolving/maxrestarts"], "-1");
}

TEST_F(Settings, NamedSettingsFileReplacesTheDefaultOne)
{
   // The priority in scip.set is there to be ignored. If both files were read, all.set would show
   // 7 instead of the default priority, while freq = 4 proves that other.set itself was applied.
   writeFile(dir + "/scip.set", "relaxing/lagr/priority = 7\n");
   writeFile(dir + "/other.set", "relaxing/lagr/freq = 4\n");
   RunResult r = runSlotsolve({"-s", "other.set", "-c", "set save all.set", "-c", "quit"}, dir);
   auto values = savedValues(dir + "/all.set");

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("reading user parameter file <other.set>"), std::string::npos);
   EXPECT_EQ(r.out.find("<scip.set>"), std::string::npos);
   EXPECT_EQ(values["relaxing/lagr/priority"], "536870911");
   EXPECT_EQ(values["relaxing/lagr/freq"], "4");
}

TEST_F(Settings, CommandsChangeTheRelaxatorParameters)
{
   // The shell takes a parameter's path as separate words, where settings files and all.set write
   // it with slashes.
   RunResult r = runSlotsolve({"-c", "set relaxing lagr priority -5", "-c", "set relaxing lagr freq 65534", "-c",
      "set save all.set", "-c", "quit"}, dir);
   auto values = savedValues(dir + "/all.set");

   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(values["relaxing/lagr/priority"], "-5");
   EXPECT_EQ(values["relaxing/lagr/freq"], "65534");
}

TEST_F(Settings, UnparsableLineStopsReadingButNotTheRun)
{
   writeFile(dir + "/scip.set", "relaxing/lagr/priority = 7\nthis is no parameter line\nrelaxing/lagr/freq = -1\n");
   RunResult r = runSlotsolve({"-c", "set save all.set", "-c", "quit"}, dir);
   auto values = savedValues(dir + "/all.set");

   EXPECT_EQ(r.status, 0) << r.err;
   // Both streams are joined for the search, so the test does not depend on which of them carries
   // the message.
   EXPECT_NE((r.out + r.err).find("input error in file <scip.set> line 2"), std::string::npos) << r.out << r.err;
   EXPECT_EQ(values["relaxing/lagr/priority"], "7");
   EXPECT_EQ(values["relaxing/lagr/freq"], "0");
}

/** the first presolving summary of a log: the main instance's */
std::string firstPresolvingLine(const std::string& out)
{
   // rfind with position 0 can match at the start of the line alone, so it works as a prefix test.
   // The result is empty when no line matches.
   for( const auto& line : lines(out) )
      if( line.rfind("presolving (", 0) == 0 )
         return line;
   return "";
}

TEST_F(Settings, PresolvingStartsOffAndASettingsFileSwitchesItOn)
{
   // The order matters: both runs share dir, so the run with presolving off must finish before
   // scip.set is written, or it would read that file too.
   RunResult off = runSlotsolve({"-f", kAssignment}, dir);
   writeFile(dir + "/scip.set", "presolving/maxrounds = -1\n");
   RunResult on = runSlotsolve({"-f", kAssignment}, dir);

   ASSERT_EQ(off.status, 0);
   ASSERT_EQ(on.status, 0);
   EXPECT_EQ(firstPresolvingLine(off.out).rfind("presolving (0 rounds", 0), 0u) << firstPresolvingLine(off.out);
   EXPECT_EQ(firstPresolvingLine(on.out).rfind("presolving (0 rounds", 0), std::string::npos)
      << firstPresolvingLine(on.out);
   EXPECT_DOUBLE_EQ(statValue(on.out, "Primal Bound       :"), 501.0);
}

struct FreqCase
{
   std::string name;
   std::vector<std::string> args;   // beyond the solve commands
   std::string settings;            // content of scip.set, empty for none
   size_t runs;                     // how often the relaxator runs on the example
};

void PrintTo(const FreqCase& c, std::ostream* os) { *os << c.name; }

class RelaxatorRuns : public TempDirTest, public ::testing::WithParamInterface<FreqCase> {};

TEST_P(RelaxatorRuns, HowOften)
{
   const FreqCase& c = GetParam();
   // With empty settings no file is written at all, so the run starts from the program's own
   // values.
   if( !c.settings.empty() )
      writeFile(dir + "/scip.set", c.settings);
   RunResult r = runSlotsolve(solveCommands(kExample, c.args), dir);

   ASSERT_EQ(r.status, 0) << r.err;
   // The relaxator prints this line once per call, so counting it counts the calls. The trace file
   // and the optimum are checked next to it: the file must exist exactly when there was a call,
   // and the optimum is 4 with or without the relaxator.
   EXPECT_EQ(countOf(r.out, "hellow\n"), c.runs);
   EXPECT_EQ(fileExists(dir + "/probdata.txt"), c.runs > 0);
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), 4.0);
}

INSTANTIATE_TEST_SUITE_P(Cli, RelaxatorRuns, ::testing::Values(
   FreqCase{"DefaultOncePerSolve", {}, "", 1},
   FreqCase{"OffByCommand", {"set relaxing lagr freq -1"}, "", 0},
   FreqCase{"OffBySettingsFile", {}, "relaxing/lagr/freq = -1\n", 0},
   FreqCase{"TwoSolvesTwoRuns", {"read " + kExample, "optimize"}, "", 2}),
   [](const ::testing::TestParamInfo<FreqCase>& info) { return info.param.name; });

/*
 * When SCIP calls the relaxator, seen by a second relaxator that SCIP calls right after it at every node
 */

struct ProbeVisit
{
   int depth;
   bool lagrRan;              // the relaxator "lagr" has just written its trace files at this node
   SCIP_Longint lpiters;      // LP iterations of the main instance so far
};

// Keyed by node number because SCIP may call the probe more than once at a node; such calls are
// merged into one visit.
struct ProbeData
{
   std::map<SCIP_Longint, ProbeVisit> visits;   // by node number
};

// The probe is registered without data of its own, so its callback reaches the running test's
// records through this pointer. It must be set before SCIPsolve.
ProbeData* gProbe = nullptr;

// Takes the presence of dual.txt as the sign that "lagr" ran since the last probe call, and
// deletes the file so that the next node starts without it. The path is relative and relies on the
// test's working directory. By answering SCIP_DIDNOTRUN the probe adds no bound and leaves the
// node to SCIP.
SCIP_DECL_RELAXEXEC(probeExec)
{
   SCIP_Longint node = SCIPnodeGetNumber(SCIPgetCurrentNode(scip));
   bool ran = fileExists("dual.txt");

   (void)relax;
   (void)lowerbound;
   if( ran )
      unlink("dual.txt");
   // The first call at a node fixes the depth and the LP iterations, so lpiters tells what had
   // been done before any LP of that node. Later calls can only turn lagrRan from false to true.
   if( gProbe->visits.count(node) == 0 )
      gProbe->visits[node] = ProbeVisit{SCIPgetDepth(scip), ran, SCIPgetNLPIterations(scip)};
   else
      gProbe->visits[node].lagrRan = gProbe->visits[node].lagrRan || ran;
   *result = SCIP_DIDNOTRUN;
   return SCIP_OKAY;
}

class RelaxatorNodes : public ScipTest, public ::testing::WithParamInterface<int>
{
protected:
   void SetUp() override
   {
      ScipTest::SetUp();
      gProbe = &probe;
   }
   void TearDown() override
   {
      // The instance is torn down first, while gProbe still points to the probe; after that the
      // pointer is cleared so that it does not outlive the fixture.
      ScipTest::TearDown();
      gProbe = nullptr;
   }
   ProbeData probe;
};

TEST_P(RelaxatorNodes, DepthsAtWhichItRuns)
{
   int freq = GetParam();
   SCIP_Relax* relax = nullptr;
   bool deeper = false;
   bool odd = false;

   // The fixture has just the default plug-ins, so the relaxator is added by hand. This must come
   // before relaxing/lagr/freq is set, because the parameter exists only once the relaxator is
   // included.
   ASSERT_EQ(SCIPincludeRelaxlagrangian(scip), SCIP_OKAY);
   // the probe comes right after "lagr" and, like it, before the node's LP
   ASSERT_EQ(SCIPincludeRelaxBasic(scip, &relax, "probe", "test probe", 536870910, 1, probeExec, nullptr), SCIP_OKAY);
   // Without this the problem might be solved at the root, and no node below it would be left to
   // test the frequency on.
   plainSearch(scip);
   ASSERT_EQ(SCIPsetIntParam(scip, "relaxing/lagr/freq", freq), SCIP_OKAY);
   ASSERT_EQ(SCIPreadProb(scip, kAssignment.c_str(), nullptr), SCIP_OKAY);
   captureStdout([&] { ASSERT_EQ(SCIPsolve(scip), SCIP_OKAY); });

   ASSERT_FALSE(probe.visits.empty());
   for( const auto& [node, visit] : probe.visits )
   {
      // Frequency 0 means the root alone, and 2 means depths 0, 2, 4 and so on. The test freq > 0
      // is needed for -1: depth % -1 is 0 at any depth, which would expect a run everywhere
      // instead of nowhere.
      bool expected = freq == 0 ? visit.depth == 0 : freq > 0 && visit.depth % freq == 0;

      EXPECT_EQ(visit.lagrRan, expected) << "node " << node << " depth " << visit.depth;
      if( visit.depth == 0 && freq >= 0 )
      {
         // at the root it ran before the first LP
         EXPECT_EQ(visit.lpiters, 0) << "node " << node;
      }
      // These flags guard against an empty success: if the search ended at the root, the
      // comparisons above would pass without having tested the deeper levels.
      deeper = deeper || visit.depth > 0;
      odd = odd || visit.depth % 2 == 1;
   }
   // the search went below the root, through odd and even depths
   EXPECT_TRUE(deeper);
   EXPECT_TRUE(odd);
   if( freq == 2 )
   {
      // For frequency 2 a run below the root is expected first at depth 2, so at least one such
      // node must have been visited.
      int evendeep = 0;
      for( const auto& entry : probe.visits )
         evendeep += entry.second.depth > 0 && entry.second.depth % 2 == 0;
      EXPECT_GT(evendeep, 0);
   }
}

// Test names may not contain a minus sign, so -1 becomes "Never"; the others become Freq0 and
// Freq2.
INSTANTIATE_TEST_SUITE_P(Freq, RelaxatorNodes, ::testing::Values(0, 2, -1),
   [](const ::testing::TestParamInfo<int>& info) { return info.param < 0 ? std::string("Never")
      : "Freq" + std::to_string(info.param); });

}  // namespace
