#include "TransportNavigation.h"

#include "ArrangementZoom.h"
#include "ProjectEditor.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::uint32_t kDefaultMarkerColour = 0xFF3C78D8;

std::uint32_t SwapRedBlue(std::uint32_t argb)
{
    return (argb & 0xFF00FF00u) | ((argb & 0x00FF0000u) >> 16) | ((argb & 0x000000FFu) << 16);
}

} // namespace

CTransportNavigator::CTransportNavigator(INavigationTransport& transport, IProjectMarkers& markers,
                                         CArrangementZoom& zoom, IArrangementViewport& view,
                                         IArrangementTimes& times, CProjectEditor& editor)
    : m_transport(transport), m_markers(markers), m_zoom(zoom), m_view(view), m_times(times), m_editor(editor)
{
}

double CTransportNavigator::Adjusted(double realTime) const { return m_editor.MusicalTime(realTime); }

void CTransportNavigator::PlaceCaretOnSelectedTrack(double realTime)
{
    CTrack* track = m_editor.GetSelectedTrack(0);
    if (track == nullptr)
        return;
    TEditCaret& caret = m_editor.Caret();
    caret.trackIndex = m_editor.TrackList().IndexOfTrack(track);
    caret.realTime = realTime;
    caret.time = Adjusted(realTime);
}

void CTransportNavigator::TogglePlay()
{
    if (m_transport.IsPlaying())
        m_transport.StopTransport();
    else
        m_transport.PlayFromCursor();
}

void CTransportNavigator::PressRecord() { m_transport.PressRecord(); }

std::vector<double> CTransportNavigator::MarkerTimes() const
{
    std::vector<double> times;
    TNavMarker marker;
    for (int i = 0; i < m_markers.GetMarkerCount() && m_markers.GetMarkerAtIndex(i, marker); ++i)
        times.push_back(marker.time);
    return times;
}

void CTransportNavigator::GoToMarker(int index)
{
    if (m_transport.IsRecording() || index < 0 || index >= m_markers.GetMarkerCount())
        return;
    TNavMarker marker;
    if (!m_markers.GetMarkerAtIndex(index, marker))
        return;
    const double length = m_editor.RealTime(m_times.GetProjectLength());
    if (marker.time <= length)
    {
        m_transport.PlayFrom(Adjusted(marker.time));
        return;
    }
    // Past the end: the caret goes there as a click on the ruler would take it.
    if (m_transport.IsPlaying())
        m_transport.Stop();
    MoveCaretFromRuler(static_cast<int>(Adjusted(marker.time) / m_zoom.GetZoomValue()), marker.time, false);
}

void CTransportNavigator::GoToMarkerByID(std::int32_t id)
{
    const int index = m_markers.GetMarkerIndexByID(id);
    if (index >= 0)
        GoToMarker(index);
}

int CTransportNavigator::PreviousMarkerIndex(const std::vector<double>& times, double playPosition)
{
    int target = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
    {
        if (times[i] > playPosition - kPreviousMarkerWindow)
            break;
        target = static_cast<int>(i);
    }
    return times.empty() ? -1 : target;
}

int CTransportNavigator::NextMarkerIndex(const std::vector<double>& times, double playPosition)
{
    int target = -1;
    for (int i = static_cast<int>(times.size()) - 1; i >= 0; --i)
    {
        if (times[static_cast<std::size_t>(i)] < playPosition)
            break;
        target = i;
    }
    return target;
}

void CTransportNavigator::GoToPreviousMarker()
{
    if (m_transport.IsRecording())
        return;
    const int index = PreviousMarkerIndex(MarkerTimes(), m_transport.GetPlayPosition());
    if (index >= 0)
        GoToMarker(index);
}

void CTransportNavigator::GoToNextMarker()
{
    if (m_transport.IsRecording())
        return;
    const int index = NextMarkerIndex(MarkerTimes(), m_transport.GetPlayPosition());
    if (index >= 0)
        GoToMarker(index);
}

void CTransportNavigator::ReturnToStart()
{
    if (m_transport.IsRecording())
        return;
    const bool playing = m_transport.IsPlaying();
    if (playing)
        m_transport.PlayFrom(0.0);
    else
        m_transport.SetPlayPosition(0.0);
    PlaceCaretOnSelectedTrack(0.0);
    m_view.SetHorizontalScroll(0);
    if (!playing)
        m_transport.SetAutomationOnAllTracks(m_transport.GetPlayPosition());
}

