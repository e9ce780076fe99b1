#include "CMixMasterBar.h"

#include "RecordingRules.h"
#include "RecordingSession.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace transport
{
namespace
{
std::atomic<CMixMasterBar*> g_bar{nullptr};

// Mixer notifications the bar registers for.
constexpr int kMixerWanted[] = {0,  4,  27, 49, 50, 51, 7,  28, 21, 39, 40, 41, 42, 43,
                                45, 46, 47, 52, 53, 54, 32, 5,  55, 22, 62, 23, 24};
} // namespace

CMixMasterBar::CMixMasterBar(ITransportEngine& engine, ITransportProject& project, CPCMMixer* mixer)
    : m_engine(engine), m_project(project), m_mixer(mixer)
{
    double volume = 1.0;
    if (m_engine.GetOutputVolume(volume))
        m_faderValue = volume;
    if (m_mixer)
    {
        m_mixer->AddObserver(this);
        m_mixer->SetMixCallback(this);
        m_mixer->SetFXCallback(this);
        m_mixer->SetHardwarePermissionInterface(this);
    }
    g_bar.store(this);
}

CMixMasterBar::~CMixMasterBar()
{
    m_alive.store(false);
    if (m_mixer)
    {
        if (m_mixer->GetMixCallback() == this)
            m_mixer->SetMixCallback(nullptr);
        if (m_mixer->GetFXCallback() == this)
            m_mixer->SetFXCallback(nullptr);
        m_mixer->SetHardwarePermissionInterface(nullptr);
        m_mixer->RemoveObserver(this);
    }
    cancelPendingUpdate();
    CMixMasterBar* self = this;
    g_bar.compare_exchange_strong(self, nullptr);
}

CMixMasterBar* CMixMasterBar::GetInstance() { return g_bar.load(); }

// --- Playback -------------------------------------------------------------------

bool CMixMasterBar::PlayFrom(double time, double realTime)
{
    LogFmtA("CMixMasterBar:: PLAYFROM: %f", time);
    if (m_engine.IsPlaying() && !m_isPlayingFromBar)
    {
        // Another player (a preview) holds the engine.
        m_engine.Stop();
        return false;
    }
    const bool live = m_project.LiveClipsActive();
    const double length = m_project.GetProjectLength();
    if (!live && time >= length - 40.0 && !m_engine.IsPrimed() && !m_engine.IsRecording())
        time = 0.0;
    if (m_loopOn)
    {
        const double start = static_cast<int>(m_loopStart);
        const double end = static_cast<int>(m_loopEnd);
        if (time < start || time >= end)
            time = start;
    }
    if (m_project.GetIndicatorTime() < 0.0)
        m_project.SetIndicatorTime(0.0, false);
    m_project.SetIndicatorTime(time, true);
    if (!m_engine.HasPlaybackDevice())
    {
        Log("Err_NoPlaybackDevice");
        Stop();
        EndRecordingIfActive(1);
        return false;
    }
    if (!(length > 0.0 || m_isRecording || live))
        return false;
    if (!m_engine.PlayProject(time, live))
        return false;
    m_isPlayingFromBar = true;
    m_playStartTime = time;
    m_playStartRealTime = realTime;
    m_returnToStartPending = true;
    m_stopPressed = false;
    StateChanged();
    return true;
}

bool CMixMasterBar::PlayFromCursor()
{
    m_inPlayFromCursor = true;
    const double time = m_project.GetIndicatorTime();
    const bool ok = PlayFrom(time, m_engine.GetTempoMap().GetRealTime(time));
    m_inPlayFromCursor = false;
    return ok;
}

void CMixMasterBar::Stop()
{
    if (m_isRecording)
        return;
    if (m_engine.IsPlaying())
        m_engine.Stop();
    SetSectionsLocked(false);
    StateChanged();
}

void CMixMasterBar::StopTransport()
{
    m_stopPressed = true;
    if (m_engine.IsPlaying())
        m_engine.Stop();
    else
        m_stopPressed = false;
    StateChanged();
}

void CMixMasterBar::StateChanged()
{
    if (onStateChanged && juce::MessageManager::existsAndIsCurrentThread())
        onStateChanged();
}

// --- Recording ------------------------------------------------------------------------

bool CMixMasterBar::OnRecordButton(const RecordingPreferences& preferences, const WAVEFORMATEX& baseFormat)
{
    if (!m_session)
        return false;
    if (m_session->IsRecording() || m_engine.IsRecording())
    {
        EndRecordingIfActive(0);
        return false;
    }
    if (!m_session->StartRecording(preferences, m_project.GetIndicatorTime(), baseFormat))
        return false;
    Log("MasterBar MN_START_RECORDING");
    m_project.SendProjectMessage(MN_START_RECORDING, nullptr);
    StateChanged();
    return true;
}

int CMixMasterBar::GetRecordedLength()
{
    return m_session ? m_session->GetRecordedLength() : 0;
}

int CMixMasterBar::GetProjectEndWithRecording()
{
    const double length = m_project.GetProjectLength();
    const double recorded = m_session ? m_session->GetRecordStartTime() + m_session->GetRecordedLength() : 0.0;
    return static_cast<int>(std::max(length, recorded));
}

bool CMixMasterBar::EndRecordingIfActive(int reason)
{
    if (!m_session || !m_session->IsRecording())
        return false;
    const bool ended = m_session->StopRecording(reason);
    m_slotRecordingCount = 0;
    Log("MasterBar MN_STOP_RECORDING");
    m_project.SendProjectMessage(MN_STOP_RECORDING, nullptr);
    StateChanged();
    return ended;
}

bool CMixMasterBar::StartSlotRecording(IRecordingSlot& slot, double timeAdj, const RecordingPreferences& preferences,
                                       const WAVEFORMATEX& baseFormat)
{
    if (!m_session)
        return false;
    const double start = m_engine.IsPlaying() ? timeAdj : m_project.GetIndicatorTime();
    const bool first = !m_session->IsRecording();
    if (!m_session->StartSlotRecording(slot, start, preferences, baseFormat))
        return false;
    ++m_slotRecordingCount;
    SetRecording(true);
    if (first)
        PostMessage(MN_START_PP_RECORDING);
    StateChanged();
    return true;
}

bool CMixMasterBar::StopSlotRecording(IRecordingSlot& slot)
{
    if (!m_session || !m_session->IsSlotRecording(slot))
        return false;
    const bool kept = m_session->StopSlotRecording(slot);
    m_slotRecordingCount = m_session->SlotRecordingCount();
    if (!m_session->IsRecording())
    {
        SetRecording(false);
        PostMessage(MN_STOP_PP_RECORDING);
    }
    StateChanged();
    return kept;
}

// --- Loop and punch --------------------------------------------------------------

void CMixMasterBar::SetLoopRegion(double start, double end, bool enable)
{
    if (start >= end || end <= 0.0)
        end = start + 10.0;
    if (m_isRecording)
        return;
    m_loopStart = start;
    m_loopEnd = end;
    m_loopOn = enable;
    TempoMap& tempo = m_engine.GetTempoMap();
    if (enable)
    {
        const double rs = tempo.GetRealTime(start);
        const double re = tempo.GetRealTime(end);
        if (rs != m_loopSection.GetStart() || re != m_loopSection.GetEnd() || !m_loopSection.IsShown())
        {
            m_loopSection.SetRange(rs, re);
            m_loopSection.Show(true);
        }
        m_engine.SetLoopPlaybackMode(m_loopStart, m_loopEnd);
    }
    else
    {
        m_loopSection.Show(false);
        m_engine.EndLoopPlaybackMode();
    }
    UpdateLoopButton();
    m_project.GetUndoManager().SetDirty(1);
}

void CMixMasterBar::SetLoopEnabled(bool on)
{
    // Refused while playing with the loop button disabled: nothing changes.
    if (m_isRecording && m_engine.IsPlaying())
        return;
    const bool wasOn = m_loopSection.IsShown();
    m_loopOn = on;
    const double remembered = m_project.GetIndicatorTime();
    TempoMap& tempo = m_engine.GetTempoMap();
    double selStart = 0.0, selEnd = 0.0;
    const bool haveSelection = m_project.GetTimeSelection(selStart, selEnd) && selStart != selEnd;
    if (haveSelection && selStart > selEnd)
        std::swap(selStart, selEnd);

    double rs = m_loopSection.GetStart();
    double re = m_loopSection.GetEnd();
    if (on)
    {
        if (haveSelection && !m_loopSection.IsShown())
        {
            rs = selStart;
            re = selEnd;
        }
        else if (!m_loopSection.IsShown() && !m_loopSection.IsSet())
        {
            rs = 0.0;
            const double length = m_project.GetProjectLength();
            if (length > 0.0)
                re = tempo.GetRealTime(length);
            else if (m_project.RulerShowsRealTime())
                re = tempo.GetRealTime(4000.0);
            else
            {
                int num = 4, den = 4;
                re = tempo.GetTimeAtMeasureAndBeat(5, 1, 0.0, &num, &den);
            }
        }
        m_loopSection.SetRange(rs, re);
        m_loopSection.Show(true);
        m_loopStart = tempo.GetTempoAdjustedTime(rs);
        m_loopEnd = tempo.GetTempoAdjustedTime(re);
        m_engine.SetLoopPlaybackMode(m_loopStart, m_loopEnd);
    }
    else
    {
        if (haveSelection)
            m_loopSection.SetRange(selStart, selEnd);
        m_loopSection.Show(false);
        m_engine.EndLoopPlaybackMode();
    }
    UpdateLoopButton();
    if (m_isPlayingFromBar)
        PlayFrom(static_cast<int>(remembered), 0.0);
    if (wasOn != on)
        m_project.GetUndoManager().SetDirty(1);
    m_project.SendProjectMessage(kMsgLoopSwitched, reinterpret_cast<void*>(static_cast<std::intptr_t>(on ? 1 : 0)));
}

void CMixMasterBar::UpdateLoopButton()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        m_loopButtonOn.store(m_loopOn);
        StateChanged();
        return;
    }
    const bool on = m_loopOn;
    juce::MessageManager::callAsync([this, on] {
        if (g_bar.load() == this)
        {
            m_loopButtonOn.store(on);
            StateChanged();
        }
    });
}

