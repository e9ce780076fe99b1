#include "ProgramPluginSafety.h"

#include "PluginLoadCrash.h"
#include "ProjectFileIO.h"

#include "fileutil/Log.h"
#include "platform/folders.h"
#include "text/GuiTextHelpers.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/plugins/CVstPlugInInventory.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace pvplugsafety
{
namespace
{
GUID IdOf(const char* hex)
{
    GUID id{};
    ParsePluginIdText(hex, id);
    return id;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           juce::String(text.substr(text.size() - tail.size())).equalsIgnoreCase(juce::String(tail));
}
} // namespace

bool IsBuiltInSampler(const GUID& id)
{
    static const GUID samplers[] = {IdOf("b5b3d2c077294fcfb3624913344e9547"), IdOf("10aaa928a0d24c20afacb94f914ce064")};
    return std::any_of(std::begin(samplers), std::end(samplers), [&](const GUID& s) { return s == id; });
}

TCrashOffer DecideCrashOffer(const GUID& id, const PluginRecord& record)
{
    if (!record.found)
        return TCrashOffer::NotFound;
    if (record.inSafeMode)
        return TCrashOffer::AlreadySafe;
    if (record.kind != 2 && record.kind != 3)
        return TCrashOffer::NotExternal;
    if (IsBuiltInSampler(id))
        return TCrashOffer::BuiltInSampler;
    return TCrashOffer::Offer;
}

std::string WithPluginName(const std::string& body, const std::string& name)
{
    static const std::string mark = "[PLUGNAME]";
    std::string text = body;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + name.size()))
        text.replace(at, mark.size(), name);
    return text;
}

