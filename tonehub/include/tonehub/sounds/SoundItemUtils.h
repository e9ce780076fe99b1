// Small free functions of the sound engine for sound items: unique names, the
// time stamp of new groups, the file name of a path, and whether a file's
// format can be opened as a sound.
#pragma once

#include "fileutil/CRIFF.h"
#include "platform/wintypes.h"

#include <cstdint>

// Filled by FileFormatSupported for WAV files (little-endian, 52 bytes).
struct _formatSupportedInfo
{
    std::int32_t compressed;       // a tag other than PCM or float while the engine runs
    std::int32_t driverInstalled;  // for a tag outside the built-in list
    std::int32_t decodable;        // built-in list, or a PCM format is offered for it
    std::int32_t verdict;          // the WAV test's verdict
    std::int32_t unused;
    WAVEFORMATEX format;           // the "fmt " chunk's first 16 bytes and extra size
    BYTE unused2[2];
    _chunkInfo riffHeader;         // id, size, form type of the RIFF chunk
};
static_assert(sizeof(_formatSupportedInfo) == 52);
static_assert(offsetof(_formatSupportedInfo, format) == 20 && offsetof(_formatSupportedInfo, riffHeader) == 40);

// Writes the prefix followed by the counter ("Clip1", "Clip2", ...) into out,
// at most length - 1 characters (a length of 0 or less: 1024), and counts on.
void GenerateUniqueName(char* out, LONG length);
// Keeps at most 2047 characters of the prefix.
void SetNewNamePrefix(const char* prefix);
// The local time as "MM/DD/YY  hh:mm:ss"; out holds at least 19 bytes.
void GetCurrentTimeString(char* out);
// The text after the last separator ('\' or '/') at a position of 1 or more;
// out is left alone without one, and for paths of fewer than two characters.
void GetFileName(const char* path, char* out);
// 1 for the extensions of compressed files and AIFF, and for a WAV file that
// opens (its RIFF test's verdict goes to info); 0 otherwise.
int FileFormatSupported(const char* path, _formatSupportedInfo* info);
