// Shared pieces of the library readers (MP3, FLAC, Ogg Vorbis, WMA): the peak
// object and beat map of a first scan, file reopening after sleep, and the
// engine's localised texts.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <cstdio>

class CRefObj;
class IBeatMap;
class NewPeaks;

namespace readers
{
// The peak object and beat map a scan writes to, made for the destination
// format. Either may be off when its maker failed or was not asked for.
class ScanTargets
{
public:
    ScanTargets(CRefObj* stream, const WAVEFORMATEX& dest, int makePeaks, int makeBeatMap, NewPeaks*& peaks,
                IBeatMap*& beatMap);
    void Write(const void* pcm, std::uint32_t bytes);
    void Finish();
    // A cancelled scan: the peak object is deleted.
    void Cancel();

private:
    NewPeaks*& mPeaks;
    IBeatMap*& mBeatMap;
    WORD mBlock = 0;
    bool mPeaksOn = false;
    bool mBeatOn = false;
};

// The file path of a file stream, "" for other streams.
const char* StreamPath(CRefObj* stream);
// Opens path for reading; when the plain path cannot be opened, the path
// taken as text of the current code page and converted to UTF-8. wideUsed
// tells which form opened it.
std::FILE* OpenForReading(const char* path, bool* wideUsed);
// Idle readers hold no handle: asleep, the file is closed and its position
// kept; on waking it is reopened there. False when waking left no open file.
bool SleepFile(std::FILE*& file, std::int64_t& sleepPosition, std::uint8_t& asleepFlag, const char* path,
               bool asleep);
// The localised text of an engine key (the key itself when no file has it).
void EngineText(const char* key, char* out, int size);
// Case-blind string compare of at most n characters.
bool SameTextNoCase(const char* a, const char* b);
}