void CMixMasterBar::TogglePunch()
{
    if (m_isRecording)
        return;
    SetPunchEnabled(!m_punchSection.IsShown());
}

void CMixMasterBar::SetPunchEnabled(bool on)
{
    if (on)
    {
        TempoMap& tempo = m_engine.GetTempoMap();
        double s = 0.0, e = 0.0;
        if (m_project.GetTimeSelection(s, e) && s != e)
        {
            if (s > e)
                std::swap(s, e);
        }
        else
        {
            s = m_punchSection.GetStart();
            e = m_punchSection.GetEnd();
            if (e <= s)
            {
                const double caret = tempo.GetRealTime(m_project.GetCaretTime());
                const double length = tempo.GetRealTime(m_project.GetProjectLength());
                s = caret;
                e = length > caret ? length : caret + 1000.0;
            }
        }
        SetPunchRange(s, e);
    }
    if (on != m_punchSection.IsShown())
        m_punchSection.Show(on);
    UpdatePunchButton();
    m_project.GetUndoManager().SetDirty(1);
    m_project.SendProjectMessage(kMsgPunchSwitched, reinterpret_cast<void*>(static_cast<std::intptr_t>(on ? 1 : 0)));
}

void CMixMasterBar::SetPunchRange(double startReal, double endReal)
{
    m_punchSection.SetRange(startReal, endReal);
    m_punchSection.Show(true);
}