int CTransportNavigator::EndScroll(double lengthMs, double msPerPixel, int visibleWidth)
{
    return std::max(0, static_cast<int>(lengthMs / msPerPixel) - visibleWidth + 30);
}

void CTransportNavigator::GoToEnd()
{
    if (m_transport.IsRecording())
        return;
    const bool playing = m_transport.IsPlaying();
    if (playing)
        m_transport.Stop();
    const double length = m_times.GetProjectLength();
    m_transport.SetPlayPosition(length);
    m_view.SetHorizontalScroll(EndScroll(length, m_zoom.GetZoomValue(), m_view.GetVisibleTimeWidth()));
    PlaceCaretOnSelectedTrack(length);
    if (!m_transport.IsPlaying())
        m_transport.SetAutomationOnAllTracks(m_transport.GetPlayPosition());
}

void CTransportNavigator::MoveToTime(double timeMs)
{
    if (m_transport.IsRecording())
        return;
    if (m_transport.IsPlaying())
        m_transport.PlayFrom(Adjusted(timeMs));
    m_transport.SetPlayPosition(timeMs);
    m_zoom.ScrollPositionIntoView(static_cast<int>(timeMs), 0);
    PlaceCaretOnSelectedTrack(timeMs);
}

std::uint32_t CTransportNavigator::PlaybackMarkerColour(const std::vector<std::uint32_t>& colours)
{
    std::uint32_t colour = kDefaultMarkerColour;
    if (colours.size() >= 5)
        colour = colours[4];
    else if (!colours.empty())
        colour = colours[0];
    return SwapRedBlue(colour);
}

void CTransportNavigator::AddMarker()
{
    CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_AddMarker").c_str());
    const double position = m_transport.GetPlayPosition();
    if (!m_transport.IsPlaying())
    {
        m_markers.OpenMarkerDialog(position);
        return;
    }
    const int level = m_snapLevel ? m_snapLevel() : 0;
    const double at = std::trunc(m_markers.SnapTime(position, level));
    m_markers.AddMarker(at, PlaybackMarkerColour(m_markers.MarkerColours()));
}

void CTransportNavigator::DeleteAllMarkers()
{
    NewUndoSet(m_editor.UndoManager(), "UNDO_DeleteAllMarkers");
    m_markers.TakeMarkerSnapshot();
    while (m_markers.GetMarkerCount() > 1)
        if (!m_markers.DeleteMarker(1, m_markers.GetMarkerCount() == 2))
            break;
    m_markers.CommitMarkerSnapshot();
}

bool CTransportNavigator::PlayAlso(CPCMSound* sound) { return m_mixer != nullptr && m_mixer->PlayAlso(sound) != 0; }

void CTransportNavigator::StopAlso()
{
    if (m_mixer != nullptr)
        m_mixer->StopAlso();
}

bool CTransportNavigator::CanBurnMixToCD(const char** reasonKey) const
{
    if (m_cdWriter != nullptr)
        return true;
    if (reasonKey != nullptr)
        *reasonKey = "CD_WriterNotAvailable";
    return false;
}

