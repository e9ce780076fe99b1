// The Windows Media writer and metadata editor as the WMA writer uses them,
// with the entry points of the wrapper library that makes them
// ("Orvendale_WMCreateWriter", "Orvendale_WMCreateEditor",
// "Orvendale_GenerateProfile", "Orvendale_ReleaseProfile",
// "Orvendale_GenerateCodecList"). Served by FFmpeg's WMA encoder and ASF
// container (see EncoderLibraries.h).
#pragma once

#include "tonehub/sounds/WMSyncReader.h"

constexpr HRESULT WM_E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT WM_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT WM_E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT WM_E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Last-error codes the profile builder may set.
constexpr DWORD WMA_ERR_PROFILE_FORMAT = 0x20000116;   // no codec format of that rate and channels
constexpr DWORD WMA_ERR_PROFILE_BITRATE = 0x20000117;  // no codec format of that bit rate
constexpr DWORD WMA_ERR_PROFILE_CODEC = 0x20000118;    // the codec is missing

// An encoding profile: one audio stream.
class IWMProfile
{
public:
    virtual ULONG Release() = 0;
    virtual DWORD BitsPerSecond() const = 0;
    virtual const WAVEFORMATEX& Format() const = 0;

protected:
    virtual ~IWMProfile() = default;
};

// A sample the writer hands out for filling (also INSSBuffer::SetLength).
class INSSBufferWritable : public INSSBuffer
{
public:
    virtual HRESULT SetLength(DWORD length) = 0;
};

class IWMWriter
{
public:
    virtual ULONG Release() = 0;
    virtual HRESULT SetProfile(IWMProfile* profile) = 0;
    // The PCM layout of input 0 (major type audio, subtype PCM, fixed-size samples).
    virtual HRESULT SetInputProps(DWORD input, const WAVEFORMATEX* format) = 0;
    virtual HRESULT BeginWriting() = 0;
    virtual HRESULT AllocateSample(DWORD bytes, INSSBufferWritable** sample) = 0;
    // time in 100-nanosecond units.
    virtual HRESULT WriteSample(DWORD input, QWORD time, DWORD flags, INSSBufferWritable* sample) = 0;
    virtual HRESULT EndWriting() = 0;
    virtual HRESULT Flush() = 0;

protected:
    virtual ~IWMWriter() = default;
};

// The header of a file open in the metadata editor.
class IWMHeaderInfoEdit : public IWMHeaderInfo
{
public:
    // length in bytes; strings are UTF-16 with their terminator.
    virtual HRESULT SetAttribute(WORD stream, const char16_t* name, WMT_ATTR_DATATYPE type, const BYTE* value,
                                 WORD length) = 0;
};

class IWMMetadataEditor
{
public:
    virtual ULONG Release() = 0;
    virtual HRESULT Open(const char16_t* path) = 0;
    // The header interface (one more reference).
    virtual HRESULT QueryHeaderInfo(IWMHeaderInfoEdit** out) = 0;
    // Writes the attributes set: the file is written anew beside the original
    // and replaces it with one rename.
    virtual HRESULT Flush() = 0;
    virtual HRESULT Close() = 0;

protected:
    virtual ~IWMMetadataEditor() = default;
};

// Profile request: bit rate in bits per second, format tag, sample rate, channels.
struct WMProfileRequest
{
    DWORD bitsPerSecond;
    DWORD formatTag;
    DWORD sampleRate;
    DWORD channels;
};
static_assert(sizeof(WMProfileRequest) == 16);

using WMCREATEWRITER = HRESULT (*)(void* reserved, IWMWriter** writer, const char16_t* path);
using WMCREATEEDITOR = HRESULT (*)(IWMMetadataEditor** editor);
using GENERATEPROFILE = HRESULT (*)(const WMProfileRequest* request, IWMProfile** profile);
using RELEASEPROFILE = void (*)(IWMProfile** profile);
// With list null: count ← the number of formats. Otherwise *list points to
// room for count 18-byte WAVEFORMATEX records, which it fills.
using GENERATECODECLIST = HRESULT (*)(WAVEFORMATEX** list, DWORD* count);
