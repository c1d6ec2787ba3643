// Shared helpers of the test programs.
#ifndef SLOTTEST_SUPPORT_H
#define SLOTTEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scipapi.h"

namespace slottest {

/** result of one run of the program */
struct RunResult
{
   int status = -1;     // exit status (0..255), -1 when it did not exit normally
   std::string out;     // standard output
   std::string err;     // standard error
};

/** the shell commands as slotsolve arguments: "-c" before each */
std::vector<std::string> commandArgs(const std::vector<std::string>& commands);

/** runs slotsolve with the given arguments in directory dir, with the input text on its standard input
 *  (/dev/null without one); while it runs, the watcher (if any) gets the process id and the path of the file
 *  that collects its standard output */
RunResult runSlotsolve(const std::vector<std::string>& args, const std::string& dir,
   const std::function<void(int pid, const std::string& outpath)>& watcher = nullptr,
   const std::string& input = std::string());

/** the whole content of a file; empty when it does not exist */
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

/** path of a fixture under tests/data */
std::string dataPath(const std::string& name);

/** lines of a text, without their line ends */
std::vector<std::string> lines(const std::string& text);

/** number of non-overlapping occurrences of needle in hay */
size_t countOf(const std::string& hay, const std::string& needle);

/** the value that follows the label in SCIP's statistics, e.g. "Primal Bound       :" */
double statValue(const std::string& out, const std::string& label);

/**
 * Test fixture that runs every test in a fresh temporary working directory (the modules write their
 * trace files into the working directory) and removes it afterwards.
 */
class TempDirTest : public ::testing::Test
{
protected:
   void SetUp() override;
   void TearDown() override;
   std::string dir;      // the temporary working directory
   std::string olddir;
};

/**
 * Like TempDirTest, with a SCIP instance that has the default plug-ins, presolving off as slotsolve
 * sets it, and quiet output. Helpers read LP text into it.
 */
class ScipTest : public TempDirTest
{
protected:
   void SetUp() override;
   void TearDown() override;
   /** writes the LP text to a file in the working directory and reads it as the problem */
   void readLp(const std::string& lptext, const std::string& name = "model.lp");
   /** reads and transforms the problem, so SCIPgetConss/SCIPgetVars give the transformed problem */
   void readLpTransformed(const std::string& lptext);
   Scip* scip = nullptr;
};

/** switches SCIP's primal heuristics off, so that a tiny problem is not solved before the relaxators run */
void heuristicsOff(Scip* scip);

/** switches SCIP's heuristics, separators and conflict analysis off, so that a tiny problem reaches the
 *  relaxators at the root and the search works on exactly the rows of the file */
void plainSearch(Scip* scip);

/** the text that was printed to stdout while fn ran (C stdio and iostreams) */
std::string captureStdout(const std::function<void()>& fn);

/** the text that was printed to stderr while fn ran (SCIP's warnings and error reports go there) */
std::string captureStderr(const std::function<void()>& fn);

}  // namespace slottest

#endif
