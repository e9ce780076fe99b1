#include "TransportBar.h"

#include "CMetronomeDialog.h"
#include "CPlaybackIndicator.h"
#include "CProject.h"
#include "PlayerInfoBar.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "menus/CButtonRowComponent.h"
#include "menus/VyoPopupMenu.h"
#include "skin/CSkin.h"
#include "skin/CursorManager.h"
#include "text/GuiUtilities.h"
#include "skin/GuiFonts.h"
#include "skin/ToolkitSettings.h"
#include "valuecontrols/CMIDIMapGUIButton.h"
#include "valuecontrols/CSlidevil.h"
#include "valuecontrols/GuiOscilloscope.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace transport
{
namespace
{
constexpr int kOscilloscopeWidth = 74;
constexpr int kOscilloscopeHeight = 34;
constexpr int kIndicatorIntervalMs = 20;
constexpr int kRecordOptionsRowId = 27800;

juce::String Text(const char* key) { return key ? GetLocalString(key) : juce::String(); }
} // namespace

TransportBar::TransportBar(CMixMasterBar& bar, ITransportEngine& engine, ITransportProject& project,
                           ITransportBarHost& host, IPlayerInfoHost& playerInfo, ITransportTimersHost* timersHost,
                           CPCMMixer* mixer)
    : GuiTexturePanel("master control bkgrnd", gGuiToolkit.imageManager, &GetGlobalSkin()),
      CDockable("transport", this), m_bar(bar), m_engine(engine), m_project(project), m_host(host),
      m_playerInfoHost(playerInfo), m_mixer(mixer), m_timers(*this, timersHost)
{
    Log("CMixMasterBar::CMixMasterBar() - $1");
    setName("Transport Bar");
    BuildControls();
    CDockable::AddListener(this);
    m_bar.onStateChanged = [this] { SyncButtons(); };
    SetSize(std::max(GetWidth(), m_controlContainer->GetWidth() + 100), kHeight);
    SyncButtons();
    UpdateMetronomeButton();
    UpdateRecordOptionsButton();
    m_timers.Start();
    Log("CMixMasterBar::CMixMasterBar() - EXIT");
}

TransportBar::~TransportBar()
{
    for (const std::string& path : m_memorySoundFiles)
        juce::File(juce::String::fromUTF8(path.c_str())).deleteFile();
    m_timers.Stop();
    stopTimer(TransportTimers::kPlayMarkTimer);
    CDockable::RemoveListener(this);
    m_bar.onStateChanged = nullptr;
    SetMainIndicator(nullptr);
}

CMIDIMapGUIButton* TransportBar::MakeButton(std::unique_ptr<CMIDIMapGUIButton>& slot, int id, const char* skin,
                                            const char* tooltip, int learnIndex, int commandId)
{
    slot = std::make_unique<CMIDIMapGUIButton>(id, skin, nullptr, tooltip, kButtonClicked);
    slot->SetTransparent(true);
    if (learnIndex >= 0)
        slot->RegisterMapping(0, learnIndex);
    if (commandId > 0)
        m_buttonCommands.emplace_back(id, commandId);
    SetButtonTooltip(slot.get(), id, tooltip);
    slot->AddObserver(this);
    return slot.get();
}

void TransportBar::SetButtonTooltip(GuiButton* button, int id, const char* tooltipKey)
{
    juce::String text = Text(tooltipKey);
    for (const auto& [control, command] : m_buttonCommands)
        if (control == id)
        {
            const std::string shortcut = m_host.GetCommandShortcut(command);
            if (!shortcut.empty())
                text << " (" << juce::String::fromUTF8(shortcut.c_str()) << ")";
        }
    button->SetTooltip(text.toRawUTF8());
}

void TransportBar::BuildControls()
{
    m_controlContainer = std::make_unique<KYRGuiObject>(kControlContainerWidth, kHeight);
    m_controlContainer->setName("Control Container");
    m_controlContainer->SetTransparent(true);
    m_controlContainer->setInterceptsMouseClicks(false, true);
    m_playerControls = std::make_unique<KYRGuiObject>(10, 10);
    m_playerControls->setName("Player Controls Container");
    m_playerControls->SetTransparent(true);
    m_playerControls->setInterceptsMouseClicks(false, true);
    m_controlContainer->AddChild(m_playerControls.get(), 1, 27);

    MakeButton(m_recordButton, kRecordId, "master rec", "Rec_Master", 9, 13005);
    m_recordOptionsButton = std::make_unique<GuiButton>(kRecordOptionsId, "master rec-options", nullptr,
                                                        "Rec_Options_TT", kButtonClicked, -1, -1, true);
    m_recordOptionsButton->SetTransparent(true);
    m_recordOptionsButton->AddObserver(this);
    MakeButton(m_rewindToStartButton, kRewindToStartId, "master rewindstart button", "Rewind_TT", 4, 13003)
        ->setName("Rewind-to-start button");
    MakeButton(m_rewindButton, kRewindId, "master rewind button", "Rewind_Some_TT", 3, 10028)
        ->setName("Rewind Button");
    MakeButton(m_stopButton, kStopId, "master stop button", "Stop_TT", 0, 13000);
    MakeButton(m_playButton, kPlayId, "master play button active", "Play_TT", 0, 13000);
    MakeButton(m_fastForwardButton, kFastForwardId, "master ff button", "FF_Some_TT", 5, 10029);
    MakeButton(m_goToEndButton, kGoToEndId, "master ffend button", "FF_TT", 6, 13004);
    MakeButton(m_loopButton, kLoopId, "master loop-play-off", "LPP_On", 17, 13033);
    MakeButton(m_metronomeButton, kMetronomeId, "master metronome-off", "Metronome_On", 18, -1);
    MakeButton(m_punchButton, kPunchId, "master punch off", "PunchIn_On", 21, 13038);

    // Left to right; stop and play share one place, the loop button stands 11 pixels further.
    int x = 0;
    int height = 0;
    auto place = [&](GuiButton* button, int gapBefore, bool advance) {
        x += gapBefore;
        m_playerControls->AddChild(button, x, 0);
        height = std::max(height, button->GetHeight());
        if (advance)
            x += button->GetWidth();
    };
    place(m_recordButton.get(), 0, true);
    place(m_recordOptionsButton.get(), 0, true);
    place(m_rewindToStartButton.get(), 0, true);
    place(m_rewindButton.get(), 0, true);
    place(m_stopButton.get(), 0, false);
    place(m_playButton.get(), 0, true);
    place(m_fastForwardButton.get(), 0, true);
    place(m_goToEndButton.get(), 0, true);
    place(m_loopButton.get(), 11, true);
    place(m_metronomeButton.get(), 0, true);
    place(m_punchButton.get(), 0, true);
    m_stopButton->Hide();
    m_playerControls->SetSize(x, height);
    m_playerControls->SetPosition(m_playerControls->GetX(), 30 - height / 2);

    auto divider = [&](std::unique_ptr<GuiTexturePanel>& slot, const char* name) {
        slot = std::make_unique<GuiTexturePanel>("master control divide", gGuiToolkit.imageManager,
                                                 &GetGlobalSkin());
        if (slot->GetWidth() <= 0)
            slot->SetSolidColour(0x00484848);
        slot->setName(name);
        slot->SetSize(1, kHeight);
    };
    divider(m_leftDivider, "master control divide left");
    divider(m_rightDivider, "master control divide right");
    m_leftDivider->SetLayer(1000000);
    m_controlContainer->AddChild(m_leftDivider.get(), m_playerControls->GetRight() + 12, 0);

    m_playerInfo = std::make_unique<CPlayerInfoBar>(m_playerInfoHost, nullptr);
    const int infoX = m_playerControls->GetRight() + 24;
    m_controlContainer->AddChild(m_playerInfo.get(), infoX, 30 - m_playerInfo->GetHeight() / 2);
    const int r = m_playerInfo->GetRight();
    m_controlContainer->AddChild(m_rightDivider.get(), r + 12, 0);

    m_volumeFader = std::make_unique<CSlidevil>("main-slidevil", nullptr, m_mixer, nullptr);
    m_volumeFader->mappingIdentity = 10; // its learn index
    m_volumeFader->SetValue(m_bar.GetFaderValue());
    m_volumeFader->AddObserver(this);
    m_controlContainer->AddChild(m_volumeFader.get(), r + 24, 30 - m_volumeFader->GetHeight() / 2);

    m_oscilloscope = std::make_unique<GuiOscilloscope>("master-oscilloscope", kOscilloscopeWidth,
                                                       kOscilloscopeHeight, false);
    if (COscilloscope* scope = m_host.GetMasterScope())
        m_oscilloscope->SetScope(scope, true, true);
    m_controlContainer->AddChild(m_oscilloscope.get(), r + 30 + m_volumeFader->GetWidth(),
                                 30 - kOscilloscopeHeight / 2);
    m_oscilloscope->Hide();

    m_globalFxButton = std::make_unique<GuiButton>(kMasterFxId, "header-globalfx", nullptr, "TH_GlobalFXTool",
                                                   kButtonClicked, kButtonRightClicked, -1, true);
    m_globalFxButton->setName("master bar: fx button");
    m_globalFxButton->AddObserver(this);
    m_controlContainer->AddChild(m_globalFxButton.get(),
                                 r + 36 + m_volumeFader->GetWidth() + m_oscilloscope->GetWidth(), 13);
    m_controlContainer->SetSize(m_globalFxButton->GetRight() + 40, kHeight);
    AddChild(m_controlContainer.get(), 50, 0);

    auto handle = [&](std::unique_ptr<CDragToUndockButton>& slot, int id) {
        slot = std::make_unique<CDragToUndockButton>(this, id, "undock-drag-btn-light", "TT_MB_DRAG", 0);
        slot->SetLayer(1000);
        AddChild(slot.get(), 12, 0);
        slot->Hide();
    };
    handle(m_leftHandle, kLeftUndockHandleId);
    handle(m_rightHandle, kRightUndockHandleId);
}

GuiButton* TransportBar::GetUndockHandle(bool right) const { return right ? m_rightHandle.get() : m_leftHandle.get(); }

bool TransportBar::IsDockedHere() { return !IsUndocked() && m_host.IsBarDocked(); }

void TransportBar::ShowUndockHandles(bool shown)
{
    for (GuiButton* handle : {static_cast<GuiButton*>(m_leftHandle.get()), static_cast<GuiButton*>(m_rightHandle.get())})
    {
        if (shown)
            handle->Show();
        else
        {
            handle->Hide();
            handle->SetState(kButtonNormal);
        }
    }
}

int TransportBar::GetDockWidth() { return m_controlContainer->GetWidth() + 10; }

juce::String TransportBar::GetDockTitle() { return Text("TRANSPORT"); }

HWND TransportBar::GetOwnerWindow() { return KYRGuiObject::GetWindowHandle(); }

void TransportBar::AdjustUndockPosition(int& x, int& y)
{
    // The window follows the mouse: by the handle that was dragged, 16 pixels above it.
    const juce::Point<int> mouse = GetMousePosition();
    x = m_rightHandle->IsDragging() ? mouse.x - (GetDockWidth() - 16) : mouse.x - 16;
    y = mouse.y - 16;
}

void TransportBar::OnDockableUndocked(CDockable*)
{
    ShowUndockHandles(false);
    m_host.SetTransportUndocked(true);
}

void TransportBar::OnDockableDocked(KYRGuiObject*, const juce::String&, RECT*, HWND)
{
    m_host.SetTransportUndocked(false);
    SetSize(GetWidth(), GetHeight());
}

void TransportBar::SetMainIndicator(CPlaybackIndicator* indicator)
{
    if (m_indicator == indicator)
        return;
    if (m_indicator)
        m_indicator->RemoveObserver(this);
    m_indicator = indicator;
    if (m_indicator)
    {
        m_indicator->AddObserver(this);
        m_wasPlaying = false;
        SyncIndicatorTimer(m_engine.IsPlaying());
        UpdatePlayerInfo();
    }
}

GuiButton* TransportBar::GetButton(int id) const
{
    switch (id)
    {
    case kRecordId:
        return m_recordButton.get();
    case kRecordOptionsId:
        return m_recordOptionsButton.get();
    case kRewindToStartId:
        return m_rewindToStartButton.get();
    case kRewindId:
        return m_rewindButton.get();
    case kStopId:
        return m_stopButton.get();
    case kPlayId:
        return m_playButton.get();
    case kFastForwardId:
        return m_fastForwardButton.get();
    case kGoToEndId:
        return m_goToEndButton.get();
    case kLoopId:
        return m_loopButton.get();
    case kMetronomeId:
        return m_metronomeButton.get();
    case kPunchId:
        return m_punchButton.get();
    case kMasterFxId:
        return m_globalFxButton.get();
    default:
        return nullptr;
    }
}

// --- Layout ---------------------------------------------------------------------------

void TransportBar::SetSize(int width, int height)
{
    GuiTexturePanel::SetSize(width, height);
    if (!m_controlContainer)
        return;
    if (!m_oscilloscope->IsShown())
        m_oscilloscope->Show();
    const int hw = m_leftHandle->GetWidth();
    m_leftHandle->SetPosition(12, (height - m_leftHandle->GetHeight()) / 2);
    m_rightHandle->SetPosition(width - m_rightHandle->GetWidth() - 12, (height - m_rightHandle->GetHeight()) / 2);
    const int cw = m_controlContainer->GetWidth();
    int x = (width - cw) / 2;
    if (IsDockedHere())
    {
        const int alignment = m_host.GetTransportAlignment();
        if (alignment == 0)
            x = 12 + hw + 12;
        else if (alignment == 2)
            x = m_rightHandle->GetRight() - 12 - cw;
    }
    m_controlContainer->SetPosition(x, 0);
    m_leftDivider->SetSize(1, height);
    m_rightDivider->SetSize(1, height);
    m_rightDivider->SetPosition(m_playerInfo->GetRight() + 11, 0);
    m_leftDivider->SetPosition(m_playerControls->GetRight() + 13, 0);
}

// --- Buttons ----------------------------------------------------------------------------

void TransportBar::SetButtonSkin(int id, const char* skin, const char* tooltipKey)
{
    GuiButton* button = GetButton(id);
    if (!button)
        return;
    if (std::strcmp(button->GetLoadedSkinName(), skin) != 0)
    {
        button->SetSkinName(skin);
        button->LoadSkin(skin);
        button->Invalidate();
    }
    if (tooltipKey)
        SetButtonTooltip(button, id, tooltipKey);
}

void TransportBar::SyncIndicatorTimer(bool playing)
{
    if (!m_indicator)
        return;
    if (playing && !m_indicator->isTimerRunning(CPlaybackIndicator::kTimerId))
        m_indicator->StartTimerSafe(CPlaybackIndicator::kTimerId, kIndicatorIntervalMs);
    else if (!playing)
    {
        m_indicator->stopTimer(CPlaybackIndicator::kTimerId);
        if (m_indicator->GetCurrentTime() < 0.0)
            m_indicator->SetTime(0.0, false);
    }
}

void TransportBar::SyncButtons()
{
    if (m_inSync)
        return;
    m_inSync = true;
    const bool playing = m_engine.IsPlaying();
    const bool recording = m_bar.IsRecording() || m_engine.IsRecording();
    if (playing)
    {
        m_playButton->Hide();
        m_stopButton->Show();
    }
    else
    {
        m_stopButton->Hide();
        m_playButton->Show();
    }
    SetButtonSkin(kRecordId, recording ? "master rec-on" : "master rec", nullptr);
    for (GuiButton* b : {static_cast<GuiButton*>(m_recordOptionsButton.get()),
                         static_cast<GuiButton*>(m_rewindButton.get()), static_cast<GuiButton*>(m_fastForwardButton.get()),
                         static_cast<GuiButton*>(m_rewindToStartButton.get()),
                         static_cast<GuiButton*>(m_goToEndButton.get()), static_cast<GuiButton*>(m_loopButton.get()),
                         static_cast<GuiButton*>(m_punchButton.get())})
        b->SetEnabled(!recording);
    const bool loopOn = m_bar.LoopButtonShowsOn();
    SetButtonSkin(kLoopId, loopOn ? "master loop-play-on" : "master loop-play-off", loopOn ? "LPP_Off" : "LPP_On");
    const bool punchOn = m_bar.PunchButtonShowsOn();
    SetButtonSkin(kPunchId, punchOn ? "master punch in" : "master punch off", punchOn ? "PunchIn_Off" : "PunchIn_On");
    if (!m_faderGesture && m_volumeFader->GetGain() != m_bar.GetFaderValue())
        m_volumeFader->SetValue(m_bar.GetFaderValue());

    if (recording != m_wasRecording)
    {
        // The position display locks its fields for the length of a recording.
        m_playerInfo->Notify(recording ? MN_START_RECORDING : MN_STOP_RECORDING, nullptr, nullptr);
        m_wasRecording = recording;
    }
    if (playing != m_wasPlaying)
    {
        SyncIndicatorTimer(playing);
        if (playing)
        {
            m_timers.PlaybackStarted();
            // The master effects may have been rebuilt since: take the scope again.
            if (COscilloscope* scope = m_host.GetMasterScope())
                m_oscilloscope->SetScope(scope, false, true);
        }
        else if (!recording)
        {
            m_bar.SetSectionsLocked(false);
        }
        m_wasPlaying = playing;
    }
    m_inSync = false;
}

void TransportBar::UpdateMetronomeButton()
{
    bool playback = false, recording = false, countIn = false;
    m_host.GetMetronomeSwitches(playback, recording, countIn);
    SetButtonSkin(kMetronomeId, playback || recording || countIn ? "master metronome-on" : "master metronome-off",
                  nullptr);
}

void TransportBar::UpdateGlobalFxButton()
{
    const bool withFx = m_host.MasterEffectCount() > 0;
    const bool shown = m_host.MasterEffectsShown();
    const char* skin = withFx ? (shown ? "header-globalfx-pushed-withfx" : "header-globalfx-withfx")
                              : (shown ? "header-globalfx-pushed" : "header-globalfx");
    SetButtonSkin(kMasterFxId, skin, nullptr);
}

void TransportBar::UpdateRecordOptionsButton()
{
    SetButtonSkin(kRecordOptionsId, m_host.RecordOptionFlag() ? "master rec-options on" : "master rec-options",
                  nullptr);
    UpdateGlobalFxButton();
}

void TransportBar::UpdatePlayerInfo()
{
    const double real = m_indicator ? m_indicator->GetRealTime()
                                    : m_engine.GetTempoMap().GetRealTime(m_project.GetIndicatorTime());
    m_playerInfo->UpdateDisplay(real, false);
}

// --- Actions ----------------------------------------------------------------------------

void TransportBar::RunMetronomeDialog()
{
    m_host.RunMetronomeDialog();
    UpdateMetronomeButton();
}

void TransportBar::OnRecordButton()
{
    RecordingPreferences preferences = m_host.GetRecordingPreferences();
    preferences.recordTimerOn = m_recordTimerOn;
    m_bar.OnRecordButton(preferences, m_host.GetRecordingBaseFormat());
    SyncButtons();
}

void TransportBar::OnButton(int id)
{
    LogFmtA("MasterBar MN_BUTTON_PRESSED %i", id);
    switch (id)
    {
    case kPlayId:
        m_bar.PlayFromCursor();
        break;
    case kStopId:
        m_bar.StopTransport();
        break;
    case kRewindId:
        StepBackward(false);
        break;
    case kFastForwardId:
        StepForward(false);
        break;
    case kRewindToStartId:
        m_host.ReturnToStart();
        break;
    case kGoToEndId:
        m_host.GoToEnd();
        break;
    case kRecordId:
        OnRecordButton();
        break;
    case kRecordOptionsId:
        ShowRecordOptionsMenu();
        break;
    case kMetronomeId:
        RunMetronomeDialog();
        break;
    case kPunchId:
        m_bar.TogglePunch();
        break;
    case kLoopId:
        m_bar.SetLoopEnabled(!m_bar.IsLoopOn());
        break;
    case kMasterFxId:
        m_host.ShowMasterEffects(!m_host.MasterEffectsShown());
        UpdateGlobalFxButton();
        break;
    default:
        break;
    }
    SyncButtons();
    Log("Exit MasterBar MN_BUTTON_PRESSED");
}

void TransportBar::DoTransportAction(int action)
{
    switch (action)
    {
    case 0:
        if (m_engine.IsPlaying())
            m_bar.StopTransport();
        else
            m_bar.PlayFromCursor();
        break;
    case 1:
        OnRecordButton();
        break;
    case 3:
        m_host.ReturnToStart();
        break;
    case 4:
        StepBackward(false);
        break;
    case 5:
        StepForward(false);
        break;
    case 6:
        m_host.GoToEnd();
        break;
    case 8:
        RunMetronomeDialog();
        break;
    case 9:
        m_bar.SetLoopEnabled(!m_bar.IsLoopOn());
        break;
    case 10:
        m_bar.TogglePunch();
        break;
    case 11:
        ShowRecordingTimerDialog();
        break;
    case 12:
    {
        NewUndoSet(m_project.GetUndoManager(), "UNDO_EditTempoMarker");
        TempoMap& tempo = m_engine.GetTempoMap();
        const double real = m_indicator ? m_indicator->GetRealTime() : tempo.GetRealTime(m_project.GetIndicatorTime());
        TempoEvent event{};
        const int index = tempo.GetPreviousMarkerBeforeTime(real, event, AnyTempoEvent);
        m_host.EditTempoMarker(index < 0 ? 0 : index);
        break;
    }
    case 14:
        if (!m_host.MasterEffectsShown())
            m_host.ShowMasterEffects(true);
        UpdateGlobalFxButton();
        break;
    case 17:
        m_host.ToggleDetailsPanel();
        break;
    case 19:
    {
        double volume = m_bar.GetMasterVolume();
        if (m_host.AskMasterVolume(volume))
            m_bar.SetMasterVolume(volume, true);
        break;
    }
    case 32:
    case 33:
    case 34:
        m_host.SetTransportAlignment(action - 32);
        SetSize(GetWidth(), GetHeight());
        break;
    default:
        if (action >= 21 && action <= 30)
            m_bar.SetMasterVolume(0.2 * (action - 20), true);
        return;
    }
    SyncButtons();
}

void TransportBar::StepBackward(bool small) { Step(false, small); }

void TransportBar::StepForward(bool small) { Step(true, small); }

void TransportBar::Step(bool forward, bool small)
{
    const double factor = small ? 1.0 : 4.0;
    TempoMap& tempo = m_engine.GetTempoMap();
    double time = std::trunc(m_project.GetIndicatorTime());
    double real = 0.0;
    const bool snapped = m_host.SnapOn();
    if (snapped)
    {
        real = tempo.GetRealTime(time);
        const double step = factor * m_host.GetSnapLength(real);
        real = m_host.SnapTime(forward ? real + step : real - step);
        real = std::max(real, 0.0);
        time = tempo.GetTempoAdjustedTime(real);
    }
    else
    {
        const int visible = static_cast<int>(m_host.GetArrangementWidth() * m_host.GetMsPerPixel());
        const int step = static_cast<int>(visible * factor * 0.0125);
        time += forward ? step : -step;
    }
    time = std::max(time, 0.0);
    m_host.PlaceCaret(time);
    if (m_engine.IsPlaying())
        m_bar.PlayFrom(time, snapped ? real : 0.0);
    else if (m_indicator && snapped)
        m_indicator->SetRealTime(real, true);
    else if (m_indicator)
        m_indicator->SetTime(time, true);
    else
        m_project.SetIndicatorTime(time, true);
    m_project.ScrollPositionIntoView(time, 0);
    UpdatePlayerInfo();
}

std::string TransportBar::MemorySoundExtension(const char* nameHint)
{
    const juce::String hint = juce::String::fromUTF8(nameHint ? nameHint : "");
    const juce::String extension = hint.fromLastOccurrenceOf(".", false, false).toLowerCase();
    if (!hint.containsChar('.') || extension.isEmpty() || extension.length() > 8 ||
        !extension.containsOnly("abcdefghijklmnopqrstuvwxyz0123456789"))
        return "wav";
    return extension.toStdString();
}

bool TransportBar::PlayMemorySound(const void* data, std::size_t size, const char* nameHint)
{
    if (!m_mixer || !data || size == 0)
        return false;
    const juce::File file =
        juce::File::createTempFile("." + juce::String(MemorySoundExtension(nameHint)));
    if (!file.replaceWithData(data, size))
    {
        file.deleteFile();
        return false;
    }
    const std::string path = file.getFullPathName().toStdString();
    auto* sound = new CPCMSound(path.c_str(), 0);
    CAudioAtom* atom = sound;
    if (!sound->IsValid())
    {
        DeleteAtom(&atom);
        file.deleteFile();
        return false;
    }
    m_mixer->PlayAlso(sound);
    DeleteAtom(&atom);
    m_memorySoundFiles.push_back(path);
    return true;
}

void TransportBar::ShowRecordingTimerDialog() { m_recordTimerOn = m_host.RunRecordingTimerDialog(m_recordTimerOn); }

// --- Menus ------------------------------------------------------------------------------

std::unique_ptr<VyoPopupMenu> TransportBar::BuildTransportMenu()
{
    auto menu = std::make_unique<VyoPopupMenu>("master_bar");
    auto name = [this](int command) { return juce::String::fromUTF8(m_host.GetCommandName(command).c_str()); };
    const bool playing = m_engine.IsPlaying();
    menu->AddItem(13000, Text(playing ? "MixMenu:Stop" : "MixMenu:Play"), playing ? "menu icon: stop" : "menu icon: play",
                  true, false);
    menu->AddItem(13005, name(13005), "menu icon: record", true, false);
    menu->AddSeparator();
    menu->AddItem(13003, name(13003), "menu icon: rewind to start", true, false);
    menu->AddItem(13004, name(13004), "menu icon: ff to end", true, false);
    menu->AddItem(10028, name(10028), {}, true, false);
    menu->AddItem(10029, name(10029), {}, true, false);
    menu->AddSeparator();
    menu->AddItem(13030, name(13030), "menu icon: metronome", true, false);
    menu->AddItem(13033, name(13033), {}, true, m_bar.IsLoopOn());
    menu->AddItem(13038, name(13038), {}, true, m_bar.IsPunchOn());
    menu->AddItem(13034, Text("MasterBarMenuItem11"), m_recordTimerOn ? "menu icon: recording timer" : "", true, false);
    menu->AddSeparator();
    VyoPopupMenu align("master_align");
    const int alignment = m_host.GetTransportAlignment();
    align.AddItem(2, Text("MasterBar_Alignment_Left"), {}, true, alignment == 0);
    align.AddItem(3, Text("MasterBar_Alignment_Center"), {}, true, alignment == 1);
    align.AddItem(4, Text("MasterBar_Alignment_Right"), {}, true, alignment == 2);
    menu->AddSubMenu(Text("MasterBar_Alignment"), &align, {}, true, false, true, juce::Uuid());
    menu->AddItem(17026, name(17026), {}, true, false);
    menu->AddSeparator();
    menu->AddItem(40000, Text("Help"), {}, true, false);
    return menu;
}

void TransportBar::HandleTransportMenuResult(int result)
{
    if (result <= 0)
        return;
    if (result >= 2 && result <= 4)
        DoTransportAction(30 + result);
    else if (result == 40000)
        m_host.OpenHelpTopic("transport", "palaveen-main-window-reference");
    else
        m_host.HandleCommand(result);
    SyncButtons();
}

void TransportBar::ShowTransportMenu()
{
    auto menu = BuildTransportMenu();
    HandleTransportMenuResult(menu->ShowMenu(this, nullptr));
}

std::unique_ptr<VyoPopupMenu> TransportBar::BuildRecordOptionsMenu()
{
    auto menu = std::make_unique<VyoPopupMenu>("master_bar_record_options");
    menu->AddCommandItem(13037, juce::String::fromUTF8(m_host.GetCommandName(13037).c_str()), {});
    menu->AddSeparator();
    return menu;
}

void TransportBar::ShowRecordOptionsMenu()
{
    auto menu = BuildRecordOptionsMenu();
    // The row of the two automation recording modes lives as long as the menu.
    CButtonRowComponent row(kRecordOptionsRowId);
    row.AddCommandButton(kRecordOverwriteCommand, "menu button: med", Text("MixMenu:AutoRecord:Overwrite"), false, {},
                         {}, 0, {}, false, 0, nullptr);
    row.AddCommandButton(kRecordTouchCommand, "menu button: med", Text("MixMenu:AutoRecord:Touch"), false, {}, {}, 0,
                         {}, false, 0, nullptr);
    row.SetTitle(Text("ALRC_RecordingMode"));
    row.setSize(200, std::max(row.getHeight(), row.GetMaxButtonHeight() + 24));
    menu->AddCustomComponent(&row);
    const int result = menu->ShowBelow(m_recordOptionsButton.get());
    if (result > 0)
        m_host.HandleCommand(result);
    UpdateRecordOptionsButton();
}

// --- Mouse, timers, notifications -------------------------------------------------------

bool TransportBar::OnMouse(int code, POINT point, int, const juce::MouseEvent&)
{
    if (code == 3 && point.y >= GetHeight() - kSplitterGrab && IsDockedHere() && m_host.CanDragDetailsSplitter())
    {
        POINT windowPoint = point;
        LocalToAbsPoint(windowPoint);
        LogFmtA("startDetailHeight == %i", m_host.BeginDetailsSplitterDrag(windowPoint));
        m_draggingSplitter = true;
        SetCapture();
        if (GetCursorManager().HasCursor(kVerticalResizeCursor))
            ApplyCursor(GetCursorManager().GetCursor(kVerticalResizeCursor));
        return true;
    }
    if (m_draggingSplitter && code == 0)
    {
        POINT windowPoint = point;
        LocalToAbsPoint(windowPoint);
        m_host.DragDetailsSplitter(windowPoint);
        return true;
    }
    if (m_draggingSplitter && code == 4)
    {
        m_draggingSplitter = false;
        if (HasCapture())
            ReleaseCapture();
        m_host.EndDetailsSplitterDrag();
        return true;
    }
    if (code == 1 && !IsUndocked())
        ShowUndockHandles(true);
    else if (code == 2 && !m_leftHandle->isMouseOver() && !m_rightHandle->isMouseOver() && !isMouseOver(true))
        ShowUndockHandles(false);
    if (code == 7 || code == 6)
    {
        if (code == 7)
            ShowTransportMenu();
        return true;
    }
    return false;
}

void TransportBar::OnTimer(int id)
{
    if (!m_timers.OnTimer(id, m_engine.IsPlaying()))
        GuiTexturePanel::OnTimer(id);
}

void TransportBar::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kButtonClicked, kButtonRightClicked, kFaderValueChanged, kFaderGesture,
                               kPositionMoved, -1);
}

