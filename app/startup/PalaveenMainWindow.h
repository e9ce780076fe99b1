// The program's one top-level window: content (arrangement, details panel,
// status bar), the command target of every command, the title, placement and
// the file-activity block.
#pragma once

#include "CommandDispatch.h"
#include "CommandTable.h"
#include "DetailsPanelModel.h"
#include "FileActivity.h"

#include "windows/KYRGuiWindowBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CProject;
class CDetailsPanel;
class CProjectPageHost;
class IStartProjectActions;

class MainWindowContentComponent;

class IArchiveWriter;
class PalaveenMainWindow : public juce::DocumentWindow,
                           public KYRGuiWindowBase,
                           public juce::ActionBroadcaster,
                           public juce::ActionListener,
                           public juce::ApplicationCommandTarget,
                           public pvcmd::ICommandHost,
                           private juce::AsyncUpdater
{
public:
    PalaveenMainWindow(CProject& project, const pvcmd::CommandTexts& texts);
    ~PalaveenMainWindow() override;

    bool Init();
    void UpdateTitle();
    // Any thread: off the message thread the call is queued and replayed in order.
    void SetFileActivity(bool active);
    bool IsFileActivityShown() const override { return m_fileActivity.IsShown(); }
    void LayoutContent(int width, int height);
    // The docked details panel's height (0 while it floats or shows no tab).
    int DetailsDockedHeight() const;
    CDetailsPanel* DetailsPanel() const { return m_pDetailsView.get(); }
    int GetMinimumWidth() const;
    int GetMinimumHeight() const;
    void UpdateResizeLimits();
    // The details panel's height, dragged or set: the arrangement keeps 214 pixels.
    void SetDetailsSplitPosition(int height, bool force);
    // Centred on the monitor: max(1260, minimum width) x max(800, minimum height), within the monitor.
    juce::Rectangle<int> GetDefaultPlacement() const;
    // The saved rectangle when it lies on a display, else the default placement; false without a peer.
    bool PrepareWindowBounds();
    void ApplySavedBounds(bool fullScreenAllowed);
    void SaveWindowState();
    // Close request: asks to save changes (cancel keeps the window open), then stops the loop.
    void Shutdown();
    // The start-up continuation after the window shows (crash recovery offer).
    void ContinueStartup();

    // The file commands. True from AskSaveChanges: go on.
    bool AskSaveChanges();
    bool SaveProject();
    bool SaveProjectAs(const char* extension);
    bool ExportMIDIFile();
    bool OpenProjectDialog();
    void OpenProjectFile(const std::string& path);
    // A file the start-project dialog chose: loaded without asking to save (the
    // new project replaced the old one already); a failure is shown.
    bool OpenStartDialogFile(const std::string& path);
    // The start-project dialog for new projects, with the folder searched for templates.
    void InstallStartProjectDialog(const std::string& templatesFolder);
    void DoProjectTransfer();
    void DoProjectZip();
    // The marker entries of a marker menu: at most 100, ids first + index.
    void FillMarkerMenu(juce::PopupMenu& menu, int firstId);

    bool HandleCommand(int id, pvcmd::InvocationMethod method) { return m_dispatcher.HandleCommand(id, method); }
    juce::ApplicationCommandManager& CommandManager() { return m_commandManager; }
    pvdetails::DetailsPanelModel& DetailsModel() { return m_details; }

    // juce::DocumentWindow
    void closeButtonPressed() override;
    void userTriedToCloseWindow() override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;
    void activeWindowStatusChanged() override;

    // KYRGuiWindowBase
    void timerCallback(int timerID) override;
    juce::Component* GetTopComponent() const override;
    KYRGuiObject* GetContentComponent() const override;
    HWND GetNativeWindow() const override;
    HWND GetHwnd() const override;
    void RepaintRect(const RECT& rect) override;
    bool HasKeyboardFocus() const override;
    juce::Rectangle<int> GetScreenBounds() const override { return getScreenBounds(); }
    juce::Rectangle<int> GetParentMonitorArea() const override { return getParentMonitorArea(); }
    // Repaints the window and sends the project notification 1000.
    void InvalidateRegion() override;
    // The window's bounds.
    RECT GetSavedBounds() const override;
    float GetScaleFactor() const override;
    const juce::Displays::Display* GetDisplay() const override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // pvcmd::ICommandHost
    bool IsToolkitModalLoopRunning() const override;
    int NumDraggingMouseSources() const override;
    pvcmd::CommandStateFacts GatherCommandFacts() const override;
    void LogLine(const std::string& line) override;
    bool OpenRecentProject(int index) override;
    bool EditMarker(int index) override;
    bool GoToMarker(int index) override;
    std::string LoadText(const char* key) override;
    bool OpenWebPage(const std::string& url) override;
    bool OpenReWireDevice(int index) override;
    bool SetSelectedTracksColour(int paletteIndex) override;
    bool RunTrackCommand(int id) override;
    bool RunMidiNoteOperation(int index) override;
    bool ExecuteCommand(int id, pvcmd::InvocationMethod method) override;
    bool ProjectWindowKeyCommand(int id) override;

    const pvcmd::CommandNameMaps& NameMaps() const { return m_nameMaps; }

    // juce::ActionListener: "MenuItemSelected:<id>" runs the command as a menu choice.
    void actionListenerCallback(const juce::String& message) override;

private:
    friend class MainWindowContentComponent;
    class StatusBar;
    class KeyRouter;
    class MenuBar;

    static constexpr int kRepaintTimer = 1;
    static constexpr int kGarbageTimer = 2;
    static constexpr int kQuitPollTimer = 3;

    void handleAsyncUpdate() override;
    // The display scale changed at a move or resize: "main window resized".
    void NoteScaleChange();
    void ShowFileActivity(bool active);
    void SetStatusText(const juce::String& text);
    bool ReportUnavailable(int id);
    // Saves to path (a copy leaves the project's own path alone); a failure is shown.
    // Saves through the project (a new project moves into a folder of its own name);
    // media are copied or archived as the options say.
    bool SaveProjectTo(const std::string& path, bool asCopy, bool copyMedia = false, bool copyLibraryMedia = false,
                       IArchiveWriter* archive = nullptr);
    bool LoadProjectFrom(const std::string& path);
    // Asks about left-out audio tracks, writes the MIDI file and reports a failure.
    bool WriteMIDIFile(const std::string& path);
    void AddToRecentFiles(const std::string& path);
    bool RunViewOrHelpCommand(int id, bool& handled);
    // The file the command line names (the first argument not starting with '/').
    void OpenStartupFile();
    // The warning about battery power (unless the user hid it).
    void WarnIfOnBattery();
    // The example project a first start opens (its cache copied first); empty when none.
    std::string ExampleProjectPath() const;

    CProject& m_project;
    const pvcmd::CommandTexts& m_texts;
    juce::ApplicationCommandManager m_commandManager;
    pvcmd::CommandNameMaps m_nameMaps;
    pvcmd::CommandDispatcher m_dispatcher;
    pvstart::FileActivityState m_fileActivity;
    pvdetails::DetailsPanelModel m_details;
    std::unique_ptr<MainWindowContentComponent> m_pContent;
    std::unique_ptr<CDetailsPanel> m_pDetailsView;
    std::unique_ptr<CProjectPageHost> m_pProjectPageHost;
    std::unique_ptr<IStartProjectActions> m_pStartActions;
    std::unique_ptr<StatusBar> m_pStatusBar;
    std::unique_ptr<juce::Component> m_pFileActivityBlocker;
    std::unique_ptr<KeyRouter> m_pKeyRouter;
    std::unique_ptr<MenuBar> m_pMenuBarModel;
    bool m_bDestroying = false;
    bool m_bTitleUpdatePending = false;
    bool m_bStartupContinued = false;
    mutable HWND m_wrappedHandle = nullptr;
    int m_nOnScreenMargin = 5;
    bool m_bDefaultPlacement = false;
    float m_fLastScale = 1.0f;
};

extern PalaveenMainWindow* g_pMainWindow;

// Interface scale in percent: accepted values only; sets JUCE's global scale,
// stores the preference and logs it.
void SetInterfaceScale(int percent);
// Asks a question or tells something with texts of the language files: flags
// as message boxes take them (16 error, 48 warning, 64 information, 36 yes/no
// question); returns 6 yes, 7 no, 1 OK.
int ShowMessageBoxByKey(const char* textKey, const char* titleKey, unsigned flags, const std::string& text = "");
// The same with the text of textKey used as a printf format for the arguments.
int ShowMessageBoxByKeyFmt(const char* textKey, const char* titleKey, unsigned flags, ...);
// The text of key from the language files, escapes decoded.
std::string LoadLocalText(const char* key);
// The text of key used as a printf format for the arguments (cut at 4095 bytes).
std::string LoadTextFmt(const char* key, ...);
