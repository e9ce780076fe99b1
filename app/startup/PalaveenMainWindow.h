// The program's one top-level window: content (arrangement, details panel,
// status bar), the command target of every command, the title, placement and
// the file-activity block.
#pragma once

#include "CommandDispatch.h"
#include "CommandTable.h"
#include "DetailsPanelModel.h"
#include "FileActivity.h"
#include "ToolkitWindowSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CProject;

class PalaveenMainWindow : public juce::DocumentWindow,
                           public pvseam::IToolkitWindowBase,
                           public juce::ApplicationCommandTarget,
                           public pvcmd::ICommandHost,
                           public juce::ActionListener,
                           private juce::AsyncUpdater,
                           private juce::Timer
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
    int GetMinimumWidth() const;
    int GetMinimumHeight() const;
    void UpdateResizeLimits();
    void SaveWindowState();
    // Close request: asks nothing yet (no document can be unsaved), stops the loop.
    void Shutdown();
    // The start-up continuation after the window shows (crash recovery offer).
    void ContinueStartup();

    bool HandleCommand(int id, pvcmd::InvocationMethod method) { return m_dispatcher.HandleCommand(id, method); }
    juce::ApplicationCommandManager& CommandManager() { return m_commandManager; }
    pvdetails::DetailsPanelModel& DetailsModel() { return m_details; }

    // juce::DocumentWindow
    void closeButtonPressed() override;
    void resized() override;
    void moved() override;

    // pvseam::IToolkitWindowBase
    juce::Component* GetRootObject() override;
    void* GetNativeWindowHandle() override;
    bool HasKeyboardFocus() override;
    void InvalidateRegion() override;
    pvseam::ReservedRect GetReservedRect() override;
    double GetScaleFactor() override;
    void SuppressTooltips(bool suppress) override { m_tooltipsSuppressed = suppress; }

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
    class Content;
    class DetailsPanelView;
    class StatusBar;
    class KeyRouter;
    class MenuBar;

    void handleAsyncUpdate() override;
    void timerCallback() override;
    void ShowFileActivity(bool active);
    bool ReportUnavailable(int id);
    // The open and save dialogs of the file commands; the save and its failure message.
    void ChooseProjectFile(bool saving);
    void SaveProjectTo(const std::string& path);
    std::unique_ptr<juce::FileChooser> m_pFileChooser;

    CProject& m_project;
    const pvcmd::CommandTexts& m_texts;
    juce::ApplicationCommandManager m_commandManager;
    pvcmd::CommandNameMaps m_nameMaps;
    pvcmd::CommandDispatcher m_dispatcher;
    pvstart::FileActivityState m_fileActivity;
    pvdetails::DetailsPanelModel m_details;
    std::unique_ptr<Content> m_pContent;
    std::unique_ptr<DetailsPanelView> m_pDetailsView;
    std::unique_ptr<StatusBar> m_pStatusBar;
    std::unique_ptr<juce::Component> m_pFileActivityBlocker;
    std::unique_ptr<KeyRouter> m_pKeyRouter;
    std::unique_ptr<MenuBar> m_pMenuBarModel;
    bool m_bDestroying = false;
    bool m_bTitleUpdatePending = false;
    bool m_bStartupContinued = false;
    bool m_tooltipsSuppressed = false;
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