double CMixMasterBar::GetPunchStart() { return m_engine.GetTempoMap().GetTempoAdjustedTime(m_punchSection.GetStart()); }

double CMixMasterBar::GetPunchEnd() { return m_engine.GetTempoMap().GetTempoAdjustedTime(m_punchSection.GetEnd()); }

void CMixMasterBar::UpdatePunchButton()
{
    m_punchButtonOn = m_punchSection.IsShown();
    StateChanged();
}

void CMixMasterBar::ResetPunch()
{
    m_punchButtonOn = false;
    m_punchSection.ClearSet();
    m_punchSection.Show(false);
    StateChanged();
}

void CMixMasterBar::GetPunchRecordRange(double& start, double& end)
{
    ComputePunchRecordRange(m_punchSection.IsShown(), m_punchSection.GetStart(), m_punchSection.GetEnd(), m_loopOn,
                            m_loopSection.GetStart(), m_loopSection.GetEnd(), start, end);
}

// --- Master volume ------------------------------------------------------------------

double CMixMasterBar::GetMasterVolume()
{
    double volume = m_faderValue;
    if (m_engine.GetOutputVolume(volume))
        return volume;
    return m_faderValue;
}

void CMixMasterBar::SetMasterVolume(double volume, bool makeUndo)
{
    const double old = GetMasterVolume();
    if (!(volume >= kFaderMinimum && volume <= kFaderMaximum))
        volume = old;
    m_engine.SetOutputVolume(volume);
    m_faderValue = volume;
    m_project.SetMasterTrackFader(volume);
    struct
    {
        double volume;
        double position;
        std::int32_t flag;
    } record{volume, (volume - kFaderMinimum) / (kFaderMaximum - kFaderMinimum), 0};
    m_project.SendProjectMessage(kMsgMasterVolume, &record);
    if (makeUndo)
    {
        CUndoMgr& undo = m_project.GetUndoManager();
        NewUndoSet(undo, "UNDO_EditMasterVol");
        undo.AddUndoNode(new CMasterVolUndo(old, volume));
    }
    double now = volume;
    if (m_engine.GetOutputVolume(now))
        m_faderValue = now;
    StateChanged();
}

