// What the start-up decides once the main window shows: whether the computer
// runs on battery, which example project a first start opens (and whether its
// path may be used), the file the command line names, and the splash screen
// that stands while the program starts.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace pvcontinue
{
struct PowerStatus
{
    // Something was read from the power supply folder.
    bool readable = false;
    // Mains power (a desktop without a battery counts as mains).
    bool onMains = true;
};
// Reads the supplies of a folder laid out as /sys/class/power_supply: a
// "Mains" or "USB" supply whose "online" is 1 means mains; a "Battery" with
// no such supply online means battery power.
PowerStatus ReadPowerStatus(const std::string& powerSupplyFolder = "/sys/class/power_supply");

// The example project's registry value: the low-CPU one on battery, at
// 1800 MHz or less, or with fewer than 3 processors.
const char* ExampleProjectValueName(const PowerStatus& power, int cpuMHz, int processors);

enum class ExampleOutcome
{
    Use,
    NoValue,
    Missing,
    NotAProject,
    OutsideProgramFolder,
};
struct ExampleChoice
{
    ExampleOutcome outcome = ExampleOutcome::NoValue;
    std::string path;
};
// The example project's path from the program folder and the registry value:
// it must stay inside the program folder, exist and end in ".plv10".
ExampleChoice ResolveExampleProject(const std::string& programFolder, const std::string& relativeValue);
// The folder the example's "cache" folder is copied to: the temporary folder
// followed by every folder of the example's path, ':' taken out of each name.
std::string ExampleCacheFolder(const std::string& tempFolder, const std::string& examplePath);

// The file the command line names: the first argument not beginning with '/'
// and shorter than 260 bytes (empty when none).
std::string StartupFileArgument(const std::vector<std::string>& arguments);

// The processor speed in MHz (0 when unknown) and the number of processors.
int ProcessorSpeedMHz();
int ProcessorCount();

// The splash screen: the program's name and version on a plain card, shown
// on its own while the start-up runs and closed when the main window shows.
class SplashScreen : public juce::Component
{
public:
    explicit SplashScreen(const juce::String& versionText);
    void paint(juce::Graphics& g) override;
    // Puts it on the desktop, centred on the main display.
    void ShowCentred();
    // Status line under the name ("loading ...").
    void SetStatus(const juce::String& text);
    const juce::String& Status() const { return m_status; }

private:
    juce::String m_version;
    juce::String m_status;
};
} // namespace pvcontinue
