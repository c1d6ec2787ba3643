// One relaxator call as the user sees it: its standard output lines and its seven trace files.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support.h"

using namespace slottest;

namespace {

const char* kUnwritten[] = {"varobjs.txt", "feasol.txt", "lowerboundfile.txt", "subgrad.txt", "solvingfile.txt"};
const char* kAllTraceFiles[] = {"probdata.txt", "varobjs.txt", "feasol.txt", "lowerboundfile.txt", "iter.txt",
   "dual.txt", "subgrad.txt", "solvingfile.txt"};

/** solves a problem with the relaxator running at the root on exactly the file's rows */
std::vector<std::string> solveArgs(const std::vector<std::string>& reads)
{
   std::vector<std::string> commands = {"set heuristics emphasis off", "set conflict enable FALSE"};

   for( const auto& r : reads )
      commands.push_back("read " + r);
   commands.insert(commands.end(), {"optimize", "quit"});
   return commandArgs(commands);
}

struct FrameCase
{
   std::string name;
   std::vector<std::string> reads;
   std::string primal;          // primal bound printed after the underscores
   double optimum;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameOutput : public TempDirTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameOutput, LinesBeforeTheSubproblem)
{
   const FrameCase& c = GetParam();
   RunResult r = runSlotsolve(solveArgs(c.reads), dir);
   std::string expected = "hellow\n\n\nlower = 0.000000\n\nupperbound ________" + c.primal;
   size_t at = r.out.find(expected);

   ASSERT_EQ(r.status, 0) << r.err;
   ASSERT_NE(at, std::string::npos) << r.out;
   EXPECT_EQ(countOf(r.out, "hellow\n"), 1u);
   // no line end follows: the copy's log goes on on the same line
   EXPECT_NE(r.out[at + expected.size()], '\n');
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), c.optimum);
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameOutput, ::testing::Values(
   FrameCase{"MinimiseWithoutSolution", {dataPath("m_example.lp")}, "100000000000000000000.000000", 4.0},
   FrameCase{"MaximiseWithoutSolution", {dataPath("m_example_max.lp")}, "-100000000000000000000.000000", -4.0},
   FrameCase{"KnownSolutionOf42", {dataPath("m_fortytwo.lp"), dataPath("m_fortytwo.sol")}, "42.000000", 40.0},
   FrameCase{"NoSlotRows", {dataPath("m_noslot.lp")}, "100000000000000000000.000000", 5.0}),
   [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

class TraceFiles : public TempDirTest {};

TEST_F(TraceFiles, FiveStayEmptyEvenWhenTheyHeldText)
{
   for( const char* name : kAllTraceFiles )
      writeFile(dir + "/" + name, "left over from an earlier run\nand more\n");
   RunResult r = runSlotsolve(solveArgs({dataPath("m_example.lp")}), dir);

   ASSERT_EQ(r.status, 0) << r.err;
   for( const char* name : kUnwritten )
   {
      EXPECT_TRUE(fileExists(dir + "/" + name)) << name;
      EXPECT_EQ(readFile(dir + "/" + name), "") << name;
   }
   EXPECT_EQ(readFile(dir + "/probdata.txt"),
      "2 nslot conss, 2 nstart conss\n2 2 \nc1->(t_x in 0)(t_y in 1)\nall = 5\n 3 t_x t_y t_z  2 t_y t_z \n"
      " Increasing order :\n\n");
   EXPECT_EQ(lines(readFile(dir + "/dual.txt")).size(), 10u);
   EXPECT_EQ(readFile(dir + "/iter.txt").find("left over"), std::string::npos);
   EXPECT_EQ(countOf(readFile(dir + "/iter.txt"), "\n sumofduals = "), 10u);
   // a run that goes well reports no error
   EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

TEST_F(TraceFiles, WithoutSlotRowsEveryFileIsStillWritten)
{
   RunResult r = runSlotsolve(solveArgs({dataPath("m_noslot.lp")}), dir);

   ASSERT_EQ(r.status, 0) << r.err;
   for( const char* name : kUnwritten )
   {
      EXPECT_TRUE(fileExists(dir + "/" + name)) << name;
      EXPECT_EQ(readFile(dir + "/" + name), "") << name;
   }
   EXPECT_EQ(lines(readFile(dir + "/dual.txt")).size(), 10u);
   EXPECT_EQ(countOf(readFile(dir + "/iter.txt"), "\t duals = "), 0u);
}

/** a run whose trace files cannot be created: one warning for each, and the solve goes on */
void expectRunWithoutTraceFiles(const RunResult& r)
{
   std::string all = r.out + r.err;

   EXPECT_EQ(r.status, 0) << r.err;
   for( const char* name : kAllTraceFiles )
   {
      EXPECT_EQ(countOf(all, std::string("cannot open trace file <") + name + ">"), 1u) << name << "\n" << all;
   }
   EXPECT_EQ(countOf(r.out, "Greatlowerbound"), 10u);
   EXPECT_DOUBLE_EQ(statValue(r.out, "Primal Bound       :"), 4.0);
}

TEST_F(TraceFiles, NamesTakenByDirectories)
{
   for( const char* name : kAllTraceFiles )
   {
      ASSERT_EQ(mkdir((dir + "/" + name).c_str(), 0755), 0);
   }
   expectRunWithoutTraceFiles(runSlotsolve(solveArgs({dataPath("m_example.lp")}), dir));
}

TEST_F(TraceFiles, ReadOnlyWorkingDirectory)
{
   // the superuser writes into any directory that permissions protect; no one creates files in /proc
   std::string where = geteuid() == 0 ? std::string("/proc") : dir;

   if( where == dir )
   {
      ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
   }
   expectRunWithoutTraceFiles(runSlotsolve(solveArgs({dataPath("m_example.lp")}), where));
}

}  // namespace
