// What the transport bar asks of the engine, the project and the loop and
// punch range controls. The engine adapter over CPCMMixer is in this folder
// (MixerTransportEngine); the project and the ruler's range controls
// implement the others.
#pragma once

#include <atomic>

class CUndoMgr;
class TempoMap;

namespace transport
{
// The engine's transport (CPCMMixer in the program).
class ITransportEngine
{
public:
    virtual ~ITransportEngine() = default;
    virtual bool IsPlaying() = 0;
    virtual bool IsRecording() = 0;
    virtual bool IsPrimed() = 0;
    // The current playback plays the project's sound group.
    virtual bool IsPlayingGroup() = 0;
    virtual bool HasPlaybackDevice() = 0;
    // Plays the project's root sound group from a tempo-adjusted time.
    virtual bool PlayProject(double timeAdj, bool liveClipsActive) = 0;
    virtual void Stop() = 0;
    virtual bool SetLoopPlaybackMode(double startAdj, double endAdj) = 0;
    virtual void EndLoopPlaybackMode() = 0;
    virtual void SetOutputVolume(double volume) = 0;
    // False when there is no output track.
    virtual bool GetOutputVolume(double& volume) = 0;
    virtual void SetAutomationOnAllTracks(double timeAdj) = 0;
    // Closes and reopens the devices after the driver asked for a reset.
    virtual void ReopenDevices() = 0;
    virtual TempoMap& GetTempoMap() = 0;
};

// The project side of the bar (CProject and its views).
class ITransportProject
{
public:
    virtual ~ITransportProject() = default;
    // Tempo-adjusted milliseconds.
    virtual double GetProjectLength() = 0;
    // The arrangement's time selection in real milliseconds.
    virtual bool GetTimeSelection(double& startReal, double& endReal) = 0;
    virtual bool RulerShowsRealTime() = 0;
    // The edit caret and the main playback indicator, tempo-adjusted.
    virtual double GetCaretTime() = 0;
    virtual double GetIndicatorTime() = 0;
    virtual void SetIndicatorTime(double timeAdj, bool notify) = 0;
    virtual void ScrollPositionIntoView(double timeAdj, int margin) = 0;
    // Sends a project message to the project's observers at once (message thread).
    virtual void SendProjectMessage(int message, void* data) = 0;
    virtual CUndoMgr& GetUndoManager() = 0;
    // The master track's own volume fader follows the bar's.
    virtual void SetMasterTrackFader(double volume) = 0;
    // A cell of the performance panel plays or has a recording queued.
    virtual bool LiveClipsActive() = 0;
    virtual bool AutoRewind() = 0;
};

// The sound-editing tab's side of the transport: its pitch-editor host and
// the clip it previews. The sound tab implements it.
class ISoundTabTransport
{
public:
    // Message thread: the pitch editor redraws its view.
    virtual void RefreshPitchEditorView() = 0;
    // Any thread: the pitch editor's position in milliseconds.
    virtual void SetPitchEditorPosition(double ms) = 0;
    virtual double GetPitchEditorPosition() = 0;
    // Engine thread, while the transport does not play: reads at most
    // `frames` (never more than 1024) interleaved stereo frames of the
    // previewed clip into `stereo`; the frames read, 0 when the tab's clip,
    // page or pitch-editor reader cannot preview now. No allocation, no lock
    // held for long.
    virtual int ReadPreview(float* stereo, int frames) = 0;

protected:
    ~ISoundTabTransport() = default;
};

// A ruler control that shows a section (its handles take no press while locked).
class ISectionLockable
{
public:
    virtual void SetLocked(bool locked) = 0;

protected:
    ~ISectionLockable() = default;
};

// A loop or punch range of the ruler: real times, shown, set once, locked.
// Written from any thread (a device may relocate a range), so every field is
// atomic; the ruler's range control draws it.
class SectionRange
{
public:
    double GetStart() const { return m_start.load(); }
    double GetEnd() const { return m_end.load(); }
    void SetRange(double startReal, double endReal)
    {
        m_start.store(startReal);
        m_end.store(endReal);
        m_set.store(true);
    }
    bool IsShown() const { return m_shown.load(); }
    void Show(bool shown) { m_shown.store(shown); }
    bool IsSet() const { return m_set.load(); }
    void ClearSet()
    {
        m_set.store(false);
        m_start.store(0.0);
        m_end.store(0.0);
    }
    bool IsLocked() const { return m_locked.load(); }
    void SetLocked(bool locked) { m_locked.store(locked); }

private:
    std::atomic<double> m_start{0.0};
    std::atomic<double> m_end{0.0};
    std::atomic<bool> m_shown{false};
    std::atomic<bool> m_set{false};
    std::atomic<bool> m_locked{false};
};
} // namespace transport
