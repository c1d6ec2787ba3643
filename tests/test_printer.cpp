/*
 * Checks two printing routines by capturing standard output and comparing it with exact text.
 * expectedLines turns a table of rows into that text, so the enumeration cases can be written as
 * plain numbers. A case fixes the length n, the start position i and the reset position r, and the
 * parameterized test runs once per case. The edge tests at the end cover a start at n, length zero
 * and a start past position 0.
 */
#include <string>
#include <vector>

#include "dualclimb.h"
#include "support.h"

using namespace slottest;

namespace {

/** one printed line per element of rows, each value followed by a blank */
std::string expectedLines(const std::vector<std::vector<int>>& rows)
{
   // An empty table gives an empty text, while an empty row inside a table still gives its line
   // break.
   std::string text;

   for( const auto& row : rows )
   {
      for( int v : row )
         text += std::to_string(v) + " ";
      text += "\n";
   }
   return text;
}

}  // namespace

TEST(PrintTheArray, WritesEachElementWithABlankAndEndsTheLine)
{
   int values[] = {2, -1, 7};

   EXPECT_EQ(captureStdout([&] { printTheArray(values, 2); }), "2 -1 \n");
   EXPECT_EQ(captureStdout([&] { printTheArray(values, 3); }), "2 -1 7 \n");
}

TEST(PrintTheArray, ACountOfZeroOrLessPrintsAnEmptyLine)
{
   int values[] = {5};

   EXPECT_EQ(captureStdout([&] { printTheArray(values, 0); }), "\n");
   EXPECT_EQ(captureStdout([&] { printTheArray(values, -3); }), "\n");
}

struct EnumCase
{
   int n;
   int i;
   int r;
   std::vector<std::vector<int>> lines;
};

static void PrintTo(const EnumCase& c, std::ostream* os)
{
   *os << "n=" << c.n << " i=" << c.i << " r=" << c.r;
}

class GenerateAllBinaryStrings : public ::testing::TestWithParam<EnumCase> {};

TEST_P(GenerateAllBinaryStrings, PrintsTheWorkedExample)
{
   const EnumCase& c = GetParam();
   // Four entries although n is at most 3: the case with r = 3 needs position 3 to exist in the
   // array.
   std::vector<int> storage(4, 0);
   int* arr = storage.data();

   std::string out = captureStdout([&] { generateAllBinaryStrings(c.n, &arr, c.i, c.r); });

   EXPECT_EQ(out, expectedLines(c.lines));
   EXPECT_EQ(arr, storage.data()) << "the holder must keep the caller's array";
}

// With r = 0 the rows show position 0 set back to 2 when a later position turns to -1: for n = 2
// the third row is -1 2 and the fourth is 2 -1 instead of -1 -1. So a combination can repeat while
// another one is absent.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, GenerateAllBinaryStrings, ::testing::Values(
   EnumCase{2, 0, 1, {{2, 2}, {2, -1}, {-1, 2}, {-1, -1}}},
   EnumCase{2, 0, 0, {{2, 2}, {2, -1}, {-1, 2}, {2, -1}}},
   EnumCase{3, 0, 0, {{2, 2, 2}, {2, 2, -1}, {2, -1, 2}, {2, -1, -1}, {-1, 2, 2}, {2, 2, -1}, {2, -1, 2}, {2, -1, -1}}},
   EnumCase{3, 0, 1, {{2, 2, 2}, {2, 2, -1}, {2, -1, 2}, {2, 2, -1}, {-1, 2, 2}, {-1, 2, -1}, {-1, -1, 2}, {-1, 2, -1}}},
   EnumCase{3, 0, 2, {{2, 2, 2}, {2, 2, -1}, {2, -1, 2}, {2, -1, -1}, {-1, 2, 2}, {-1, 2, -1}, {-1, -1, 2},
      {-1, -1, -1}}},
   /* a reset position beyond n - 1 inside the array changes no printed combination */
   EnumCase{2, 0, 3, {{2, 2}, {2, -1}, {-1, 2}, {-1, -1}}}));

TEST(GenerateAllBinaryStringsEdges, StartAtNPrintsTheArrayAsTheCallerLeftIt)
{
   std::vector<int> storage = {7, -3, 4};
   int* arr = storage.data();

   EXPECT_EQ(captureStdout([&] { generateAllBinaryStrings(3, &arr, 3, 0); }), "7 -3 4 \n");
   EXPECT_EQ(storage, (std::vector<int>{7, -3, 4}));
}

TEST(GenerateAllBinaryStringsEdges, LengthZeroPrintsOneEmptyLine)
{
   int value = 9;
   int* arr = &value;

   // Start and length are equal at once, so one line is printed and the value behind arr is not
   // written.
   EXPECT_EQ(captureStdout([&] { generateAllBinaryStrings(0, &arr, 0, 0); }), "\n");
   EXPECT_EQ(value, 9);
}

TEST(GenerateAllBinaryStringsEdges, ElementsBeforeTheStartAreLeftExceptTheResetPosition)
{
   /* start 1: position 0 is not enumerated; with reset 0 it is printed as 2 from the first switch on */
   std::vector<int> storage = {5, 0, 0};
   int* arr = storage.data();

   EXPECT_EQ(captureStdout([&] { generateAllBinaryStrings(3, &arr, 1, 0); }),
      expectedLines({{5, 2, 2}, {2, 2, -1}, {2, -1, 2}, {2, -1, -1}}));
}