bool CTransportNavigator::BurnMixToCD()
{
    const char* reason = nullptr;
    if (!CanBurnMixToCD(&reason))
    {
        if (m_hooks.showError)
            m_hooks.showError(reason, "CD_WriterNotAvailableTitle");
        return false;
    }
    m_transport.EndRecordingIfActive();
    auto yes = [this](const char* body, const char* title, int buttons) {
        return m_hooks.ask ? m_hooks.ask(body, title, buttons) : 6;
    };
    if (m_hooks.hasMIDITrackWithoutInstrument && m_hooks.hasMIDITrackWithoutInstrument() &&
        yes("Err_NoInst_Body", "Err_NoInst_Title", 4) != 6)
        return false;
    if (m_hooks.hasExternalMIDIOutput && m_hooks.hasExternalMIDIOutput() &&
        yes("Err_ExtMIDI_Body", "Err_ExtMIDI_Title", 4) != 6)
        return false;
    double start = 0.0, end = 0.0;
    const bool region = m_region && m_region(start, end);
    bool goOn = true;
    if (m_hooks.isProjectModified && m_hooks.isProjectModified())
    {
        const int answer = yes("WantSaveQuestion2", "WantSaveQuestionTitle2", 3);
        if (answer == 2)
            goOn = false;
        else if (answer == 6)
            goOn = m_hooks.saveProject && m_hooks.saveProject();
    }
    CloseAudioDevice();
    if (m_hooks.closeMIDIDevices)
        m_hooks.closeMIDIDevices();
    bool burned = false;
    if (goOn)
    {
        m_cdWriter->SetSource(start, end, !region);
        if (!m_cdWriter->IsInitialised() && !m_cdWriter->HasChangedCondition())
            m_cdWriter->Initialise(m_burnEnginePref == 2 ? 2 : 4);
        if (m_cdWriter->HasChangedCondition())
        {
            if (m_hooks.showError)
                m_hooks.showError("GOLDEN_Changed", "GOLDEN_Changed_Title");
        }
        else if (m_cdWriter->IsInitialised())
        {
            if (m_transport.IsPlaying())
                m_transport.Stop();
            m_cdWriter->RunDialog();
            burned = true;
        }
    }
    ReopenAudioDevice();
    if (m_hooks.openMIDIInputs)
        m_hooks.openMIDIInputs();
    if (m_hooks.refreshToolbar)
        m_hooks.refreshToolbar();
    return burned;
}

void CTransportNavigator::CloseAudioDevice()
{
    if (m_mixer == nullptr)
        return;
    if (m_mixer->IsOpen() != 0)
        m_mixer->Close();
    m_mixer->CloseArmedTracks();
}

bool CTransportNavigator::ReopenAudioDevice()
{
    if (m_mixer == nullptr)
        return false;
    if (m_mixer->IsOpen() != 0)
        m_mixer->Close();
    const int type = m_devicePrefs.driverType;
    const int slot = type == 0 ? 0 : type == 2 ? 1 : 2;
    // Only the engine's state is changed under its lock: the device's own
    // start waits for the callback thread, which takes the same lock.
    m_mixer->Lock();
    if (slot == 2 && m_hooks.applyExtraDriverSetting)
        m_hooks.applyExtraDriverSetting(*m_mixer);
    _tInitMixer playback = m_devicePrefs.playback[slot];
    _tInitMixer recording = m_devicePrefs.recording[slot];
    m_mixer->InitPlayback(&playback);
    m_mixer->InitRecording(&recording);
    m_mixer->Unlock();
    const bool opened = m_mixer->SetMixerDriverType(static_cast<MixerDriverType>(type), m_devicePrefs.device[slot],
                                                    m_devicePrefs.latencyMs, m_devicePrefs.exclusive,
                                                    m_devicePrefs.periodFrames, true);
    if (!opened)
    {
        LogFmtA("CProject::ReopenAudioDevice() driver type %d did not open", type);
        if (m_hooks.showError)
            m_hooks.showError("Err_NoOpenPlaybackDevice", "Err_NoOpenPlaybackDeviceTitle");
    }
    m_mixer->OpenArmedTracks(&recording.format, static_cast<int>(recording.bufferCount), recording.bufferSize);
    return opened;
}

void CTransportNavigator::MoveCaretFromRuler(int x, double realTime, bool noPlayMove)
{
    const double time = realTime >= 0.0 ? Adjusted(realTime) : m_zoom.GetZoomValue() * x;
    const double real = realTime >= 0.0 ? realTime : m_editor.RealTime(time);
    PlaceCaretOnSelectedTrack(real);
    if (noPlayMove || !m_bPlayFollowsClick || m_transport.IsRecording())
        return;
    if (m_transport.IsPlaying())
    {
        m_transport.PlayFrom(time);
        return;
    }
    const bool snaps = m_rulerSnaps && m_rulerSnaps();
    const int level = m_snapLevel ? m_snapLevel() : 0;
    m_transport.SetPlayPosition(snaps ? m_markers.SnapTime(real, level) : real);
    m_transport.SetAutomationOnAllTracks(m_transport.GetPlayPosition());
}