void CMasterVolUndo::Apply(bool redo)
{
    if (CMixMasterBar* bar = CMixMasterBar::GetInstance())
        bar->SetMasterVolume(redo ? newVolume : oldVolume, false);
}

// --- Project messages -----------------------------------------------------------------

void CMixMasterBar::RestartInsideLoop()
{
    if (!m_isPlayingFromBar)
        return;
    TempoMap& tempo = m_engine.GetTempoMap();
    double time = m_project.GetIndicatorTime();
    const double start = tempo.GetTempoAdjustedTime(m_loopSection.GetStart());
    const double end = tempo.GetTempoAdjustedTime(m_loopSection.GetEnd());
    if (time > end || time < start)
        time = start;
    PlayFrom(time, 0.0);
}

void CMixMasterBar::OnSectionChanged(bool loopControl)
{
    TempoMap& tempo = m_engine.GetTempoMap();
    if (loopControl)
    {
        m_loopStart = tempo.GetTempoAdjustedTime(m_loopSection.GetStart());
        m_loopEnd = tempo.GetTempoAdjustedTime(m_loopSection.GetEnd());
        if (m_loopOn)
        {
            m_engine.SetLoopPlaybackMode(m_loopStart, m_loopEnd);
            RestartInsideLoop();
        }
    }
    else
        m_project.GetUndoManager().SetDirty(1);
}

void CMixMasterBar::OnSectionShown()
{
    if (m_loopSection.IsShown() != m_loopOn)
    {
        if (m_loopSection.IsShown())
            m_engine.SetLoopPlaybackMode(m_loopStart, m_loopEnd);
        else
            m_engine.EndLoopPlaybackMode();
        m_loopOn = m_loopSection.IsShown();
        RestartInsideLoop();
        UpdateLoopButton();
    }
    UpdatePunchButton();
}

void CMixMasterBar::OnMixPlay(bool group)
{
    Log("MasterBar MN_MIX_PLAY");
    if (group)
        m_isPlayingFromBar = true;
    StateChanged();
    Log("Exit MasterBar MN_MIX_PLAY");
}

void CMixMasterBar::OnMixStop()
{
    Log("MasterBar MN_MIX_STOP");
    if (m_project.GetIndicatorTime() < 0.0)
        m_project.SetIndicatorTime(0.0, true);
    if (m_project.AutoRewind() && m_isPlayingFromBar)
    {
        TempoMap& tempo = m_engine.GetTempoMap();
        if (m_returnToStartPending && m_playStartRealTime > 0.0)
            m_project.SetIndicatorTime(tempo.GetTempoAdjustedTime(m_playStartRealTime), true);
        else
            m_project.SetIndicatorTime(m_playStartTime, true);
        m_project.ScrollPositionIntoView(m_playStartTime, 40);
        m_engine.SetAutomationOnAllTracks(m_project.GetIndicatorTime());
    }
    else if (!m_stopPressed)
    {
        const double length = m_project.GetProjectLength();
        const double time = m_project.GetIndicatorTime();
        if (time < length && time >= length - 500.0)
            m_project.SetIndicatorTime(length, true);
    }
    m_isPlayingFromBar = false;
    m_stopPressed = false;
    if (m_engine.IsRecording())
        EndRecordingIfActive(0);
    StateChanged();
    Log("Exit MasterBar MN_MIX_STOP");
}

