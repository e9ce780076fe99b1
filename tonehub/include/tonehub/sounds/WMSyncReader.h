// The synchronous Windows Media reader the WMA decoder object works through:
// opens a file, tells the PCM format it delivers, hands out decoded samples in
// order from a start time, and answers the file's attributes by index. Backed
// by FFmpeg's ASF demuxer and WMA decoders; output is 16-bit PCM, at most two
// channels, at the file's rate.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

using QWORD = std::uint64_t;

// The reader has no further samples.
constexpr HRESULT NS_E_NO_MORE_SAMPLES = static_cast<HRESULT>(0xC00D0BCFu);
// An attribute name or value does not fit the caller's buffer.
constexpr HRESULT ASF_E_BUFFERTOOSMALL = static_cast<HRESULT>(0xC00D07F0u);
// The file is not a Windows Media Audio file the reader can decode.
constexpr HRESULT NS_E_INVALID_INPUT_FORMAT = static_cast<HRESULT>(0xC00D0BB8u);

enum WMT_ATTR_DATATYPE : std::int32_t
{
    WMT_TYPE_DWORD = 0,
    WMT_TYPE_STRING = 1,
    WMT_TYPE_BINARY = 2,
    WMT_TYPE_BOOL = 3,
    WMT_TYPE_QWORD = 4,
    WMT_TYPE_WORD = 5,
};

// A delivered sample: its bytes stay valid until Release.
class INSSBuffer
{
public:
    virtual ULONG Release() = 0;
    virtual HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) = 0;

protected:
    virtual ~INSSBuffer() = default;
};

// What an output delivers.
struct WMOutputMediaType
{
    bool audio = false;          // the major type is audio
    bool waveFormatEx = false;   // the format block is a WAVEFORMATEX
    WAVEFORMATEX format = {};
};

class IWMHeaderInfo
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetAttributeCount(WORD stream, WORD* count) = 0;
    // nameLength is in characters (terminator included), length in bytes;
    // strings are UTF-16 with their terminator. Buffers too small give
    // ASF_E_BUFFERTOOSMALL with the needed sizes.
    virtual HRESULT GetAttributeByIndex(WORD index, WORD* stream, char16_t* name, WORD* nameLength,
                                        WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length) = 0;

protected:
    virtual ~IWMHeaderInfo() = default;
};

class IWMSyncReader
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The header interface of the same reader (one more reference).
    virtual HRESULT QueryHeaderInfo(IWMHeaderInfo** out) = 0;
    virtual HRESULT Open(const char16_t* path) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT GetOutputCount(DWORD* count) = 0;
    virtual HRESULT GetOutputMediaType(DWORD output, WMOutputMediaType* type) = 0;
    virtual HRESULT GetMaxOutputSampleSize(DWORD output, DWORD* bytes) = 0;
    // time and duration in 100-nanosecond units.
    virtual HRESULT GetNextSample(WORD stream, INSSBuffer** sample, QWORD* time, QWORD* duration) = 0;
    // The next sample starts exactly at start (100-nanosecond units); a
    // duration of 0 runs to the end.
    virtual HRESULT SetRange(QWORD start, std::int64_t duration) = 0;

protected:
    virtual ~IWMSyncReader() = default;
};

// rights: 0 when the file is opened for its header, 1 for playback.
HRESULT WMCreateSyncReader(void* certificate, DWORD rights, IWMSyncReader** out);
