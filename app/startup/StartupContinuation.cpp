#include "StartupContinuation.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace pvcontinue
{
namespace
{
std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}
} // namespace

PowerStatus ReadPowerStatus(const std::string& powerSupplyFolder)
{
    PowerStatus status;
    std::error_code ec;
    bool battery = false;
    bool mainsOnline = false;
    for (const auto& entry : std::filesystem::directory_iterator(powerSupplyFolder, ec))
    {
        const std::string type = FirstLine(entry.path() / "type");
        if (type.empty())
            continue;
        status.readable = true;
        if (type == "Battery")
            battery = true;
        else if ((type == "Mains" || type.rfind("USB", 0) == 0) && FirstLine(entry.path() / "online") == "1")
            mainsOnline = true;
    }
    status.onMains = mainsOnline || !battery;
    return status;
}

const char* ExampleProjectValueName(const PowerStatus& power, int cpuMHz, int processors)
{
    const bool onBattery = power.readable && !power.onMains;
    return onBattery || cpuMHz <= 1800 || processors < 3 ? "DemoProjectLowCPU" : "DemoProject";
}

ExampleChoice ResolveExampleProject(const std::string& programFolder, const std::string& relativeValue)
{
    ExampleChoice choice;
    if (relativeValue.empty())
        return choice;
    std::string relative = relativeValue;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    const std::filesystem::path base = std::filesystem::path(programFolder).lexically_normal();
    const std::filesystem::path full = (base / relative).lexically_normal();
    choice.path = full.string();
    // The value names a file of the program: nothing outside its folder.
    const std::filesystem::path inside = full.lexically_relative(base);
    if (inside.empty() || *inside.begin() == ".." || inside.is_absolute())
    {
        choice.outcome = ExampleOutcome::OutsideProgramFolder;
        return choice;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec))
        choice.outcome = ExampleOutcome::Missing;
    else if (!EndsWithIgnoringCase(choice.path, ".plv10"))
        choice.outcome = ExampleOutcome::NotAProject;
    else
        choice.outcome = ExampleOutcome::Use;
    return choice;
}

std::string ExampleCacheFolder(const std::string& tempFolder, const std::string& examplePath)
{
    std::filesystem::path folder(tempFolder);
    for (const auto& part : std::filesystem::path(examplePath).parent_path())
    {
        std::string name = part.string();
        if (name == "/" || name.empty())
            continue;
        name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
        if (!name.empty() && name != "." && name != "..")
            folder /= name;
    }
    return folder.string();
}

std::string StartupFileArgument(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments)
        if (!argument.empty() && argument[0] != '/' && argument.size() < 260)
            return argument;
    return {};
}

int ProcessorSpeedMHz()
{
    std::ifstream in("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long khz = 0;
    if (in >> khz && khz > 0)
        return static_cast<int>(khz / 1000);
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("cpu MHz", 0) == 0)
        {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                return static_cast<int>(std::atof(line.c_str() + colon + 1));
        }
    return 0;
}

int ProcessorCount()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

SplashScreen::SplashScreen(const juce::String& versionText) : m_version(versionText)
{
    setName("splash screen");
    setSize(480, 280);
    setOpaque(true);
}

void SplashScreen::paint(juce::Graphics& g)
{
    juce::ColourGradient fill(juce::Colour(0xFF1E2A38), 0.0f, 0.0f, juce::Colour(0xFF0E1216), 0.0f,
                              static_cast<float>(getHeight()), false);
    g.setGradientFill(fill);
    g.fillAll();
    g.setColour(juce::Colour(0xFF4A90D9));
    g.drawRect(getLocalBounds(), 2);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(40.0f, juce::Font::bold));
    g.drawText("Palaveen", 0, 70, getWidth(), 50, juce::Justification::centred);
    g.setFont(16.0f);
    g.setColour(juce::Colour(0xFFB8C4D0));
    g.drawText(m_version, 0, 124, getWidth(), 24, juce::Justification::centred);
    g.setFont(13.0f);
    g.drawText(m_status, 16, getHeight() - 36, getWidth() - 32, 20, juce::Justification::centredLeft);
}

void SplashScreen::ShowCentred()
{
    if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition(display->userArea.getCentre());
    addToDesktop(juce::ComponentPeer::windowIsTemporary);
    setVisible(true);
    toFront(false);
}

void SplashScreen::SetStatus(const juce::String& text)
{
    m_status = text;
    repaint();
}
} // namespace pvcontinue
