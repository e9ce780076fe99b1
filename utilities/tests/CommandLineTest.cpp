// Parameters of a command line: quotes, paths with blanks, the remainder rule.
#include "utilities/TextHelpers.h"
#include "utilities/detail/CommandLine.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Parameter(const std::string& line, int index, int size = 260)
{
    char out[260];
    ut::detail::CommandLineParameterOf(line, index, out, size);
    return out;
}
}

TEST(CommandLineParameter, QuotesBlanksAndMissingIndexes)
{
    const std::string line = "\"/opt/my app/prog\"  -open  \"a b.wav\" last";
    EXPECT_EQ("/opt/my app/prog", Parameter(line, 0));
    EXPECT_EQ("-open", Parameter(line, 1));
    EXPECT_EQ("a b.wav", Parameter(line, 2));
    EXPECT_EQ("last", Parameter(line, 3));
    EXPECT_EQ("", Parameter(line, 4));
    EXPECT_EQ("", Parameter(line, -1));
    EXPECT_EQ("-op", Parameter(line, 1, 4));  // cut to the buffer
    EXPECT_EQ("x", Parameter("prog \"  x  \"", 1));
}

TEST(CommandLineParameter, UnquotedPathWithBlanksToAnExistingFile)
{
    pvtest::TempDir dir;
    const std::string file = dir.file("my song.wav");
    pvtest::writeFile(file, "x");
    // The remainder after the program names an existing file.
    EXPECT_EQ(file, Parameter("\"prog\" " + file + "  ", 1));
    // A rooted path runs on past blanks until it names an existing file.
    EXPECT_EQ(file, Parameter("prog " + file + " -flag", 1));
    EXPECT_EQ("-flag", Parameter("prog " + file + " -flag", 2));
}

TEST(CommandLineParameter, ProcessLineGivesTheProgramFirst)
{
    char program[260];
    GetCommandLineParameter(0, program, sizeof(program));
    EXPECT_NE(std::string::npos, std::string(program).find("utilities_tests")) << program;
    char argument[260];
    GetCommandLineParameter(1, argument, sizeof(argument));
    EXPECT_EQ(std::string::npos, std::string(argument).find('"'));  // quotes are never part of a parameter
}
