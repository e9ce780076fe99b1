// Small rules of the start-up: the build number from a product version, the
// font size adjustment from its language text, and the folders of the run.
#pragma once

#include <string>

class MyInternetAccess;
namespace juce
{
class String;
}

namespace pvstart
{
// major x 10000 + third x 100 + fourth ("10.0.1.600" -> 100700); 0 for a text
// that is not a dotted version of four numbers.
int BuildNumberFromVersion(int major, int minor, int third, int fourth);
int BuildNumberFromVersionText(const std::string& version);
// The product version of this build.
const char* ProgramVersionText();

// "FontAdjuster": the key missing (the look-up gives the key itself) reads 0,
// an empty text the default 2, anything else its number.
int FontAdjustFromText(const std::string& key, const std::string& text);
// The base size plus the adjustment.
int AdjustedFontHeight(int baseHeight, int fontAdjust);
// Whether the face text already says bold (or italic), ignoring case.
bool FaceSays(const std::string& face, const char* word);

// The folders of a run, each ending without a separator.
struct ProgramFolders
{
    std::string program;    // beside the executable: the shipped data
    std::string commonData; // shipped data shared by all users (the program folder here)
    std::string userData;   // per-user data
    std::string logs;       // per-user "Logs"
};
ProgramFolders MakeProgramFolders();
}

namespace pvstart
{
// "<name and version><suffix> - <file name>" with a project file, else the
// name and suffix; " [USING TEST SERVER]" and " *" (unsaved) appended.
std::string MakeWindowTitle(const std::string& nameAndVersion, const std::string& suffix,
                            const std::string& projectPath, bool testServer, bool dirty);
// The program's display name and version.
std::string GetProgramNameAndVersion();

// The program-wide internet access, opened once with the program's name and
// version as its agent text; true when it is open. Later calls return at once.
bool OpenInternetAccess();
MyInternetAccess& ProgramInternetAccess();
// The common data folder of this run.
juce::String GetCommonDataFolderString();
}
