#include "text/ClipWaveSaver.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

WORD WaveTagForFormat(const WAVEFORMATEX& format, const GUID* subFormat)
{
    WORD tag = format.wFormatTag;
    if (tag == WAVE_FORMAT_EXTENSIBLE_TAG && subFormat != nullptr)
        tag = static_cast<WORD>(subFormat->Data1 & 0xFFFF);
    return (tag == WAVE_FORMAT_PCM_TAG || tag == WAVE_FORMAT_IEEE_FLOAT_TAG) ? tag : WAVE_FORMAT_PCM_TAG;
}

namespace
{
struct RenderingScope
{
    explicit RenderingScope(RenderProgress* p) : progress(p)
    {
        if (progress != nullptr)
            progress->BeginRendering();
    }
    ~RenderingScope()
    {
        if (progress != nullptr)
            progress->EndRendering();
    }
    RenderProgress* progress;
};

bool WriteWave(ClipSoundSource& clip, const WAVEFORMATEX& format, std::int64_t total, const char* path,
               RenderProgress* progress)
{
    auto* file = new CFileObj();
    if (!file->Create(path))
    {
        DeleteRefObject(&file);
        return false;
    }
    bool ok = false;
    {
        CRIFF riff;
        if (riff.Create(file, MakeChunkID('W', 'A', 'V', 'E')) &&
            riff.WriteSubChunk(MakeChunkID('f', 'm', 't', ' '), &format, sizeof(WAVEFORMATEX)) &&
            riff.StartWriteStream(FOURCC_DATA))
        {
            const int blockBytes = static_cast<int>(format.nBlockAlign) * 4096;
            std::vector<char> buffer(static_cast<size_t>(blockBytes));
            std::int64_t written = 0;
            int lastPercent = -1;
            ok = true;
            while (written < total)
            {
                if (progress != nullptr && progress->CancelRequested())
                {
                    ok = false;
                    break;
                }
                const int want = static_cast<int>(std::min<std::int64_t>(blockBytes, total - written));
                const int got = clip.ReadRawSamples(buffer.data(), want);
                if (got <= 0)
                    break;
                if (riff.WriteStreamData(buffer.data(), got) != got)
                {
                    ok = false;
                    break;
                }
                written += got;
                const int percent = static_cast<int>(written * 100 / total);
                if (progress != nullptr && percent != lastPercent)
                {
                    progress->ShowPercent(percent);
                    lastPercent = percent;
                }
            }
            if (!riff.EndWriteStream())
                ok = false;
        }
        riff.Close();
    }
    file->Close();
    DeleteRefObject(&file);
    return ok;
}
}

bool SaveClipSoundAsWave(ClipSoundSource& clip, const char* path, RenderProgress* progress)
{
    if (path == nullptr || *path == '\0')
        return false;
    RenderingScope rendering(progress);
    if (!clip.LoadSound())
    {
        LogFmtA("SaveClipSoundAsWave: the sound of the clip could not be loaded for '%s'", path);
        return false;
    }
    GUID subFormat{};
    WAVEFORMATEX format = clip.GetFormat(&subFormat);
    format.wFormatTag = WaveTagForFormat(format, &subFormat);
    format.cbSize = 0;
    if (format.nBlockAlign == 0 || format.nSamplesPerSec == 0)
        return false;
    const double length = clip.GetClipLengthMs();
    std::int64_t total = static_cast<std::int64_t>(static_cast<double>(format.nSamplesPerSec) * format.nBlockAlign *
                                                   (length > 0 ? length : 0) / 1000.0);
    total -= total % format.nBlockAlign;

    const std::string temporary = std::string(path) + ".part";
    const bool ok = WriteWave(clip, format, total, temporary.c_str(), progress);
    if (!ok || std::rename(temporary.c_str(), path) != 0)
    {
        std::remove(temporary.c_str());
        if (ok)
            LogFmtA("SaveClipSoundAsWave: could not move the written file to '%s'", path);
        return false;
    }
    return true;
}
