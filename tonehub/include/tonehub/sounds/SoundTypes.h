// Types, codes and callback shapes shared by the sound items, loaders and
// decoders.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

using tWAVEFORMATEX = WAVEFORMATEX;

// Progress of a long scan: called with a count of bytes and the caller's
// pointer. 0 cancels, -1 pauses (the scan asks again), anything else continues.
using TScanCallback = int (*)(DWORD count, void* user);

// Which playback an item belongs to.
enum TSoundSource : std::int32_t
{
    kSoundSourceArrangement = 0,
    kSoundSourceLiveClips = 1,
    kSoundSourcePreview = 2,
};

// States an item reports through NotifyAtom.
enum TSoundStateCode : std::int32_t
{
    kSoundStatePlaying = 0,
    kSoundStateEnded = 2,
    kSoundStateMuted = 3,
    kSoundStateUnmuted = 4,
    kSoundStateLocked = 6,
    kSoundStateUnlocked = 7,
};

// Result of MixData and WriteData.
enum TRenderResult : std::int32_t
{
    kRenderFailed = 0,
    kRenderDone = 1,
    kRenderSourceFinished = 2,
};

// First argument of CPCMSound::Record: 0 starts, any other value finishes.
enum TRecordType : std::int32_t
{
    kRecordStart = 0,
    kRecordFinish = 1,
};

// Blocks of one decoder conversion stream.
enum TConversionFlag : std::int32_t
{
    kConversionFirst = 1,
    kConversionNext = 2,
    kConversionLast = 4,
};

// Effects an older interface could set on a sound (SetEffect ignores them).
enum TEffectType : std::int32_t
{
    kEffectNone = 0,
};

// Thread last-error codes of the sound engine.
constexpr DWORD SND_ERR_NO_MEM = 0x20000001;
constexpr DWORD SND_ERR_FILE_NOT_OPEN = 0x200000BE;
constexpr DWORD SND_ERR_LOAD_FAILED = 0x20000100;
constexpr DWORD SND_RIFF_NOT_SUPPORTED_FORM = 0x20000104;
constexpr DWORD SND_RIFF_FMT_SHORT = 0x20000105;
constexpr DWORD SND_RIFF_NO_FMT_CHUNK = 0x20000106;
constexpr DWORD SND_RIFF_NO_DATA_CHUNK = 0x20000107;
constexpr DWORD SND_ERR_DATA_RANGE = 0x20000108;
constexpr DWORD SND_ERR_MP3_NO_PCM = 0x2000010A;
constexpr DWORD SND_ERR_NOT_MP3 = 0x2000010B;
constexpr DWORD SND_ERR_TAG_MISSING = 0x20000110;
constexpr DWORD SND_ERR_UNSUPPORTED_PCM = 0x20000201;
constexpr DWORD SND_ERR_EMPTY_DATA = 0x20000202;
constexpr DWORD SND_ERR_NOTHING_TO_PLAY = 0x20000203;
constexpr DWORD SND_ERR_DECODER_STREAM = 0x20000204;
constexpr DWORD SND_ERR_RECORD_CREATE = 82;

// Format tags the loaders and decoders tell apart.
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;
constexpr WORD WAVE_FORMAT_WMAUDIO2 = 0x0161;
constexpr WORD WAVE_FORMAT_WMAUDIO3 = 0x0162;
constexpr WORD WAVE_FORMAT_FLAC_TAG = 61868;
constexpr WORD WAVE_FORMAT_OGG_TAG = 354;
