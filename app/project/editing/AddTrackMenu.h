// The add-track menu (every track kind as a button, a few view commands and a
// help submenu) and the two constructions of several tracks at once: the
// vocoder (a sub-mix holding a carrier instrument track and a modulator audio
// track, a vocoder effect on the carrier fed by the modulator) and the output
// tracks of a multi-output instrument.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

class CAudioEffect;
class CAudioEffectV3;
class CPCMMixer;
class CProjectEditor;
class CTrack;
class VyoPopupMenu;

// A button of the menu's rows.
struct TAddTrackButton
{
    int command;
    const char* labelKey;
    const char* style;
    const char* icon;
};

// An item of the help submenu and the topic it opens.
struct TAddTrackHelp
{
    int item;
    const char* textKey;
    const char* topic;
};

// The rows of buttons (0..2) and their buttons.
int AddTrackMenuRowCount();
int AddTrackMenuRowSize(int row);
const TAddTrackButton& AddTrackMenuButton(int row, int index);
int AddTrackHelpCount();
const TAddTrackHelp& AddTrackHelpItem(int index);
// The help topic of a menu result in 40000..40999 (null outside that range).
const char* HelpTopicForMenuResult(int result);

// What the menu and the constructions ask of the program.
struct AddTrackHooks
{
    // Shows a built menu at the mouse or below the add-track button; the chosen id.
    std::function<int(VyoPopupMenu& menu, bool atMouse)> showMenu;
    std::function<void(const char* topic)> openHelpTopic;
    // Runs a command as a menu command of the main window.
    std::function<void(int command)> executeCommand;
    // The preferences of the vocoder's instrument preset and colour.
    std::function<std::string(const char* key)> getPreference;
    std::function<void(const char* key, const std::string& value)> setPreference;
    // Loads an instrument preset on a track with undo; false when it failed.
    std::function<bool(CTrack* track, const std::string& category, const std::string& name)> loadInstrumentPreset;
    // The vocoder effect made by name (null when it does not exist or fails to load).
    std::function<CAudioEffect*(const char* name)> loadEffect;
    // The modulator's output into the effect's side-chain input.
    std::function<bool(CAudioEffect* effect, CTrack* carrier, CTrack* source)> setEffectSidechain;
    // Deferred refresh of a track's views (event 1062).
    std::function<void(CTrack* track)> queueTrackRefresh;
    // An output track of an instrument's bus under the instrument track (null on failure).
    std::function<CTrack*(CTrack* instrumentTrack, CAudioEffectV3* instrument, int bus)> addInstrumentOutputTrack;
    std::function<void(CTrack* track, bool expanded, bool withUndo)> expandTrack;
    // The wait cursor shown (true) and restored (false).
    std::function<void(bool on)> waitCursor;
};

class CAddTrackMenu
{
public:
    static constexpr int kVocoderCommand = 14002;

    explicit CAddTrackMenu(CProjectEditor& editor);

    void SetHooks(AddTrackHooks hooks) { m_hooks = std::move(hooks); }
    void SetMixer(CPCMMixer* mixer) { m_mixer = mixer; }
    bool IsPinned() const { return m_bPinned; }

    // The menu as it is shown (the pin state of the last time).
    std::unique_ptr<VyoPopupMenu> BuildMenu() const;
    void ShowAddTrackMenu(bool atMouse);
    // A chosen result: help topics, or a command run as a menu command.
    void HandleMenuResult(int result);

    // The whole construction is one undo set; the sub-mix track (or null).
    CTrack* InsertVocoderTrack(int trackIndex, bool undoable);
    // The output tracks of an instrument (create), or its enabled buses deleted.
    void CreateInstrumentOutputTracks(CTrack* instrumentTrack, CAudioEffectV3* instrument, bool create,
                                      bool undoable);

private:
    CProjectEditor& m_editor;
    AddTrackHooks m_hooks;
    CPCMMixer* m_mixer = nullptr;
    bool m_bPinned = false;
};
