#include "ReaderScan.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRefObj.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/SoundMixerLinks.h"
#include "utilities/LanguageStrings.h"

#include <iconv.h>

#include <cctype>
#include <cstring>
#include <new>
#include <string>


namespace readers
{
ScanTargets::ScanTargets(CRefObj* stream, const WAVEFORMATEX& dest, int makePeaks, int makeBeatMap,
                         NewPeaks*& peaks, IBeatMap*& beatMap)
    : mPeaks(peaks), mBeatMap(beatMap), mBlock(dest.nBlockAlign)
{
    if (makePeaks != 0)
    {
        peaks = new (std::nothrow) NewPeaks();
        if (peaks != nullptr)
        {
            char path[MAX_PATH] = {};
            NewPeaks::GeneratePeakFileName(dynamic_cast<CFileObj*>(stream), path);
            mPeaksOn = peaks->CreatePeakFile(path, dest);
        }
    }
    if (makeBeatMap != 0)
    {
        beatMap = NewBeatMap();
        if (beatMap != nullptr)
            mBeatOn = beatMap->StartBeatMapGeneration(stream, dest);
    }
}

void ScanTargets::Write(const void* pcm, std::uint32_t bytes)
{
    if (bytes == 0)
        return;
    if (mPeaksOn)
        mPeaks->WritePeakData(pcm, bytes);
    if (mBeatOn && mBlock > 0)
        mBeatMap->AddBeatMapAudio(pcm, static_cast<int>(bytes / mBlock));
}

void ScanTargets::Finish()
{
    if (mPeaksOn)
        mPeaks->FinishPeakFile();
    if (mBeatOn)
        mBeatMap->EndBeatMapGeneration();
    mPeaksOn = mBeatOn = false;
}

void ScanTargets::Cancel()
{
    delete mPeaks;
    mPeaks = nullptr;
    mPeaksOn = false;
}

const char* StreamPath(CRefObj* stream)
{
    if (stream != nullptr && stream->Type() == REFOBJ_TYPE_FILE)
        if (auto* file = dynamic_cast<CFileObj*>(stream))
            return file->FilePath();
    return "";
}

namespace
{
// Text of the current code page as UTF-8; empty when it does not convert.
std::string toUtf8(const char* text)
{
    const unsigned page = GetCurrentCodePage();
    if (page == 0 || page == 65001)
        return text;
    const std::string from = "CP" + std::to_string(page);
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string in(text);
    std::string out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return {};
    out.resize(out.size() - dstLeft);
    return out;
}
}

bool SleepFile(std::FILE*& file, std::int64_t& sleepPosition, std::uint8_t& asleepFlag, const char* path,
               bool asleep)
{
    if (asleep && asleepFlag == 0)
    {
        if (file != nullptr)
        {
            sleepPosition = ftello(file);
            std::fclose(file);
            file = nullptr;
        }
        asleepFlag = 1;
    }
    else if (!asleep && asleepFlag != 0)
    {
        if (path[0] != 0 && file == nullptr)
        {
            file = OpenForReading(path, nullptr);
            if (file != nullptr)
                fseeko(file, sleepPosition, SEEK_SET);
        }
        asleepFlag = 0;
        return file != nullptr;
    }
    return true;
}

std::FILE* OpenForReading(const char* path, bool* wideUsed)
{
    if (wideUsed != nullptr)
        *wideUsed = false;
    if (path == nullptr || path[0] == 0)
        return nullptr;
    if (std::FILE* f = std::fopen(path, "rb"))
        return f;
    const std::string converted = toUtf8(path);
    if (converted.empty() || converted == path)
        return nullptr;
    std::FILE* f = std::fopen(converted.c_str(), "rb");
    if (f != nullptr && wideUsed != nullptr)
        *wideUsed = true;
    return f;
}

void EngineText(const char* key, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    SndEngLoadString(key, out, size);
}

bool SameTextNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int x = std::toupper(static_cast<unsigned char>(*a));
        const int y = std::toupper(static_cast<unsigned char>(*b));
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}
}
