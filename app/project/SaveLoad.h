// The persistence interface of everything that stores itself in a project
// file: the project, the tracks, the clips, the time grid. Each implementer
// writes and reads its own chunks through the project's RIFF writer/reader.
#pragma once

#include <string>

class CRIFF;

// Where a long save or load shows its progress and reads the user's cancel
// request (the status bar implements it; none means no progress, no cancel).
class ISaveLoadProgress
{
public:
    virtual ~ISaveLoadProgress() = default;
    virtual void SetProgress(double percent) = 0;
    virtual bool IsCancelRequested() = 0;
    // The line shown beside the progress (a render's current step).
    virtual void SetStatusText(const std::string& /*text*/) {}
};

class SaveLoad
{
public:
    virtual ~SaveLoad() = default;
    // The base bodies are the cancel tests: true when the user asked to
    // cancel. Implementers call them first and return false when they say so.
    virtual bool Save(CRIFF* riff);
    virtual bool Load(CRIFF* riff);
    virtual bool LegacyLoad(CRIFF* riff);
    virtual bool Reserved() { return false; }

    static void SetProgressSink(ISaveLoadProgress* sink);
    static ISaveLoadProgress* GetProgressSink();
};

// Makes the track objects for the track chunks of a project file. A kind
// this build cannot interpret yet gets no object: the loader then keeps the
// chunk's bytes and writes them back unchanged.
class IProjectTrackFactory
{
public:
    virtual ~IProjectTrackFactory() = default;
    // chunkID is the track chunk's identifier ('TrkA', 'TrkM', ...).
    virtual SaveLoad* CreateTrackForChunk(unsigned chunkID) = 0;
};
