// The program's plug-in collections as far as start-up needs them: what the
// inventory knows of a plug-in, the plug-ins the user moved to safe mode (run
// in a host process, so that their crash cannot end the program; kept in
// "pluginSafeMode.txt" of the per-user data folder and handed to the effects
// factory), the load-crash record written around each plug-in a project
// loads, the offer at the next start to move the plug-in that crashed to safe
// mode, and the first-run question whether plug-ins are loaded at all.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ProjectEffectChain.h"

#include "dialogs/KYRGuiDialog.h"

#include <functional>
#include <string>
#include <vector>

class CVstPlugInInventory;
class EffectsFactory;

namespace pvplugsafety
{
// Kinds of the collections' record: 1 made by the program, 2 VST 2, 3 VST 3.
struct PluginRecord
{
    bool found = false;
    int kind = 0;
    std::string name;
    bool inSafeMode = false;
};

enum class TCrashOffer
{
    NotFound,
    AlreadySafe,
    NotExternal,
    BuiltInSampler,
    Offer,
};
// The program's own samplers, whose crash is never answered with safe mode.
bool IsBuiltInSampler(const GUID& id);
TCrashOffer DecideCrashOffer(const GUID& id, const PluginRecord& record);
// The question's body: "[PLUGNAME]" replaced by the name everywhere.
std::string WithPluginName(const std::string& body, const std::string& name);

// The safe-mode list: one dashed id a line; unreadable lines are skipped.
std::vector<GUID> ReadSafeModeList(const std::string& path);
bool WriteSafeModeList(const std::string& path, const std::vector<GUID>& ids, std::string& error);

// "bLoadVST7" after the first-run step: true without plug-in folders or in a
// school installation; otherwise, when not yet confirmed, the dialog's answer.
bool FirstRunLoadsPlugins(int folderCount, bool loadPlugins, bool schoolInstall, const std::function<bool()>& ask);
} // namespace pvplugsafety

class CProgramPluginCollections : public IPluginAvailability
{
public:
    // factory may be null (nothing to hand the safe-mode list to).
    CProgramPluginCollections(CVstPlugInInventory& inventory, EffectsFactory* factory, std::string safeModeFile);
    // Reads the safe-mode list and hands it to the factory.
    void Load();
    pvplugsafety::PluginRecord FindPlugin(const GUID& id) const;
    // Adds the plug-in to the safe-mode list, writes it and hands it on; false with an error.
    bool SetSafeMode(const GUID& id, std::string& error);
    const std::vector<GUID>& SafeModePlugins() const { return m_safeMode; }

    bool IsEnabled(const GUID& id) override;
    std::string NameOf(const GUID& id) override;
    bool IsCrashRecordExempt(const GUID& id) override;
    bool RunsInSafeMode(const GUID& id) override;

private:
    CVstPlugInInventory& m_inventory;
    EffectsFactory* m_factory;
    std::string m_file;
    std::vector<GUID> m_safeMode;
};

// The load-crash record around each plug-in the engine creates: written
// before (only while a project exists), removed after. Installed into the
// inventory once at start-up.
// The callback itself (the engine calls it through the inventory).
void PluginLoadCrashCallback(GUID id, bool finished);
void InstallPluginLoadCrashCallback(CVstPlugInInventory& inventory, CProgramPluginCollections* collections,
                                    std::function<bool()> projectExists);

struct SafeModeOfferHooks
{
    // Yes/no question under the title key, the body text made from the body key; true for yes.
    std::function<bool(const char* titleKey, const char* bodyKey, const std::string& body)> ask;
    // Plain message by keys.
    std::function<void(const char* titleKey, const char* bodyKey)> inform;
};
// The start-up's check after a project exists: a record left by a crash
// while the last project loaded offers to move that plug-in to safe mode.
// "pluginCrash.ini" is removed afterwards. Returns what was decided
// (NotFound also when there was no record).
pvplugsafety::TCrashOffer OfferSafeModeForLastCrash(CProgramPluginCollections& collections,
                                                     const SafeModeOfferHooks& hooks);

// The first start's question whether plug-ins of other makers are loaded.
class CFirstRunDialog : public KYRGuiDialog
{
public:
    CFirstRunDialog();
    bool InitRezGuiControls(int width, int height) override;
    bool GetLoadPlugins() const { return m_loadPlugins; }
    // The check box as the user sets it.
    void SetLoadPlugins(bool on);
    bool WarningShown() const { return m_warning.isVisible(); }
    juce::ToggleButton& CheckBox() { return m_option; }
    juce::TextButton& OkButton() { return m_ok; }

private:
    bool m_loadPlugins = true;
    juce::Label m_intro, m_warning;
    juce::ToggleButton m_option;
    juce::TextButton m_ok;
};

// The program's collections over the effects factory's inventory, made on
// first use with the safe-mode list of the per-user data folder.
CProgramPluginCollections& ProgramPluginCollections();
// The first start's plug-in step: "bLoadVST7" after it (the dialog runs over owner when asked).
bool RunFirstRunPluginStep(bool loadPlugins, bool schoolInstall, HWND owner);