void TransportBar::Notify(int message, void* data, Observable* from)
{
    switch (message)
    {
    case kButtonClicked:
        OnButton(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
        break;
    case kButtonRightClicked:
        if (static_cast<int>(reinterpret_cast<std::intptr_t>(data)) == kMasterFxId)
            m_host.ShowMasterEffectDialogs(juce::ModifierKeys::currentModifiers.isCtrlDown());
        break;
    case kFaderGesture:
        if (const auto* gesture = static_cast<const TGestureNotification*>(data))
        {
            if (gesture->pressed)
            {
                m_faderGesture = true;
                m_faderGestureStart = m_bar.GetMasterVolume();
            }
            else if (m_faderGesture)
            {
                m_faderGesture = false;
                const double now = m_bar.GetMasterVolume();
                if (now != m_faderGestureStart)
                {
                    CUndoMgr& undo = m_project.GetUndoManager();
                    NewUndoSet(undo, "UNDO_EditMasterVol");
                    undo.AddUndoNode(new CMasterVolUndo(m_faderGestureStart, now));
                }
            }
        }
        break;
    case kFaderValueChanged:
        if (const auto* value = static_cast<const TValueNotification*>(data); value && from == m_volumeFader.get())
        {
            // A value set without a gesture (typed, reset) is one edit with undo.
            m_bar.SetMasterVolume(value->value, !m_faderGesture && value->phase == 3);
        }
        break;
    case kPositionMoved:
        if (from == m_indicator)
            UpdatePlayerInfo();
        break;
    default:
        break;
    }
}
// --- The project's metronome dialog ------------------------------------------------------

ProjectMetronome::ProjectMetronome(CProject& project, int& recordCountInMeasures, HWND parent)
    : m_project(project), m_measures(recordCountInMeasures), m_parent(parent)
{
}

ProjectMetronome::~ProjectMetronome() = default;

void ProjectMetronome::Run()
{
    CMetronomeDialog dialog(m_project, m_measures);
    m_open = &dialog;
    dialog.Run(m_parent);
    m_open = nullptr;
}

void ProjectMetronome::GetSwitches(bool& playback, bool& recording, bool& countIn)
{
    playback = m_project.GetUseMetronome();
    recording = m_project.GetUseRecordingMetronome();
    countIn = m_project.FilePreferences().bRecordCountIn;
}
} // namespace transport
