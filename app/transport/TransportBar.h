// The transport strip of the main window: record, record options, rewind to
// start, rewind, stop, play, fast forward, go to end, loop, metronome and
// punch buttons, the position display, the master volume fader, an
// oscilloscope of the master output and the master effects button. It drives
// the transport through CMixMasterBar and shows its state; the bar's timers
// (device watch, housekeeping, play marks) run here. Message thread only.
#pragma once

#include "CMixMasterBar.h"
#include "RecordingSession.h"
#include "TransportServices.h"
#include "TransportTimers.h"

#include "docking/CDockable.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/Observer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMetronomeDialog;
class CProject;
class GuiButton;
class CMIDIMapGUIButton;
class CSlidevil;
class GuiOscilloscope;
class COscilloscope;
class VyoPopupMenu;
class CPlaybackIndicator;
class CPlayerInfoBar;

namespace transport
{
class IPlayerInfoHost;

// What the bar asks of the main window, the project and its views.
class ITransportBarHost
{
public:
    virtual ~ITransportBarHost() = default;
    virtual void ReturnToStart() = 0;
    virtual void GoToEnd() = 0;
    // A command of the main window, invoked as from a menu.
    virtual void HandleCommand(int commandId) = 0;
    // The command's name, for menu items without a text of their own.
    virtual std::string GetCommandName(int commandId) = 0;
    // The command's shortcut as the tooltips show it ("" when it has none).
    virtual std::string GetCommandShortcut(int commandId) = 0;
    // The metronome dialog, modal over the main window.
    virtual void RunMetronomeDialog() = 0;
    // The two switches of CProject::SetUseMetronome and the dialog's count-in switch.
    virtual void GetMetronomeSwitches(bool& playback, bool& recording, bool& countIn) = 0;
    virtual bool MasterEffectsShown() = 0;
    virtual void ShowMasterEffects(bool shown) = 0;
    // Effects in the master output's chain.
    virtual int MasterEffectCount() = 0;
    // Opens (or with close, closes) the dialog of each master effect that has one.
    virtual void ShowMasterEffectDialogs(bool close) = 0;
    virtual void ToggleDetailsPanel() = 0;
    // The details splitter below a bar docked at the bottom of the main window:
    // whether a press may start dragging it (the panel shows a section), the
    // drag from a point in window coordinates (the answer is the panel's height
    // at the press), its moves, and its end (the project length is updated and
    // the arrangement's vertical scroll restored).
    virtual bool CanDragDetailsSplitter() = 0;
    virtual int BeginDetailsSplitterDrag(POINT windowPoint) = 0;
    virtual void DragDetailsSplitter(POINT windowPoint) = 0;
    virtual void EndDetailsSplitterDrag() = 0;
    // The marker dialog on the ruler marker at index; the bar opened the undo set.
    virtual void EditTempoMarker(int index) = 0;
    // The value dialog for the master volume (0..2); false when cancelled.
    virtual bool AskMasterVolume(double& volume) = 0;
    // The recording timer dialog; returns the state it was closed with.
    virtual bool RunRecordingTimerDialog(bool on) = 0;
    // The project's recording option flag (the record options button's look).
    virtual bool RecordOptionFlag() = 0;
    // transportAlignment: 0 left, 1 centre, 2 right.
    virtual int GetTransportAlignment() = 0;
    virtual void SetTransportAlignment(int alignment) = 0;
    // Docked at the top or bottom of the main window (not floating).
    virtual bool IsBarDocked() = 0;
    // The program-wide flag that the transport is undocked.
    virtual void SetTransportUndocked(bool undocked) = 0;
    // The ruler's snap; lengths and times are real milliseconds.
    virtual bool SnapOn() = 0;
    virtual double GetSnapLength(double realTime) = 0;
    virtual double SnapTime(double realTime) = 0;
    // The arrangement's visible width in pixels and the zoom in ms per pixel.
    virtual int GetArrangementWidth() = 0;
    virtual double GetMsPerPixel() = 0;
    // The project's caret placement (notification 1029) at a tempo-adjusted time.
    virtual void PlaceCaret(double timeAdj) = 0;
    // The preferences a recording reads, the recording timer's length among
    // them (whether the timer is on is the bar's own switch).
    virtual RecordingPreferences GetRecordingPreferences() = 0;
    virtual WAVEFORMATEX GetRecordingBaseFormat() = 0;
    virtual void OpenHelpTopic(const char* topic, const char* anchor) = 0;
    // The master output's oscilloscope effect (index 0 of the output track's
    // internal chain) when it is one; null otherwise.
    virtual COscilloscope* GetMasterScope() = 0;
};

class TransportBar : public GuiTexturePanel, public Observer, public CDockable, private CDockable::Listener
{
public:
    static constexpr int kHeight = 60;
    static constexpr int kControlContainerWidth = 1040;