void CMixMasterBar::OnProjectMessage(int message, void* data)
{
    TempoMap& tempo = m_engine.GetTempoMap();
    switch (message)
    {
    case 1039:
        m_loopStart = tempo.GetTempoAdjustedTime(m_loopSection.GetStart());
        m_loopEnd = tempo.GetTempoAdjustedTime(m_loopSection.GetEnd());
        if (m_loopOn)
            m_engine.SetLoopPlaybackMode(m_loopStart, m_loopEnd);
        break;
    case MN_MIX_PLAY:
        OnMixPlay(data != nullptr);
        break;
    case MN_MIX_STOP:
        OnMixStop();
        break;
    case kMsgRelocate:
    {
        const double time = tempo.GetTempoAdjustedTime(static_cast<double>(reinterpret_cast<std::intptr_t>(data)));
        if (m_engine.IsPlaying())
            PlayFrom(time, 0.0);
        else
            m_project.SetIndicatorTime(time, true);
        break;
    }
    case kMsgStartRequest:
        if (!m_engine.IsPlaying())
            PlayFromCursor();
        break;
    case kMsgStopRequest:
        StopTransport();
        break;
    default:
        break;
    }
}

// --- Engine side: any thread, posting only -------------------------------------------------

void CMixMasterBar::Push(const EngineEvent& event)
{
    if (!m_events.Push(event))
        m_dropped.fetch_add(1);
    triggerAsyncUpdate();
}

void CMixMasterBar::PostMessage(int message, std::uintptr_t a, std::uintptr_t b)
{
    EngineEvent event{};
    event.kind = EventKind::PostMessage;
    event.message = message;
    event.a = a;
    event.b = b;
    Push(event);
}

void CMixMasterBar::NotificationsWanted(Observable* from)
{
    for (int code : kMixerWanted)
        from->RegisterObservations(this, code, -1);
}

void CMixMasterBar::Notify(int message, void* data, Observable* /*from*/)
{
    const auto value = reinterpret_cast<std::uintptr_t>(data);
    switch (message)
    {
    case 0:
        PostMessage(MN_MIX_PLAY, m_engine.IsPlayingGroup() ? 1 : 0);
        break;
    case 4:
    {
        EngineEvent event{};
        event.kind = EventKind::MixerStopped;
        event.a = value;
        Push(event);
        break;
    }
    case 5:
    {
        EngineEvent event{};
        event.kind = EventKind::HardwareError;
        Push(event);
        break;
    }
    case 7:
        PostMessage(kMsgFormatChanged);
        break;
    case 21:
        PostMessage(kMsgEffectRemoving, value);
        break;
    case 28:
        PostMessage(kMsgEffectsSwapped, value);
        break;
    case 27:
    case 52:
    {
        if (!data)
            break;
        EngineEvent event{};
        event.kind = message == 27 ? EventKind::Attention : EventKind::Disabled;
        event.id = static_cast<std::int32_t>(value);
        Push(event);
        break;
    }
    case 39:
        PostMessage(kMsgRelocate, value);
        break;
    case 40:
        PostMessage(kMsgStartRequest);
        break;
    case 41:
        PostMessage(kMsgStopRequest);
        break;
    case kLoopPassDevice:
    case kLoopPassMidi:
    case kLoopPassSource:
        // The handler swaps in the pass it prepared ahead; it does no file work here.
        if (ILoopPassHandler* handler = m_loopPassHandler.load())
            handler->OnLoopPass(message, static_cast<int>(value));
        break;
    case 49:
        PostMessage(kMsgMixerOpened);
        break;
    case 50:
        PostMessage(kMsgMixerClosing);
        break;
    case 51:
        PostMessage(kMsgMixerOpenDone);
        break;
    case 55:
        PostMessage(kMsgMidiRoutingChanged);
        break;
    default:
        break;
    }
}

void CMixMasterBar::AddPlayedTime(double ms)
{
    if (!m_engine.IsPlaying())
        return;
    m_playedTime.fetch_add(ms);
    triggerAsyncUpdate();
}

