// A recording engine and project for the transport tests: they keep what the
// bar tells them and answer with the state a test sets.
#pragma once

#include "CMixMasterBar.h"
#include "TransportServices.h"

#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <utility>
#include <vector>

namespace transporttest
{
struct FakeEngine : transport::ITransportEngine
{
    bool playing = false, recording = false, primed = false, group = true, device = true;
    double outputVolume = 1.0;
    bool hasOutput = true;
    bool loopMode = false;
    double loopStart = 0, loopEnd = 0;
    std::vector<double> plays;
    int stops = 0, reopens = 0;
    TempoMap tempo;

    bool IsPlaying() override { return playing; }
    bool IsRecording() override { return recording; }
    bool IsPrimed() override { return primed; }
    bool IsPlayingGroup() override { return group; }
    bool HasPlaybackDevice() override { return device; }
    bool PlayProject(double t, bool) override
    {
        plays.push_back(t);
        playing = true;
        return true;
    }
    void Stop() override
    {
        ++stops;
        playing = false;
    }
    bool SetLoopPlaybackMode(double s, double e) override
    {
        loopMode = true;
        loopStart = s;
        loopEnd = e;
        return true;
    }
    void EndLoopPlaybackMode() override { loopMode = false; }
    void SetOutputVolume(double v) override { outputVolume = v; }
    bool GetOutputVolume(double& v) override
    {
        v = outputVolume;
        return hasOutput;
    }
    void SetAutomationOnAllTracks(double) override {}
    void ReopenDevices() override { ++reopens; }
    TempoMap& GetTempoMap() override { return tempo; }
};

struct FakeProject : transport::ITransportProject
{
    double length = 0.0, caret = 0.0, indicator = 0.0;
    bool selection = false;
    double selStart = 0, selEnd = 0;
    bool realRuler = true, live = false, autoRewind = false;
    double masterFader = -1;
    std::vector<std::pair<int, void*>> messages;
    CUndoMgr undo;

    double GetProjectLength() override { return length; }
    bool GetTimeSelection(double& s, double& e) override
    {
        s = selStart;
        e = selEnd;
        return selection;
    }
    bool RulerShowsRealTime() override { return realRuler; }
    double GetCaretTime() override { return caret; }
    double GetIndicatorTime() override { return indicator; }
    void SetIndicatorTime(double t, bool) override { indicator = t; }
    void ScrollPositionIntoView(double, int) override {}
    std::vector<transport::PluginEventRecord> pluginEvents;
    void SendProjectMessage(int m, void* d) override
    {
        messages.emplace_back(m, d);
        if (m == transport::kMsgPluginEvent)
            pluginEvents.push_back(*static_cast<transport::PluginEventRecord*>(d));
    }
    CUndoMgr& GetUndoManager() override { return undo; }
    void SetMasterTrackFader(double v) override { masterFader = v; }
    bool LiveClipsActive() override { return live; }
    bool AutoRewind() override { return autoRewind; }

    int Count(int message) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == message;
        return n;
    }
};
} // namespace transporttest
