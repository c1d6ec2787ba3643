/*
 * Runs the solver binary as a child process, captures output of in-process code, and gives test
 * fixtures a scratch directory and a SCIP instance. Both kinds of capture send a file descriptor
 * to a temporary file, rewind it and read it back. The fixtures change the working directory of
 * the whole process, so relative file names land in the scratch directory until TearDown().
 */
#include "support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>


namespace slottest {

static std::string slurpFd(int fd)
{
   std::string text;
   char buf[65536];
   ssize_t n;

   while( (n = read(fd, buf, sizeof(buf))) > 0 )
      text.append(buf, (size_t)n);
   return text;
}

// Output goes to files, not pipes, so a talkative child cannot block while the watcher runs. The
// watcher is called before the wait, with the live pid and the growing standard output file; it
// must return and leave the reaping of the pid to this function.
RunResult runSlotsolve(const std::vector<std::string>& args, const std::string& dir,
   const std::function<void(int pid, const std::string& outpath)>& watcher, const std::string& input)
{
   RunResult res;
   char outname[] = "/tmp/slottest-outXXXXXX";
   char errname[] = "/tmp/slottest-errXXXXXX";
   char inname[] = "/tmp/slottest-inXXXXXX";
   int outfd = mkstemp(outname);
   int errfd = mkstemp(errname);
   int infd = input.empty() ? open("/dev/null", O_RDONLY) : mkstemp(inname);
   pid_t pid;
   int wstatus = 0;

   if( outfd < 0 || errfd < 0 || infd < 0 )
      return res;
   if( !input.empty() )
   {
      if( write(infd, input.data(), input.size()) != (ssize_t)input.size() )
         return res;
      lseek(infd, 0, SEEK_SET);
      // The name can go at once: the open descriptor keeps the data alive for the child.
      unlink(inname);
   }

   pid = fork();
   if( pid == 0 )
   {
      std::vector<char*> argv;

      if( chdir(dir.c_str()) != 0 )
         _exit(127);
      dup2(infd, 0);
      dup2(outfd, 1);
      dup2(errfd, 2);
      argv.push_back(const_cast<char*>(SLOTSOLVE_BIN));
      for( const auto& a : args )
         argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(SLOTSOLVE_BIN, argv.data());
      // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers
      // inherited from the test process.
      _exit(127);
   }
   if( watcher )
      watcher((int)pid, outname);
   waitpid(pid, &wstatus, 0);
   // A child ended by a signal leaves res.status at its initial value.
   if( WIFEXITED(wstatus) )
      res.status = WEXITSTATUS(wstatus);

   // The child's descriptors share their file offsets with these, which therefore stand behind the
   // last byte written.
   lseek(outfd, 0, SEEK_SET);
   lseek(errfd, 0, SEEK_SET);
   res.out = slurpFd(outfd);
   res.err = slurpFd(errfd);
   close(outfd);
   close(errfd);
   close(infd);
   unlink(outname);
   unlink(errname);
   return res;
}

std::vector<std::string> commandArgs(const std::vector<std::string>& commands)
{
   std::vector<std::string> args;

   for( const auto& c : commands )
   {
      args.push_back("-c");
      args.push_back(c);
   }
   return args;
}

std::string readFile(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream ss;

   ss << in.rdbuf();
   return ss.str();
}

bool fileExists(const std::string& path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

void writeFile(const std::string& path, const std::string& content)
{
   std::ofstream out(path, std::ios::binary);
   out << content;
}

std::string dataPath(const std::string& name)
{
   return std::string(SLOTTEST_DATA) + "/" + name;
}

std::vector<std::string> lines(const std::string& text)
{
   std::vector<std::string> result;
   std::string line;
   std::istringstream in(text);

   while( std::getline(in, line) )
      result.push_back(line);
   return result;
}

// Counts without overlap: "aa" occurs twice in "aaaa", at 0 and 2.
size_t countOf(const std::string& hay, const std::string& needle)
{
   size_t count = 0;

   if( needle.empty() )
      return 0;
   for( size_t pos = hay.find(needle); pos != std::string::npos; pos = hay.find(needle, pos + needle.size()) )
      ++count;
   return count;
}

// Reads the number behind the last occurrence of label, so of several solves in one log the latest
// counts. NAN means the label is absent; a label without a number behind it gives 0.0.
double statValue(const std::string& out, const std::string& label)
{
   size_t pos = out.rfind(label);

   if( pos == std::string::npos )
      return NAN;
   return strtod(out.c_str() + pos + label.size(), nullptr);
}

void TempDirTest::SetUp()
{
   char tmpl[] = "/tmp/slottest-XXXXXX";
   char cwd[4096];

   ASSERT_NE(mkdtemp(tmpl), nullptr);
   dir = tmpl;
   ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
   olddir = cwd;
   ASSERT_EQ(chdir(dir.c_str()), 0);
}

void TempDirTest::TearDown()
{
   // Leaves the directory before deleting it. An empty string marks a step that SetUp() did not
   // reach.
   if( !olddir.empty() )
      (void)!chdir(olddir.c_str());
   if( !dir.empty() )
   {
      // Write permission comes back first, since rm cannot empty a directory that a test made
      // read-only.
      std::string cmd = "chmod -R u+w '" + dir + "' && rm -rf '" + dir + "'";
      (void)!system(cmd.c_str());
   }
}

void ScipTest::SetUp()
{
   TempDirTest::SetUp();
   ASSERT_EQ(SCIPcreate(&scip), SCIP_OKAY);
   ASSERT_EQ(SCIPincludeDefaultPlugins(scip), SCIP_OKAY);
   ASSERT_EQ(SCIPsetIntParam(scip, "presolving/maxrestarts", 0), SCIP_OKAY);
   ASSERT_EQ(SCIPsetIntParam(scip, "presolving/maxrounds", 0), SCIP_OKAY);
   SCIPsetMessagehdlrQuiet(scip, TRUE);
}

void ScipTest::TearDown()
{
   if( scip != nullptr )
   {
      // EXPECT, not ASSERT, so that the directory is cleaned up even when freeing fails.
      EXPECT_EQ(SCIPfree(&scip), SCIP_OKAY);
   }
   TempDirTest::TearDown();
}

void ScipTest::readLp(const std::string& lptext, const std::string& name)
{
   writeFile(name, lptext);
   ASSERT_EQ(SCIPreadProb(scip, name.c_str(), nullptr), SCIP_OKAY);
}

void ScipTest::readLpTransformed(const std::string& lptext)
{
   readLp(lptext);
   ASSERT_EQ(SCIPtransformProb(scip), SCIP_OKAY);
}

static std::string captureFd(int target, const std::function<void()>& fn)
{
   char name[] = "/tmp/slottest-capXXXXXX";
   int fd = mkstemp(name);
   int saved;
   std::string text;

   // Text buffered earlier must leave before the switch, or it would end up in the capture; the
   // second flush puts fn's own text there before the descriptor is restored.
   fflush(stdout);
   fflush(stderr);
   std::cout.flush();
   std::cerr.flush();
   saved = dup(target);
   dup2(fd, target);
   fn();
   fflush(stdout);
   fflush(stderr);
   std::cout.flush();
   std::cerr.flush();
   dup2(saved, target);
   close(saved);
   lseek(fd, 0, SEEK_SET);
   text = slurpFd(fd);
   close(fd);
   unlink(name);
   return text;
}

void heuristicsOff(Scip* scip)
{
   ASSERT_EQ(SCIPsetHeuristics(scip, SCIP_PARAMSETTING_OFF, TRUE), SCIP_OKAY);
}

void plainSearch(Scip* scip)
{
   heuristicsOff(scip);
   ASSERT_EQ(SCIPsetSeparating(scip, SCIP_PARAMSETTING_OFF, TRUE), SCIP_OKAY);
   ASSERT_EQ(SCIPsetBoolParam(scip, "conflict/enable", FALSE), SCIP_OKAY);
}

std::string captureStderr(const std::function<void()>& fn)
{
   return captureFd(2, fn);
}

std::string captureStdout(const std::function<void()>& fn)
{
   return captureFd(1, fn);
}

}  // namespace slottest