void CMixMasterBar::AddElapsedTime(double ms)
{
    m_elapsedTime.fetch_add(ms);
    triggerAsyncUpdate();
}

void CMixMasterBar::TrackActivity(CPCMTrack* track)
{
    EngineEvent event{};
    event.kind = EventKind::Sounded;
    event.a = reinterpret_cast<std::uintptr_t>(track);
    Push(event);
}

void CMixMasterBar::VolumeAutomated(CPCMTrack* track)
{
    PostMessage(kMsgVolumeAutomated, reinterpret_cast<std::uintptr_t>(track));
}

void CMixMasterBar::PanAutomated(CPCMTrack* track)
{
    PostMessage(kMsgPanAutomated, reinterpret_cast<std::uintptr_t>(track));
}

void CMixMasterBar::SendAutomated(CPCMTrack* track, FXSend* send)
{
    PostMessage(kMsgSendAutomated, reinterpret_cast<std::uintptr_t>(track), reinterpret_cast<std::uintptr_t>(send));
}

void CMixMasterBar::MuteSoloAutomated(CPCMTrack* track, bool mute, bool solo)
{
    if (mute)
        PostMessage(kMsgMuteAutomated, reinterpret_cast<std::uintptr_t>(track));
    if (solo)
        PostMessage(kMsgSoloAutomated, reinterpret_cast<std::uintptr_t>(track));
}

void CMixMasterBar::EffectAutomated(CPCMTrack* track, CAutomation* automation)
{
    PostMessage(kMsgEffectParameterAutomated, reinterpret_cast<std::uintptr_t>(track),
                reinterpret_cast<std::uintptr_t>(automation));
}

void CMixMasterBar::MidiMessage(MixCallbackMidiMessage* message)
{
    if (!message)
        return;
    EngineEvent event{};
    event.kind = EventKind::RecordedEvent;
    std::memcpy(event.bytes, &message->message, sizeof message->message);
    event.id = message->source;
    Push(event);
}

void CMixMasterBar::EngineResetRequest()
{
    // The driver thread only asks; stopping and reopening happen on the message thread.
    EngineEvent event{};
    event.kind = EventKind::EngineReset;
    event.id = (m_engine.IsPlaying() || m_engine.IsRecording()) ? 1 : 0;
    Push(event);
}

// Engine thread: the sound tab's previewed clip added to the dry preview mix,
// in blocks of at most 1024 frames, only while the transport does not play.
int CMixMasterBar::FeedPreview(float* stereo, int frames, int /*threadIndex*/)
{
    ISoundTabTransport* tab = m_soundTab.load();
    if (tab == nullptr || stereo == nullptr || frames <= 0 || m_engine.IsPlaying())
        return 0;
    constexpr int kBlock = 1024;
    float block[2 * kBlock];
    int done = 0;
    while (done < frames)
    {
        const int wanted = std::min(kBlock, frames - done);
        const int got = std::min(tab->ReadPreview(block, wanted), wanted);
        if (got <= 0)
            break;
        float* out = stereo + 2 * static_cast<size_t>(done);
        for (int i = 0; i < 2 * got; ++i)
            out[i] += block[i];
        done += got;
    }
    return done;
}

void CMixMasterBar::MelodyneRefreshView(std::intptr_t, std::intptr_t, std::intptr_t)
{
    EngineEvent event{};
    event.kind = EventKind::PitchEditorRefresh;
    Push(event);
}

void CMixMasterBar::MelodyneSetPosition(std::intptr_t ms, std::intptr_t, std::intptr_t)
{
    if (ISoundTabTransport* tab = m_soundTab.load())
        tab->SetPitchEditorPosition(static_cast<double>(ms));
}

double CMixMasterBar::GetMelodyneTime()
{
    ISoundTabTransport* tab = m_soundTab.load();
    return tab != nullptr ? tab->GetPitchEditorPosition() * 0.001 : 0.0;
}

// --- Section locks -----------------------------------------------------------------------

void CMixMasterBar::SetRecording(bool on)
{
    m_isRecording = on;
    SetSectionsLocked(on);
}

void CMixMasterBar::AttachSectionControls(ISectionLockable* loop, ISectionLockable* punch)
{
    m_loopControl = loop;
    m_punchControl = punch;
}

