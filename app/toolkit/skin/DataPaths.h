// Paths of the program's data files: Windows notation ('\') is accepted, and a
// path that does not exist as written is looked up again component by component
// without regard to case.
#pragma once

#include <string>

namespace juce
{
class File;
class String;
}

// The path as it exists on disk (same case rules as above), or the native form
// of the path when nothing matches.
std::string ResolveDataPath(const std::string& path);
// The program's folder (the folder of the running program).
std::string GetProgramFolder();
// A file below the program folder (relative path in either notation).
juce::File FindProgramDataFile(const juce::String& relativePath);
