// What the sounds use of a beat map: the detected beats, tempo and key of a
// sound, built while a sound file is scanned and kept in a ".mbt" file in the
// engine's temporary folder. The analysis belongs to the tempo subsystem; it
// is made through the factory below, which that subsystem installs.
#pragma once

#include "platform/wintypes.h"

class CFileObj;
class CRefObj;

class IBeatMap
{
public:
    virtual ~IBeatMap() = default;

    // A new map with the same content; null when it cannot be made.
    virtual IBeatMap* Copy() = 0;
    // Creates the beat file for the stream's file and prepares the analysis
    // for the format's rate; false when generation cannot begin.
    virtual bool StartBeatMapGeneration(CRefObj* stream, WAVEFORMATEX format) = 0;
    // Decoded PCM frames in the format given at the start.
    virtual void AddBeatMapAudio(const void* pcm, int frames) = 0;
    // Finishes the analysis and writes the beat file.
    virtual bool EndBeatMapGeneration() = 0;
    virtual bool LoadBeatMap(const char* path) = 0;
    // The beat file path of the file (its path with ".mbt", in the temporary folder).
    virtual bool GenerateBeatFileName(CFileObj* file, char* out) = 0;
    // Adopts or moves the beat file to the new path.
    virtual bool MoveBeatFile(const char* newPath) = 0;

    virtual double GetTempo() = 0;
    virtual char GetKey() = 0;
    virtual float GetPercentKeyAccuracy() = 0;
    virtual bool IsMajor() = 0;
};

using BeatMapFactory = IBeatMap* (*)();

// Installs the maker (null removes it).
void SetBeatMapFactory(BeatMapFactory factory);
// True when a beat-map analysis is installed.
bool BeatMapAvailable();
// A new, empty beat map; null when none is installed or it fails.
IBeatMap* NewBeatMap();