void CMixMasterBar::SetSectionsLocked(bool locked)
{
    m_loopSection.SetLocked(locked);
    m_punchSection.SetLocked(locked);
    if (m_loopControl != nullptr)
        m_loopControl->SetLocked(locked);
    if (m_punchControl != nullptr)
        m_punchControl->SetLocked(locked);
}

void CMixMasterBar::SetTrackNames(std::vector<std::pair<const CPCMTrack*, std::string>> names)
{
    std::atomic_store(&m_names, std::shared_ptr<const NameList>(std::make_shared<const NameList>(std::move(names))));
}

const char* CMixMasterBar::GetTrackName(CPCMTrack* track)
{
    // The list is held while the name is copied into the calling thread's own
    // buffer, so a replaced list never leaves the caller a dangling name.
    thread_local char name[256];
    const auto list = std::atomic_load(&m_names);
    if (!list)
        return nullptr;
    for (const auto& [engineTrack, text] : *list)
        if (engineTrack == track)
        {
            const std::size_t n = std::min(text.size(), sizeof name - 1);
            std::memcpy(name, text.data(), n);
            name[n] = 0;
            return name;
        }
    return nullptr;
}

void CMixMasterBar::SetMidiDevicePermissions(std::vector<std::string> disabledInputs,
                                             std::vector<std::string> surfaceDevices)
{
    auto permissions = std::make_shared<const MidiPermissions>(
        MidiPermissions{std::move(disabledInputs), std::move(surfaceDevices)});
    std::atomic_store(&m_midiPermissions, std::shared_ptr<const MidiPermissions>(permissions));
}

bool CMixMasterBar::MayOpenMidiDevice(int /*device*/, const char* name)
{
    const auto permissions = std::atomic_load(&m_midiPermissions);
    if (!permissions || !name)
        return true;
    auto listed = [name](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // A control surface's device is always allowed, even when switched off as an input.
    if (listed(permissions->surfaces))
        return true;
    return !listed(permissions->disabled);
}

const char* CMixMasterBar::GetTrackLabel(CPCMTrack* track) { return GetTrackName(track); }

void CMixMasterBar::EffectNotice(void* data) { PostMessage(kMsgEffectNotice, reinterpret_cast<std::uintptr_t>(data)); }

void CMixMasterBar::ParameterAutomated(FXAutomationEvent* event)
{
    if (!event)
        return;
    EngineEvent e{};
    e.kind = EventKind::ParameterEvent;
    std::memcpy(e.bytes, event, sizeof *event);
    Push(e);
}

void CMixMasterBar::EffectChanged(CAudioEffect* effect, int value1, int value2)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        PluginEventRecord record{effect, value1, value2};
        m_project.SendProjectMessage(kMsgPluginEvent, &record);
        return;
    }
    EngineEvent event{};
    event.kind = EventKind::PluginEvent;
    event.a = reinterpret_cast<std::uintptr_t>(effect);
    event.id = value1;
    event.id2 = value2;
    Push(event);
}

void CMixMasterBar::ShellNotice(int id) { PostMessage(kMsgShellCommand, static_cast<std::uintptr_t>(id)); }

// --- Message thread: the drain ------------------------------------------------------------

void CMixMasterBar::handleAsyncUpdate() { DrainEngineEvents(); }

