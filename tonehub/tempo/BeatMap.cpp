#include "tonehub/tempo/BeatMap.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "platform/text.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/tempo/BeatTracker.h"
#include "tonehub/tempo/KeyDetector.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <strings.h>

namespace
{
constexpr int kBlock = 1024;
constexpr double kKeySeconds = 30.0;
constexpr float kKeyConfidence = 0.7f;

// Narrow paths are text in the current code page; the file system takes UTF-8.
std::string NativePath(const char* path)
{
    return pv::Utf16ToUtf8(pv::ToUtf16(path ? path : "", GetCurrentCodePage()));
}

FILE* OpenPath(const char* path, const char* mode)
{
    if (path == nullptr || path[0] == 0)
        return nullptr;
    return std::fopen(NativePath(path).c_str(), mode);
}

void CopyPath(char* out, size_t size, const char* path)
{
    pv::CopyBounded(out, size, path ? path : "");
}

template <typename T>
void Put(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

template <typename T>
T Get(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

IBeatMap* MakeBeatMap()
{
    return new (std::nothrow) BeatMap();
}

// The sounds make their beat maps through this factory.
[[maybe_unused]] const bool gFactoryInstalled = [] {
    SetBeatMapFactory(MakeBeatMap);
    return true;
}();
} // namespace

BeatMap::BeatMap() = default;

BeatMap::BeatMap(BeatMap& other)
{
    CopyPath(mFilePath, sizeof(mFilePath), other.mFilePath);
    if (other.mLoaded)
    {
        mTempo = other.mTempo;
        mBeatCount = other.mBeatCount;
        mTransientCount = other.mTransientCount;
        mFirstDownbeat = other.mFirstDownbeat;
        mBeatAccuracy = other.mBeatAccuracy;
        mKeyAccuracy = other.mKeyAccuracy;
        mKey = other.mKey;
        mIsMajor = other.mIsMajor;
        mBeatsPerMeasure = other.mBeatsPerMeasure;
        mMilsPerBeat = other.mMilsPerBeat;
        mLoaded = true;
        mReadPosition = 0;
    }
}

BeatMap::~BeatMap()
{
    DestroyAnalysis();
    if (mWriter)
        std::fclose(mWriter);
    CloseBeatMap();
}

BeatMap* BeatMap::Copy()
{
    return new (std::nothrow) BeatMap(*this);
}

void BeatMap::DestroyAnalysis()
{
    mTracker.reset();
    KeyDetector::DestroyInstance(mKeyDetector);
    mStaging.reset();
    mConverted.clear();
    mConverted.shrink_to_fit();
}

// --- Generation ----------------------------------------------------------------------------

bool BeatMap::GenerateBeatFileName(CFileObj* sound, char* out)
{
    if (out == nullptr)
        return true;
    std::string path = sound ? std::string(sound->FilePath()) : std::string();
    path += ".mbt";
    MakeTempPath2(path.c_str(), out, 260, 1);
    return true;
}

bool BeatMap::StartBeatMapGeneration(CRefObj* sound, WAVEFORMATEX format)
{
    auto* file = dynamic_cast<CFileObj*>(sound);
    if (file == nullptr)
        return false;
    std::string source(file->FilePath());
    if (source.size() > 255)
        source.resize(255);
    source += ".mbt";
    char path[264] = {};
    MakeTempPath2(source.c_str(), path, 260, 1);
    mBeatsFound = false;
    if (BeatTracker::Create(mTracker, static_cast<float>(format.nSamplesPerSec), 2, 1, 30.0f) != 0)
        return false;
    if (KeyDetector::CreateInstance(mKeyDetector, static_cast<float>(format.nSamplesPerSec), 2, 0.0f, false) != 0)
        return false;
    mWriter = OpenPath(path, "wb");
    if (mWriter == nullptr)
        return false;
    CopyPath(mFilePath, sizeof(mFilePath), path);
    // Only the 18 bytes are kept: no extension is read beyond them.
    mFormat = format;
    mFormat.cbSize = 0;
    mKeyAnalysisFinished = false;
    mSecondsAnalysedForKey = 0.0;
    return true;
}

void BeatMap::AddBeatMapAudio(const void* pcm, int frames)
{
    if (pcm == nullptr || frames <= 0 || mTracker == nullptr || mFormat.nBlockAlign == 0)
        return;
    if (mConverted.size() < static_cast<size_t>(frames) * 2)
        mConverted.assign(static_cast<size_t>(frames) * 2, 0.0f);
    else
        std::fill(mConverted.begin(), mConverted.begin() + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    ConvertFormatToFloats(pcm, frames, &mFormat, mConverted.data());
    if (mStaging == nullptr)
        mStaging = std::make_unique<InterlacedAudioBuffer>();
    mStaging->AddSamples(mConverted.data(), frames);
    ProcessAudioData(false);
}

void BeatMap::AddBeatMapAudio(unsigned char* pcm, int frames)
{
    AddBeatMapAudio(static_cast<const void*>(pcm), frames);
}

void BeatMap::ProcessAudioData(bool final)
{
    if (mTracker == nullptr || mKeyDetector == nullptr)
        return;
    const double rate = mFormat.nSamplesPerSec;
    float* channels[2] = {mLeft, mRight};
    while (mStaging && mStaging->GetNumSamples() >= kBlock)
    {
        if (!mKeyAnalysisFinished)
        {
            std::memcpy(mInterleaved, mStaging->GetInternalBuffer(), sizeof(mInterleaved));
            mKeyDetector->Process(mInterleaved, kBlock);
            KeyDetector::KeyResult result{};
            mKeyDetector->GetKey(result, 0, 0);
            mSecondsAnalysedForKey += kBlock / rate;
            if (mSecondsAnalysedForKey > kKeySeconds || result.accuracy > kKeyConfidence)
                mKeyAnalysisFinished = true;
        }
        mStaging->ReadNonInterlacedSamples(mLeft, mRight, kBlock);
        mTracker->Process(channels, kBlock);
    }
    if (!final)
        return;

    const int rest = mStaging ? mStaging->GetNumSamples() : 0;
    if (rest > 0)
    {
        if (!mKeyAnalysisFinished)
        {
            std::memcpy(mInterleaved, mStaging->GetInternalBuffer(), sizeof(float) * 2 * static_cast<size_t>(rest));
            mKeyDetector->Process(mInterleaved, rest);
        }
        mStaging->ReadNonInterlacedSamples(mLeft, mRight, rest);
        mTracker->Process(channels, rest);
    }
    mTracker->FinishInput(true);
    if (mTracker->Analyse(0.0f, 0, 0, false) != 0)
    {
        Log("No beat data discovered.");
        return;
    }
    mBeatsFound = true;
    LogFmtA("Beat Detection pre-analysis data:");
    LogFmtA("Initial Tempo Estimate: %f", mTracker->GetInitialTempoEstimate());
    LogFmtA("First Down Beat: %i", mTracker->GetFirstDownbeat(0, 0));
    LogFmtA("Number of beat marks: %i", mTracker->GetNumBeats(0));
    LogFmtA("Time Signature index: %i", mTracker->GetBeatsPerMeasure(0));
    const int beats = mTracker->GetNumBeats(0);
    if (beats < 1)
    {
        mBeatsFound = false;
        Log("No beats found.");
    }
    else
    {
        BeatTracker::BeatInfo first{}, last{}, info{};
        mTracker->GetBeatInfo(first, 0, 0);
        mTracker->GetBeatInfo(last, beats - 1, 0);
        double sum = 0.0;
        for (int i = 0; i < beats; ++i)
            if (mTracker->GetBeatInfo(info, i, 0))
                sum += info.tempo;
        LogFmtA("Tempo at first beat: %f", first.tempo);
        LogFmtA("Tempo at last beat: %f", last.tempo);
        LogFmtA("Orvendale Calculated Average Tempo: %f", sum / beats);
        LogFmtA("SDK Calculated Average Tempo: %f", mTracker->GetAverageTempo(0));
    }
    KeyDetector::KeyResult result{};
    mKeyDetector->GetKey(result, 0, 0);
    if (result.keyIndex >= 12)
    {
        mKey = static_cast<std::uint8_t>(result.keyIndex - 12);
        mIsMajor = false;
    }
    else
    {
        mKey = static_cast<std::uint8_t>(std::max(result.keyIndex, 0));
        mIsMajor = true;
    }
    mKeyAccuracy = result.accuracy;
    if (!mKeyAnalysisFinished)
    {
        mKeyAccuracy = 0.0f;
        mKey = 0;
        mIsMajor = true;
    }
    mBeatsPerMeasure = mTracker->GetBeatsPerMeasure(0);
}

bool BeatMap::EndBeatMapGeneration()
{
    ProcessAudioData(true);
    if (mWriter)
    {
        const double rate = mFormat.nSamplesPerSec > 0 ? mFormat.nSamplesPerSec : 1.0;
        const BeatTracker::Transient* transients = nullptr;
        int transientCount = 0;
        if (mTracker == nullptr || mTracker->GetTransients(&transients, &transientCount) != 0)
            transientCount = 0;
        float tempo = 0.0f;
        std::int32_t beatCount = 0, firstDownbeat = 0;
        if (mBeatsFound && mTracker)
        {
            tempo = mTracker->GetAverageTempo(0);
            beatCount = mTracker->GetNumBeats(0);
            firstDownbeat = beatCount >= 1 ? mTracker->GetFirstDownbeat(0, 0) : 0;
        }
        else
        {
            transientCount = 0;
        }
        double accuracySum = 0.0;
        BeatTracker::BeatInfo info{};
        for (int i = 0; i < beatCount; ++i)
            if (mTracker->GetBeatInfo(info, i, 0))
                accuracySum += info.accuracy;
        unsigned char header[kBeatMapHeaderSize] = {};
        Put<float>(header, 1.0f);
        Put<float>(header + 4, tempo);
        Put<std::int32_t>(header + 8, transientCount);
        Put<std::int32_t>(header + 12, beatCount);
        Put<std::int32_t>(header + 16, firstDownbeat);
        Put<float>(header + 20, beatCount > 0 ? static_cast<float>(accuracySum / beatCount) : 0.0f);
        header[24] = mKey;
        header[25] = mIsMajor ? 1 : 0;
        Put<float>(header + 28, mKeyAccuracy);
        Put<std::int32_t>(header + 32, mTracker ? mTracker->GetBeatsPerMeasure(0) : mBeatsPerMeasure);
        bool ok = std::fwrite(header, sizeof(header), 1, mWriter) == 1;
        for (int i = 0; ok && i < transientCount; ++i)
        {
            TransientData record{transients[i].samplePosition / rate * 1000.0, transients[i].strength, 0};
            ok = std::fwrite(&record, sizeof(record), 1, mWriter) == 1;
        }
        for (int i = 0; ok && i < beatCount; ++i)
        {
            mTracker->GetBeatInfo(info, i, 0);
            BeatData record{info.samplePosition / rate * 1000.0, info.tempo, info.accuracy};
            ok = std::fwrite(&record, sizeof(record), 1, mWriter) == 1;
        }
        if (!ok)
        {
            std::fclose(mWriter);
            mWriter = nullptr;
            return false;
        }
    }
    if (mWriter == nullptr)
        return false;
    const int closed = std::fclose(mWriter);
    mWriter = nullptr;
    if (closed != 0)
        return false;
    DestroyAnalysis();
    return LoadBeatMap(mFilePath);
}

// --- The file ----------------------------------------------------------------------------------

bool BeatMap::LoadBeatMap(const char* path)
{
    CloseBeatMap();
    mReader = OpenPath(path, "rb");
    if (mReader == nullptr)
        return false;
    if (path != mFilePath)
        CopyPath(mFilePath, sizeof(mFilePath), path);
    auto fail = [this] {
        CloseBeatMap();
        return false;
    };
    if (fseeko(mReader, 0, SEEK_END) != 0)
        return fail();
    const std::int64_t size = ftello(mReader);
    if (size < kBeatMapHeaderSize || fseeko(mReader, 0, SEEK_SET) != 0)
        return fail();
    unsigned char header[kBeatMapHeaderSize];
    if (std::fread(header, 1, 4, mReader) != 4 || Get<float>(header) != 1.0f)
        return fail();
    if (fseeko(mReader, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof(header), mReader) != sizeof(header))
        return fail();
    const std::int32_t transients = Get<std::int32_t>(header + 8);
    const std::int32_t beats = Get<std::int32_t>(header + 12);
    // Negative counts would point records into the header.
    if (transients < 0 || beats < 0 ||
        size != (static_cast<std::int64_t>(transients) + beats) * 16 + kBeatMapHeaderSize)
        return fail();
    mTempo = Get<float>(header + 4);
    mTransientCount = transients;
    mBeatCount = beats;
    mFirstDownbeat = Get<std::int32_t>(header + 16);
    mBeatAccuracy = Get<float>(header + 20);
    mKey = header[24];
    mIsMajor = header[25] != 0;
    mKeyAccuracy = Get<float>(header + 28);
    mBeatsPerMeasure = Get<std::int32_t>(header + 32);
    mReadPosition = kBeatMapHeaderSize;
    mLoaded = true;
    CloseBeatMap();
    mMilsPerBeat = MilsPerBeat();
    return true;
}

bool BeatMap::OpenBeatMap()
{
    if (mReader == nullptr)
        mReader = OpenPath(mFilePath, "rb");
    mReadPosition = 0;
    return mReader != nullptr;
}

void BeatMap::CloseBeatMap()
{
    if (mReader)
        std::fclose(mReader);
    mReader = nullptr;
}

bool BeatMap::ReadRecord(std::int64_t offset, void* out)
{
    bool opened = false;
    if (mReader == nullptr)
    {
        mReader = OpenPath(mFilePath, "rb");
        if (mReader == nullptr)
            return false;
        opened = true;
    }
    bool ok = true;
    if (opened || mReadPosition != offset)
        ok = fseeko(mReader, offset, SEEK_SET) == 0;
    ok = ok && std::fread(out, 16, 1, mReader) == 1;
    mReadPosition = ok ? offset + 16 : -1;
    if (opened)
        CloseBeatMap();
    return ok;
}

bool BeatMap::GetBeatData(int index, BeatData* out)
{
    if (!mLoaded || index < 0 || index >= mBeatCount || out == nullptr)
        return false;
    return ReadRecord(kBeatMapHeaderSize + 16 * (static_cast<std::int64_t>(mTransientCount) + index), out);
}

bool BeatMap::GetTransientData(int index, TransientData* out)
{
    if (!mLoaded || index < 0 || index >= mTransientCount || out == nullptr)
        return false;
    return ReadRecord(kBeatMapHeaderSize + 16 * static_cast<std::int64_t>(index), out);
}

int BeatMap::SearchRecords(double time, bool before, void* out, int count, std::int64_t firstOffset)
{
    unsigned char record[16];
    auto read = [&](int index) {
        return mLoaded && index >= 0 && index < count &&
               ReadRecord(firstOffset + 16 * static_cast<std::int64_t>(index), record);
    };
    int mid = count / 2;
    if (!read(mid))
        return -1;
    int lo = 0, hi = count - 1;
    while (hi > lo)
    {
        const double t = Get<double>(record);
        if (t < time)
            lo = mid;
        else if (t == time)
            break;
        else
            hi = mid - 1;
        mid = lo + (hi - lo) / 2 + 1;
        if (!mLoaded || mid >= count || !read(mid))
            break;
    }
    int result = mid;
    if (before && result > 0)
    {
        --result;
        read(result);
    }
    if (out && result >= 0)
        std::memcpy(out, record, sizeof(record));
    return result;
}

int BeatMap::GetBeatIndex(double time, bool before, BeatData* out)
{
    const std::int64_t firstBeat = kBeatMapHeaderSize + 16 * static_cast<std::int64_t>(mTransientCount);
    return SearchRecords(time, before, out, mBeatCount, firstBeat);
}

int BeatMap::GetTransientIndex(double time, bool before, TransientData* out)
{
    return SearchRecords(time, before, out, mTransientCount, kBeatMapHeaderSize);
}

double BeatMap::FirstBeatTime(BeatData* out)
{
    BeatData beat{};
    if (!GetBeatData(0, &beat))
        return -1.0;
    if (out)
        *out = beat;
    return beat.time;
}

double BeatMap::LastBeatTime(BeatData* out)
{
    BeatData beat{};
    if (!GetBeatData(mBeatCount - 1, &beat))
        return -1.0;
    if (out)
        *out = beat;
    return beat.time;
}

double BeatMap::MilsPerBeat()
{
    BeatData last{}, previous{};
    if (mBeatCount > 1 && GetBeatData(mBeatCount - 1, &last) && GetBeatData(mBeatCount - 2, &previous))
        return last.time - previous.time;
    return -1.0;
}

bool BeatMap::MoveBeatFile(const char* newPath)
{
    if (newPath == nullptr || newPath[0] == 0)
        return false;
    const bool wasOpen = IsOpen();
    CloseBeatMap();
    if (DoesFileExist(newPath))
    {
        CopyPath(mFilePath, sizeof(mFilePath), newPath);
        if (wasOpen)
            OpenBeatMap();
        return true;
    }
    std::error_code error;
    std::filesystem::copy_file(NativePath(mFilePath), NativePath(newPath), error);
    if (error)
        return false;
    std::filesystem::remove(NativePath(mFilePath), error);
    CopyPath(mFilePath, sizeof(mFilePath), newPath);
    return true;
}

void BeatMap::DeleteBeatMapFile()
{
    if (mFilePath[0] == 0)
        return;
    CloseBeatMap();
    std::error_code error;
    std::filesystem::remove(NativePath(mFilePath), error);
}

// --- Key names -----------------------------------------------------------------------------------

void GetKeyStr(char* out, int key, bool major, bool withMode)
{
    static const char* const kNames[12] = {"A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab"};
    if (out == nullptr)
        return;
    if (key < 0)
        key = 0;
    if (key > 11)
        key %= 12;
    if (!withMode)
    {
        std::snprintf(out, 35, "%s", kNames[key]);
        return;
    }
    char word[32] = {};
    SndEngLoadString(major ? "Major" : "Minor", word, sizeof(word));
    std::snprintf(out, 35, "%s %s", kNames[key], word);
}

bool ParseKeyStr(const char* text, int& key, bool exact)
{
    if (text == nullptr)
        return false;
    static const char* const kSharps[12] = {nullptr, "A#", nullptr, nullptr, "C#", nullptr,
                                            "D#",    nullptr, nullptr, "F#", nullptr, "G#"};
    static const char* const kFlats[12] = {nullptr, "Bb", nullptr, nullptr, "Db", nullptr,
                                           "Eb",    nullptr, nullptr, "Gb", nullptr, "Ab"};
    static const char* const kNaturals[12] = {"A", nullptr, "B", "C", nullptr, "D", nullptr, "E", "F", nullptr,
                                              "G", nullptr};
    auto prefix = [text](const char* name) { return name && strncasecmp(text, name, std::strlen(name)) == 0; };
    const size_t length = std::strlen(text);
    for (int k = 0; k < 12; ++k)
        if (prefix(kSharps[k]) || prefix(kFlats[k]))
        {
            if (exact && length != 2)
                break;
            key = k;
            return true;
        }
    for (int k = 0; k < 12; ++k)
        if (prefix(kNaturals[k]))
        {
            if (exact && length != 1)
                return false;
            key = k;
            return true;
        }
    return false;
}