std::vector<GUID> ReadSafeModeList(const std::string& path)
{
    std::vector<GUID> ids;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        GUID id{};
        if (ParsePluginIdText(line, id) && id != GUID{} &&
            std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

bool WriteSafeModeList(const std::string& path, const std::vector<GUID>& ids, std::string& error)
{
    std::string text;
    for (const GUID& id : ids)
        text += PluginIdText(id) + "\n";
    return WriteFileSafely(path, text.data(), text.size(), error);
}

bool FirstRunLoadsPlugins(int folderCount, bool loadPlugins, bool schoolInstall, const std::function<bool()>& ask)
{
    if (folderCount <= 0)
        return true;
    if (loadPlugins)
        return true;
    if (schoolInstall)
        return true;
    return ask ? ask() : loadPlugins;
}
} // namespace pvplugsafety

using namespace pvplugsafety;

CProgramPluginCollections::CProgramPluginCollections(CVstPlugInInventory& inventory, EffectsFactory* factory,
                                                     std::string safeModeFile)
    : m_inventory(inventory), m_factory(factory), m_file(std::move(safeModeFile))
{
}

void CProgramPluginCollections::Load()
{
    m_safeMode = ReadSafeModeList(m_file);
    if (m_factory != nullptr)
        m_factory->SetSafeModePlugins(m_safeMode, false, false);
}

PluginRecord CProgramPluginCollections::FindPlugin(const GUID& id) const
{
    PluginRecord record;
    for (const TVstPlugInEntry& entry : m_inventory.GetPluginGUIDTable())
    {
        if (!(entry.guid == id))
            continue;
        record.found = true;
        const std::string path = entry.path;
        std::string lower = path;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool vst3 = lower.size() >= 5 && (lower.rfind(".vst3") == lower.size() - 5 ||
                                                lower.find(".vst3/") != std::string::npos);
        record.kind = vst3 ? 3 : 2;
        // The name the user gave it, else its own.
        record.name = entry.pluginName[0] != '\0' ? entry.pluginName : entry.name;
        break;
    }
    record.inSafeMode = std::find(m_safeMode.begin(), m_safeMode.end(), id) != m_safeMode.end();
    return record;
}

bool CProgramPluginCollections::SetSafeMode(const GUID& id, std::string& error)
{
    if (id == GUID{})
    {
        error = "no plug-in";
        return false;
    }
    std::vector<GUID> ids = m_safeMode;
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    if (!WriteSafeModeList(m_file, ids, error))
        return false;
    m_safeMode = std::move(ids);
    if (m_factory != nullptr)
        m_factory->SetSafeModePlugins(m_safeMode, false, false);
    return true;
}

bool CProgramPluginCollections::IsEnabled(const GUID& id) { return !m_inventory.IsInDisabledList(id); }

std::string CProgramPluginCollections::NameOf(const GUID& id) { return FindPlugin(id).name; }

bool CProgramPluginCollections::IsCrashRecordExempt(const GUID& id) { return IsBuiltInSampler(id); }

bool CProgramPluginCollections::RunsInSafeMode(const GUID& id)
{
    return std::find(m_safeMode.begin(), m_safeMode.end(), id) != m_safeMode.end();
}

namespace
{
CProgramPluginCollections* g_crashCollections = nullptr;
std::function<bool()> g_projectExists;
} // namespace

void PluginLoadCrashCallback(GUID id, bool finished)
{
    if (!g_projectExists || !g_projectExists())
        return;
    if (finished)
        ClearPluginLoadCrashInfo();
    else
        WritePluginLoadCrashInfo(id, g_crashCollections);
}

void InstallPluginLoadCrashCallback(CVstPlugInInventory& inventory, CProgramPluginCollections* collections,
                                    std::function<bool()> projectExists)
{
    g_crashCollections = collections;
    g_projectExists = std::move(projectExists);
    inventory.SetPluginLoadingCallback(&PluginLoadCrashCallback);
}

TCrashOffer OfferSafeModeForLastCrash(CProgramPluginCollections& collections, const SafeModeOfferHooks& hooks)
{
    TCrashOffer decision = TCrashOffer::NotFound;
    GUID id{};
    std::string name;
    if (GetLoadingProjectPluginCrashInfo(id, name))
    {
        const PluginRecord record = collections.FindPlugin(id);
        decision = DecideCrashOffer(id, record);
        if (decision == TCrashOffer::NotFound)
            LogFmtA("Plugin %s (%s) crashed while loading project, not found in plugin inventory",
                    PluginIdText(id).c_str(), name.c_str());
        else if (decision == TCrashOffer::Offer)
        {
            const std::string shown = record.name.empty() ? name : record.name;
            const std::string body = WithPluginName(LoadLocalString("ProjPluginCrash.body").toStdString(), shown);
            if (hooks.ask && hooks.ask("ProjPluginCrash.title", "ProjPluginCrash.body", body))
            {
                std::string error;
                if (collections.SetSafeMode(id, error))
                {
                    if (hooks.inform)
                        hooks.inform("ProgPluginSafeMode.title", "ProgPluginSafeMode.body");
                }
                else
                    LogFmtA("Plugin %s (%s) crashed while loading, setting it to safe mode failed",
                            PluginIdText(id).c_str(), shown.c_str());
            }
        }
    }
    std::string folder = pv::UserDataFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    unlink((folder + "pluginCrash.ini").c_str());
    return decision;
}

// ---- the first-run dialog ----

CFirstRunDialog::CFirstRunDialog() : KYRGuiDialog(true, false, "mdgeneric", 257, "First Run Dialog") {}

bool CFirstRunDialog::InitRezGuiControls(int, int)
{
    SetTitleByKey("FirstRun_Welcome");
    m_intro.setText(LoadLocalString("FirstRun_LoadVSTIntro").substring(0, 256), juce::dontSendNotification);
    m_option.setName("load plug-ins");
    m_option.setButtonText(LoadLocalString("FirstRun_LoadVSTOption").substring(0, 256));
    m_warning.setText(LoadLocalString("FirstRun_VSTWarning").substring(0, 256), juce::dontSendNotification);
    m_warning.setJustificationType(juce::Justification::topLeft);
    m_intro.setJustificationType(juce::Justification::topLeft);
    m_ok.setName("ok");
    m_ok.setButtonText(LoadLocalString("OK"));
    m_option.setToggleState(true, juce::dontSendNotification);
    m_option.onClick = [this] { SetLoadPlugins(m_option.getToggleState()); };
    m_ok.onClick = [this] { EndDialog(true); };
    juce::Component* area = GetClientArea();
    if (area == nullptr)
        area = this;
    for (juce::Component* part : std::initializer_list<juce::Component*>{&m_intro, &m_option, &m_warning, &m_ok})
        area->addAndMakeVisible(part);
    // The template's dialog units at about 1.6 pixels each.
    m_intro.setBounds(18, 10, 360, 40);
    m_option.setBounds(18, 60, 360, 18);
    m_warning.setBounds(18, 84, 300, 90);
    m_ok.setBounds(326, 136, 80, 24);
    return true;
}

void CFirstRunDialog::SetLoadPlugins(bool on)
{
    m_loadPlugins = on;
    m_option.setToggleState(on, juce::dontSendNotification);
    m_warning.setVisible(on);
}

CProgramPluginCollections& ProgramPluginCollections()
{
    static CProgramPluginCollections collections = [] {
        std::string folder = pv::UserDataFolder();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        EffectsFactory* factory = EffectsFactory::GetInstance();
        CProgramPluginCollections made(*factory->GetVSTPlugInInventory(), factory, folder + "pluginSafeMode.txt");
        return made;
    }();
    static bool loaded = false;
    if (!loaded)
    {
        loaded = true;
        collections.Load();
    }
    return collections;
}

bool RunFirstRunPluginStep(bool loadPlugins, bool schoolInstall, HWND owner)
{
    juce::StringArray folders;
    EffectsFactory::GetInstance()->GetVSTPlugInInventory()->LoadVSTDirectories(folders);
    return FirstRunLoadsPlugins(folders.size(), loadPlugins, schoolInstall, [owner] {
        CFirstRunDialog dialog;
        dialog.Go(nullptr, owner, 420, 190, true, nullptr, false, 0);
        return dialog.GetLoadPlugins();
    });
}
