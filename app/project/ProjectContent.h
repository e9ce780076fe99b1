// What the project's file and view commands ask of the tracks, clips, time
// grid and transport. Those subsystems implement it; until one is set the
// project holds no tracks, clips or markers and nothing records.
#pragma once

#include <string>
#include <vector>

class IProjectContent
{
public:
    virtual ~IProjectContent() = default;
    // Tracks of a kind (0 audio, 1 MIDI, ...; 11 any kind).
    virtual int NumTracksOfKind(int kind) const = 0;
    // Some clip plays a file of the sound library.
    virtual bool UsesLibraryMedia() const = 0;
    // The names of the project's markers in time order (empty for an unnamed one).
    virtual std::vector<std::string> MarkerNames() const = 0;
    virtual bool IsRecording() const = 0;
    // Ends a running recording (before another project opens).
    virtual void EndRecordingIfActive() = 0;
    // Writes the MIDI tracks as a standard MIDI file; false with error on failure.
    virtual bool SaveMIDIFile(const std::string& path, std::string& error) = 0;
};