void CMixMasterBar::DrainEngineEvents()
{
    std::vector<EngineEvent> events;
    EngineEvent event;
    while (m_events.Pop(event))
        events.push_back(event);
    if (const int dropped = m_dropped.exchange(0))
        LogFmtA("CMixMasterBar: %d engine events were dropped (queue full)", dropped);

    std::vector<CPCMTrack*> sounded;
    std::vector<PluginEventRecord> pluginEvents;
    for (const EngineEvent& e : events)
    {
        switch (e.kind)
        {
        case EventKind::PostMessage:
            if (e.message == kMsgSendAutomated)
            {
                SendAutomatedRecord record{reinterpret_cast<CPCMTrack*>(e.a), reinterpret_cast<FXSend*>(e.b)};
                m_project.SendProjectMessage(e.message, &record);
            }
            else if (e.message == kMsgEffectParameterAutomated)
            {
                std::uintptr_t record[2] = {e.a, e.b};
                m_project.SendProjectMessage(e.message, record);
            }
            else
                m_project.SendProjectMessage(e.message, reinterpret_cast<void*>(e.a));
            OnProjectMessage(e.message, reinterpret_cast<void*>(e.a));
            break;
        case EventKind::PitchEditorRefresh:
            if (ISoundTabTransport* tab = m_soundTab.load())
                tab->RefreshPitchEditorView();
            break;
        case EventKind::MixerStopped:
            m_project.SendProjectMessage(kMsgIndicatorResend, nullptr);
            m_project.SendProjectMessage(MN_MIX_STOP, reinterpret_cast<void*>(e.a));
            OnProjectMessage(MN_MIX_STOP, reinterpret_cast<void*>(e.a));
            break;
        case EventKind::Sounded:
            sounded.push_back(reinterpret_cast<CPCMTrack*>(e.a));
            break;
        case EventKind::Attention:
            if (m_mixer)
                m_mixer->SendNotification(25, reinterpret_cast<void*>(static_cast<std::intptr_t>(e.id)));
            m_project.SendProjectMessage(kMsgEffectAttention, reinterpret_cast<void*>(static_cast<std::intptr_t>(e.id)));
            break;
        case EventKind::HardwareError:
            Log("Hardware error detected. About to force playback and recording to stop!");
            m_project.SendProjectMessage(kMsgStopRequest, nullptr);
            OnProjectMessage(kMsgStopRequest, nullptr);
            break;
        case EventKind::Disabled:
            Log("MasterBar DISABLING_EFFECT");
            if (onEffectDisabled)
                onEffectDisabled(e.id);
            break;
        case EventKind::PluginEvent:
        {
            // Only the newest event of an effect counts.
            auto* effect = reinterpret_cast<CAudioEffect*>(e.a);
            auto same = std::find_if(pluginEvents.begin(), pluginEvents.end(),
                                     [effect](const PluginEventRecord& r) { return r.effect == effect; });
            if (same != pluginEvents.end())
                pluginEvents.erase(same);
            pluginEvents.push_back({effect, e.id, e.id2});
            break;
        }
        case EventKind::ParameterEvent:
        {
            unsigned char copy[16];
            std::memcpy(copy, e.bytes, sizeof copy);
            m_project.SendProjectMessage(kMsgParameterChanged, copy);
            break;
        }
        case EventKind::RecordedEvent:
        {
            std::uint32_t message = 0;
            std::memcpy(&message, e.bytes, sizeof message);
            struct
            {
                std::uint32_t message;
                std::int32_t kind;
            } entry{message, e.id};
            if (e.id != 1)
            {
                m_project.SendProjectMessage(kMsgLiveMidi, reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)));
                m_project.SendProjectMessage(kMsgRecordedEvent, &entry);
                const int status = static_cast<int>(message & 0xFF);
                const int velocity = static_cast<int>((message >> 16) & 0x7F);
                struct
                {
                    std::int32_t channel;
                    std::int32_t note;
                    std::int32_t noteOn;
                } note{status & 0x0F, static_cast<std::int32_t>((message >> 8) & 0x7F), 0};
                if (status >= 0x90 && status <= 0x9F && velocity > 0)
                {
                    note.noteOn = 1;
                    m_project.SendProjectMessage(kMsgRecordedNote, &note);
                }
                else if ((status >= 0x80 && status <= 0x8F) || (status >= 0x90 && status <= 0x9F))
                    m_project.SendProjectMessage(kMsgRecordedNote, &note);
            }
            else
                m_project.SendProjectMessage(kMsgRecordedEvent, &entry);
            break;
        }
        case EventKind::EngineReset:
            if (e.id)
            {
                Stop();
                if (onStatusText)
                    onStatusText("SB_ASIOReset");
            }
            m_engine.ReopenDevices();
            break;
        }
    }
    for (PluginEventRecord& record : pluginEvents)
        m_project.SendProjectMessage(kMsgPluginEvent, &record);

    const double played = m_playedTime.exchange(0.0);
    const double elapsed = m_elapsedTime.exchange(0.0);
    if (onLiveTimes && (played != 0.0 || elapsed != 0.0 || !sounded.empty()))
        onLiveTimes(played, elapsed, sounded);
}
} // namespace transport
