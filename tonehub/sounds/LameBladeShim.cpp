#include "LameBladeShim.h"

#include "EntryPointTable.h"

#include "fileutil/Log.h"
#include "tonehub/sounds/BladeEncInterface.h"

#include <lame/lame.h>

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

// lame.h gives the types; every function is looked up in the loaded library.
namespace
{
struct LameApi
{
    void* handle = nullptr;
    decltype(&lame_init) init = nullptr;
    decltype(&lame_close) close = nullptr;
    decltype(&lame_init_params) initParams = nullptr;
    decltype(&lame_set_in_samplerate) setInRate = nullptr;
    decltype(&lame_set_out_samplerate) setOutRate = nullptr;
    decltype(&lame_set_num_channels) setChannels = nullptr;
    decltype(&lame_set_mode) setMode = nullptr;
    decltype(&lame_set_brate) setBitRate = nullptr;
    decltype(&lame_set_VBR) setVbr = nullptr;
    decltype(&lame_set_VBR_q) setVbrQ = nullptr;
    decltype(&lame_set_VBR_mean_bitrate_kbps) setVbrMean = nullptr;
    decltype(&lame_set_VBR_min_bitrate_kbps) setVbrMin = nullptr;
    decltype(&lame_set_VBR_max_bitrate_kbps) setVbrMax = nullptr;
    decltype(&lame_set_bWriteVbrTag) setVbrTag = nullptr;
    decltype(&lame_set_emphasis) setEmphasis = nullptr;
    decltype(&lame_set_extension) setExtension = nullptr;
    decltype(&lame_set_error_protection) setCrc = nullptr;
    decltype(&lame_set_copyright) setCopyright = nullptr;
    decltype(&lame_set_original) setOriginal = nullptr;
    decltype(&lame_set_disable_reservoir) setNoRes = nullptr;
    decltype(&lame_get_framesize) frameSize = nullptr;
    decltype(&lame_encode_buffer) encode = nullptr;
    decltype(&lame_encode_buffer_interleaved) encodeInterleaved = nullptr;
    decltype(&lame_encode_flush) flush = nullptr;
    decltype(&lame_mp3_tags_fid) tagsFid = nullptr;
    decltype(&get_lame_version_numerical) version = nullptr;
};

struct Stream
{
    lame_t gf = nullptr;
    int channels = 2;
    DWORD chunkSamples = 0;
    DWORD outputSize = 0;
    bool vbrTag = false;
};

std::mutex gLock;
LameApi gApi;
int gReferences = 0;
std::map<HBE_STREAM, Stream> gStreams;
// A closed stream that still owes its VBR header, per thread: the writer
// closes the stream and asks for the header on the same thread.
std::map<std::thread::id, lame_t> gPendingVbr;
HBE_STREAM gNextStream = 1;

template <class F>
bool bind(F& f, const char* name)
{
    f = reinterpret_cast<F>(dlsym(gApi.handle, name));
    return f != nullptr;
}

bool bindAll()
{
    return bind(gApi.init, "lame_init") && bind(gApi.close, "lame_close") &&
           bind(gApi.initParams, "lame_init_params") && bind(gApi.setInRate, "lame_set_in_samplerate") &&
           bind(gApi.setOutRate, "lame_set_out_samplerate") && bind(gApi.setChannels, "lame_set_num_channels") &&
           bind(gApi.setMode, "lame_set_mode") && bind(gApi.setBitRate, "lame_set_brate") &&
           bind(gApi.setVbr, "lame_set_VBR") && bind(gApi.setVbrQ, "lame_set_VBR_q") &&
           bind(gApi.setVbrMean, "lame_set_VBR_mean_bitrate_kbps") &&
           bind(gApi.setVbrMin, "lame_set_VBR_min_bitrate_kbps") &&
           bind(gApi.setVbrMax, "lame_set_VBR_max_bitrate_kbps") && bind(gApi.setVbrTag, "lame_set_bWriteVbrTag") &&
           bind(gApi.setEmphasis, "lame_set_emphasis") && bind(gApi.setExtension, "lame_set_extension") &&
           bind(gApi.setCrc, "lame_set_error_protection") && bind(gApi.setCopyright, "lame_set_copyright") &&
           bind(gApi.setOriginal, "lame_set_original") && bind(gApi.setNoRes, "lame_set_disable_reservoir") &&
           bind(gApi.frameSize, "lame_get_framesize") && bind(gApi.encode, "lame_encode_buffer") &&
           bind(gApi.encodeInterleaved, "lame_encode_buffer_interleaved") &&
           bind(gApi.flush, "lame_encode_flush") && bind(gApi.tagsFid, "lame_mp3_tags_fid") &&
           bind(gApi.version, "get_lame_version_numerical");
}

// Unloads when nobody holds the library and no stream needs it (lock held).
void unloadIfUnused()
{
    if (gReferences > 0 || !gStreams.empty() || !gPendingVbr.empty() || gApi.handle == nullptr)
        return;
    dlclose(gApi.handle);
    gApi = LameApi{};
}

MPEG_mode lameMode(DWORD mode)
{
    switch (mode)
    {
    case 1: return JOINT_STEREO;
    case 3: return MONO;
    // Dual channel is encoded as plain stereo: the library has no dual-channel coding.
    default: return STEREO;
    }
}

// Applies a configuration block; false for an unknown kind.
bool configure(lame_t gf, const BYTE* c, Stream& s)
{
    const DWORD kind = beconfig::Get32(c, beconfig::kKind);
    if (kind == beconfig::kKindMp3)
    {
        const DWORD rate = beconfig::Get32(c, beconfig::kMp3SampleRate);
        const MPEG_mode mode = lameMode(c[beconfig::kMp3Mode]);
        s.channels = mode == MONO ? 1 : 2;
        gApi.setInRate(gf, static_cast<int>(rate));
        gApi.setOutRate(gf, static_cast<int>(rate));
        gApi.setChannels(gf, s.channels);
        gApi.setMode(gf, mode);
        gApi.setBitRate(gf, beconfig::Get16(c, beconfig::kMp3BitRate));
        gApi.setVbr(gf, vbr_off);
        gApi.setExtension(gf, beconfig::Get32(c, beconfig::kMp3Private) != 0);
        gApi.setCrc(gf, beconfig::Get32(c, beconfig::kMp3Crc) != 0);
        gApi.setCopyright(gf, beconfig::Get32(c, beconfig::kMp3Copyright) != 0);
        gApi.setOriginal(gf, beconfig::Get32(c, beconfig::kMp3Original) != 0);
        gApi.setVbrTag(gf, 0);
        s.vbrTag = false;
        return true;
    }
    if (kind != beconfig::kKindLame)
        return false;
    const DWORD rate = beconfig::Get32(c, beconfig::kSampleRate);
    const DWORD resample = beconfig::Get32(c, beconfig::kReSampleRate);
    const MPEG_mode mode = lameMode(beconfig::Get32(c, beconfig::kMode));
    s.channels = mode == MONO ? 1 : 2;
    gApi.setInRate(gf, static_cast<int>(rate));
    // Without a resample rate the output keeps the input's rate.
    gApi.setOutRate(gf, static_cast<int>(resample != 0 ? resample : rate));
    gApi.setChannels(gf, s.channels);
    gApi.setMode(gf, mode);
    gApi.setEmphasis(gf, static_cast<int>(beconfig::Get32(c, beconfig::kEmphasis)));
    gApi.setExtension(gf, beconfig::Get32(c, beconfig::kPrivate) != 0);
    gApi.setCrc(gf, beconfig::Get32(c, beconfig::kCrc) != 0);
    gApi.setCopyright(gf, beconfig::Get32(c, beconfig::kCopyright) != 0);
    gApi.setOriginal(gf, beconfig::Get32(c, beconfig::kOriginal) != 0);
    gApi.setNoRes(gf, beconfig::Get32(c, beconfig::kNoRes) != 0);
    const bool vbr = beconfig::Get32(c, beconfig::kEnableVbr) != 0;
    const auto method = static_cast<std::int32_t>(beconfig::Get32(c, beconfig::kVbrMethod));
    const int bitRate = static_cast<int>(beconfig::Get32(c, beconfig::kBitRate));
    if (!vbr || method == beconfig::kVbrMethodNone)
    {
        gApi.setVbr(gf, vbr_off);
        gApi.setBitRate(gf, bitRate);
        s.vbrTag = false;
    }
    else
    {
        const int maxRate = static_cast<int>(beconfig::Get32(c, beconfig::kMaxBitRate));
        if (method == beconfig::kVbrMethodAbr)
        {
            gApi.setVbr(gf, vbr_abr);
            gApi.setVbrMean(gf, static_cast<int>(beconfig::Get32(c, beconfig::kVbrAbrBps) / 1000));
        }
        else
        {
            gApi.setVbr(gf, vbr_mtrh);
            gApi.setVbrQ(gf, static_cast<int>(beconfig::Get32(c, beconfig::kVbrQuality)));
        }
        gApi.setVbrMin(gf, bitRate);
        gApi.setVbrMax(gf, maxRate);
        s.vbrTag = beconfig::Get32(c, beconfig::kWriteVbrHeader) != 0;
    }
    gApi.setVbrTag(gf, s.vbrTag ? 1 : 0);
    return true;
}

BE_ERR beInitStream(void* config, DWORD* samples, DWORD* outputBufferSize, HBE_STREAM* stream)
{
    if (config == nullptr || samples == nullptr || outputBufferSize == nullptr || stream == nullptr)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    std::lock_guard<std::mutex> guard(gLock);
    if (gApi.handle == nullptr)
        return BE_ERR_INVALID_HANDLE;
    lame_t gf = gApi.init();
    if (gf == nullptr)
        return BE_ERR_NO_MORE_HANDLES;
    Stream s;
    s.gf = gf;
    if (!configure(gf, static_cast<const BYTE*>(config), s))
    {
        gApi.close(gf);
        return BE_ERR_INVALID_FORMAT;
    }
    if (gApi.initParams(gf) < 0)
    {
        gApi.close(gf);
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    const int frame = gApi.frameSize(gf);
    s.chunkSamples = static_cast<DWORD>(frame * s.channels);
    // The worst case the library documents for one chunk: 1.25 × samples + 7200.
    s.outputSize = static_cast<DWORD>(frame + frame / 4 + 7200);
    const HBE_STREAM id = gNextStream++;
    if (gNextStream == 0)
        gNextStream = 1;
    gStreams[id] = s;
    *samples = s.chunkSamples;
    *outputBufferSize = s.outputSize;
    *stream = id;
    return BE_ERR_SUCCESSFUL;
}

Stream* findStream(HBE_STREAM id)
{
    auto it = gStreams.find(id);
    return it == gStreams.end() ? nullptr : &it->second;
}

// A copy of the stream's state, taken under the lock; false for an unknown handle.
bool copyStream(HBE_STREAM id, Stream& out)
{
    std::lock_guard<std::mutex> guard(gLock);
    Stream* found = findStream(id);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

BE_ERR beEncodeChunk(HBE_STREAM stream, DWORD samples, short* pcm, BYTE* output, DWORD* outputBytes)
{
    if (outputBytes != nullptr)
        *outputBytes = 0;
    Stream s;
    if (!copyStream(stream, s))
        return BE_ERR_INVALID_HANDLE;
    if (output == nullptr || outputBytes == nullptr || (pcm == nullptr && samples != 0))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // The output buffer holds one chunk's worth: more samples would overrun it.
    if (samples > s.chunkSamples)
        return BE_ERR_BUFFER_TOO_SMALL;
    if (samples == 0)
        return BE_ERR_SUCCESSFUL;
    int produced = 0;
    if (s.channels == 2)
        produced = gApi.encodeInterleaved(s.gf, pcm, static_cast<int>(samples / 2), output,
                                          static_cast<int>(s.outputSize));
    else
        produced = gApi.encode(s.gf, pcm, pcm, static_cast<int>(samples), output, static_cast<int>(s.outputSize));
    if (produced < 0)
        return BE_ERR_BUFFER_TOO_SMALL;
    *outputBytes = static_cast<DWORD>(produced);
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beDeinitStream(HBE_STREAM stream, BYTE* output, DWORD* outputBytes)
{
    if (outputBytes != nullptr)
        *outputBytes = 0;
    Stream s;
    if (!copyStream(stream, s))
        return BE_ERR_INVALID_HANDLE;
    if (output == nullptr || outputBytes == nullptr)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int produced = gApi.flush(s.gf, output, static_cast<int>(s.outputSize));
    if (produced < 0)
        return BE_ERR_BUFFER_TOO_SMALL;
    *outputBytes = static_cast<DWORD>(produced);
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beCloseStream(HBE_STREAM stream)
{
    std::lock_guard<std::mutex> guard(gLock);
    auto it = gStreams.find(stream);
    if (it == gStreams.end())
        return BE_ERR_INVALID_HANDLE;
    const Stream s = it->second;
    gStreams.erase(it);
    lame_t& pending = gPendingVbr[std::this_thread::get_id()];
    if (pending != nullptr)
        gApi.close(pending);
    pending = nullptr;
    if (s.vbrTag)
        pending = s.gf;
    else
    {
        gApi.close(s.gf);
        gPendingVbr.erase(std::this_thread::get_id());
    }
    unloadIfUnused();
    return BE_ERR_SUCCESSFUL;
}

void beVersion(BE_VERSION* version)
{
    if (version == nullptr)
        return;
    std::memset(version, 0, sizeof(*version));
    lame_version_t v{};
    {
        std::lock_guard<std::mutex> guard(gLock);
        if (gApi.version != nullptr)
            gApi.version(&v);
    }
    version->byDLLMajorVersion = 1;
    version->byDLLMinorVersion = 32;
    version->byMajorVersion = static_cast<BYTE>(v.major);
    version->byMinorVersion = static_cast<BYTE>(v.minor);
    version->byAlphaLevel = static_cast<BYTE>(v.alpha);
    version->byBetaLevel = static_cast<BYTE>(v.beta);
}

// Fills in the VBR header of the stream this thread closed last.
BE_ERR beWriteVBRHeader(const char* path)
{
    std::lock_guard<std::mutex> guard(gLock);
    auto it = gPendingVbr.find(std::this_thread::get_id());
    if (it == gPendingVbr.end() || it->second == nullptr)
        return BE_ERR_SUCCESSFUL;
    lame_t gf = it->second;
    gPendingVbr.erase(it);
    BE_ERR result = BE_ERR_SUCCESSFUL;
    FILE* file = path != nullptr ? std::fopen(path, "rb+") : nullptr;
    if (file != nullptr)
    {
        gApi.tagsFid(gf, file);
        if (std::fclose(file) != 0)
            result = BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    else
        result = BE_ERR_INVALID_FORMAT_PARAMETERS;
    gApi.close(gf);
    unloadIfUnused();
    return result;
}
} // namespace

namespace lameshim
{
bool Load()
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gApi.handle == nullptr)
    {
        // The system soname only: no path, so no folder of the user's is searched.
        gApi.handle = dlopen("libmp3lame.so.0", RTLD_NOW | RTLD_LOCAL);
        if (gApi.handle == nullptr)
            return false;
        if (!bindAll())
        {
            Log("MP3 encoder: libmp3lame lacks a function the encoder needs.");
            dlclose(gApi.handle);
            gApi = LameApi{};
            return false;
        }
    }
    ++gReferences;
    return true;
}

void Unload()
{
    std::lock_guard<std::mutex> guard(gLock);
    if (gReferences > 0)
        --gReferences;
    unloadIfUnused();
}

void* EntryPoint(const char* name)
{
    const entrypoints::NamedEntryPoint table[] = {
        {"beInitStream", reinterpret_cast<void*>(&beInitStream)},
        {"beEncodeChunk", reinterpret_cast<void*>(&beEncodeChunk)},
        {"beDeinitStream", reinterpret_cast<void*>(&beDeinitStream)},
        {"beCloseStream", reinterpret_cast<void*>(&beCloseStream)},
        {"beVersion", reinterpret_cast<void*>(&beVersion)},
        {"beWriteVBRHeader", reinterpret_cast<void*>(&beWriteVBRHeader)},
    };
    return entrypoints::Find(table, name);
}
} // namespace lameshim
