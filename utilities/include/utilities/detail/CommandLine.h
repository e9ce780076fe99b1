// The command line as one text, and the parameter parsing behind
// GetCommandLineParameter applied to any such text.
#pragma once

#include <string>

namespace ut::detail
{
// The process's arguments joined by blanks; arguments that hold a blank, are
// empty or begin with '/' are put in double quotes, so parsing gives them back whole.
std::string ProcessCommandLine();
void CommandLineParameterOf(const std::string& commandLine, int index, char* target, int size);
}