    // Control ids (also the data of their click notifications).
    enum ControlId : int
    {
        kPlayId = 20,
        kStopId = 26,
        kRewindId = 27,
        kFastForwardId = 28,
        kRewindToStartId = 29,
        kGoToEndId = 30,
        kRecordId = 31,
        kRecordOptionsId = 32,
        kMetronomeId = 56,
        kPunchId = 57,
        kLoopId = 58,
        kMasterFxId = 408,
    };
    static constexpr int kButtonClicked = 1001;
    static constexpr int kButtonRightClicked = 1003;
    static constexpr int kPositionMoved = 1042;
    static constexpr int kIndicatorTimer = 556;
    static constexpr int kLeftUndockHandleId = 420000;
    static constexpr int kRightUndockHandleId = 420001;
    static constexpr int kSplitterGrab = 10;
    static constexpr int kVerticalResizeCursor = 10;
    static constexpr int kRecordOverwriteCommand = 13035;
    static constexpr int kRecordTouchCommand = 13036;

    // bar, engine, project and the hosts outlive the component; mixer may be null.
    TransportBar(CMixMasterBar& bar, ITransportEngine& engine, ITransportProject& project, ITransportBarHost& host,
                 IPlayerInfoHost& playerInfo, ITransportTimersHost* timersHost, CPCMMixer* mixer);
    ~TransportBar() override;

    // The arrangement's indicator: the bar starts and stops its timer and reads its time.
    void SetMainIndicator(CPlaybackIndicator* indicator);
    CPlaybackIndicator* GetMainIndicator() const { return m_indicator; }

    // Numbered transport actions (the transport menu and commands).
    void DoTransportAction(int action);
    void StepBackward(bool small);
    void StepForward(bool small);
    // The record button: ends a running recording or starts one.
    void OnRecordButton();
    void UpdatePlayerInfo();
    void UpdateMetronomeButton();
    void UpdateGlobalFxButton();
    void UpdateRecordOptionsButton();
    // Buttons brought into line with the transport (play/stop, record, loop, punch, fader).
    void SyncButtons();

    // The context menu and the record options menu: built, shown, their result handled.
    std::unique_ptr<VyoPopupMenu> BuildTransportMenu();
    void HandleTransportMenuResult(int result);
    void ShowTransportMenu();
    std::unique_ptr<VyoPopupMenu> BuildRecordOptionsMenu();
    void ShowRecordOptionsMenu();
    void ShowRecordingTimerDialog();
    bool IsRecordTimerOn() const { return m_recordTimerOn; }
    bool IsDraggingSplitter() const { return m_draggingSplitter; }
    // Plays the bytes of a sound file alongside the transport. The hint only
    // gives the file's extension (letters and digits, else "wav"); the file is
    // a private temporary file, removed when the sound is invalid and at the
    // latest when the bar goes. False without a mixer or a valid sound.
    bool PlayMemorySound(const void* data, std::size_t size, const char* nameHint);
    // The extension PlayMemorySound gives a hint's file.
    static std::string MemorySoundExtension(const char* nameHint);

    // GuiTexturePanel / KYRGuiObject
    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void OnTimer(int id) override;

    // CDockable: the bar as a pane of its own ("transport").
    int GetDockWidth() override;
    int GetDockHeight() override { return kHeight; }
    juce::String GetDockTitle() override;
    HWND GetOwnerWindow() override;
    void AdjustUndockPosition(int& x, int& y) override;
    GuiButton* GetUndockHandle(bool right) const;

    // Observer: the bar's controls and the main indicator.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Parts, for the views and tests.
    GuiButton* GetButton(int id) const;
    CPlayerInfoBar* GetPlayerInfoBar() const { return m_playerInfo.get(); }
    CSlidevil* GetVolumeFader() const { return m_volumeFader.get(); }
    GuiOscilloscope* GetOscilloscope() const { return m_oscilloscope.get(); }
    KYRGuiObject* GetControlContainer() const { return m_controlContainer.get(); }
    KYRGuiObject* GetPlayerControls() const { return m_playerControls.get(); }
    KYRGuiObject* GetLeftDivider() const { return m_leftDivider.get(); }
    KYRGuiObject* GetRightDivider() const { return m_rightDivider.get(); }
    TransportTimers& GetTimers() { return m_timers; }
    CMixMasterBar& GetMixMasterBar() { return m_bar; }

private:
    void BuildControls();
    CMIDIMapGUIButton* MakeButton(std::unique_ptr<CMIDIMapGUIButton>& slot, int id, const char* skin,
                                  const char* tooltip, int learnIndex, int commandId);
    void OnButton(int id);
    void Step(bool forward, bool small);
    void RunMetronomeDialog();
    void SetButtonSkin(int id, const char* skin, const char* tooltipKey);
    // The tooltip of a key with the shortcut of the button's command.
    void SetButtonTooltip(GuiButton* button, int id, const char* tooltipKey);
    void SyncIndicatorTimer(bool playing);
    bool IsDockedHere();
    void ShowUndockHandles(bool shown);
    // CDockable::Listener
    void OnDockableAboutToUndock(KYRGuiObject*, int) override {}
    void OnDockableUndocked(CDockable*) override;
    void OnDockableDocked(KYRGuiObject*, const juce::String&, RECT*, HWND) override;

    CMixMasterBar& m_bar;
    ITransportEngine& m_engine;
    ITransportProject& m_project;
    ITransportBarHost& m_host;
    IPlayerInfoHost& m_playerInfoHost;
    CPCMMixer* m_mixer;
    CPlaybackIndicator* m_indicator = nullptr;
    TransportTimers m_timers;

    std::unique_ptr<KYRGuiObject> m_controlContainer;
    std::unique_ptr<KYRGuiObject> m_playerControls;
    std::unique_ptr<CMIDIMapGUIButton> m_recordButton, m_rewindToStartButton, m_rewindButton, m_stopButton,
        m_playButton, m_fastForwardButton, m_goToEndButton, m_loopButton, m_metronomeButton, m_punchButton;
    std::unique_ptr<GuiButton> m_recordOptionsButton;
    std::unique_ptr<GuiButton> m_globalFxButton;
    std::unique_ptr<CPlayerInfoBar> m_playerInfo;
    std::unique_ptr<CSlidevil> m_volumeFader;
    std::unique_ptr<GuiOscilloscope> m_oscilloscope;
    std::unique_ptr<GuiTexturePanel> m_leftDivider, m_rightDivider;
    std::unique_ptr<CDragToUndockButton> m_leftHandle, m_rightHandle;

    std::vector<std::pair<int, int>> m_buttonCommands; // control id, command id
    std::vector<std::string> m_memorySoundFiles;
    bool m_recordTimerOn = false;
    bool m_wasPlaying = false;
    bool m_wasRecording = false;
    bool m_draggingSplitter = false;
    bool m_faderGesture = false;
    double m_faderGestureStart = 1.0;
    bool m_inSync = false;
};

// The metronome dialog of the project as the bar's host opens it: modal over
// the main window, and the switches the metronome button shows afterwards.
class ProjectMetronome
{
public:
    // recordCountInMeasures: the preference the count-in of a recording reads.
    ProjectMetronome(CProject& project, int& recordCountInMeasures, HWND parent = nullptr);
    ~ProjectMetronome();
    void Run();
    void GetSwitches(bool& playback, bool& recording, bool& countIn);
    // The dialog while Run shows it, else null.
    CMetronomeDialog* GetOpenDialog() const { return m_open; }

private:
    CProject& m_project;
    int& m_measures;
    HWND m_parent;
    CMetronomeDialog* m_open = nullptr;
};
} // namespace transport
