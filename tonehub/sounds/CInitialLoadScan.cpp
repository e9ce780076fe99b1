// The initial scan of a sound file: its length, its peak file and its beat
// map (found stored and fresh, or built), and the seek map's cache file.
#include "tonehub/sounds/CInitialLoad.h"

#include "fileutil/CFileObj.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/AiffTools.h"
#include "tonehub/sounds/CSeekMap.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/NewPeaks.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{
std::string streamPath(CRefObj* stream)
{
    if (stream != nullptr && stream->Type() == REFOBJ_TYPE_FILE)
        if (auto* file = dynamic_cast<CFileObj*>(stream))
            return file->FilePath();
    return std::string();
}

std::string mirroredPath(const std::string& path, const char* extension, int createFolders)
{
    char out[MAX_PATH];
    MakeTempPath2((path + extension).c_str(), out, MAX_PATH, createFolders);
    return out;
}
}

void CInitialLoad::LoadPeakMap(CRefObj* stream, LONG, int* makePeaks, int* peaksToBuild, int*, int, int makeBeatMap,
                               int* makeBeatMapOut)
{
    const std::string sound = streamPath(stream);
    delete mPeaks;
    mPeaks = new (std::nothrow) NewPeaks();
    if (mPeaks != nullptr)
    {
        char peakPath[MAX_PATH];
        NewPeaks::GeneratePeakFileName(dynamic_cast<CFileObj*>(stream), peakPath);
        if (IsRightFileOlder(peakPath, sound.c_str()) == 1 && mPeaks->OpenPeakFile(peakPath))
        {
            mActualLength = mPeaks->GetLengthOfSound();
            if (makePeaks != nullptr)
                *makePeaks = 0;
            if (peaksToBuild != nullptr)
                *peaksToBuild = 0;
        }
        else
        {
            delete mPeaks;
            mPeaks = nullptr;
        }
    }
    if (makeBeatMap != 0)
    {
        const std::string beatPath = mirroredPath(sound, ".mbt", 0);
        if (IsRightFileOlder(beatPath.c_str(), sound.c_str()) == 1)
        {
            delete mBeatMap;
            mBeatMap = NewBeatMap();
            if (mBeatMap != nullptr && mBeatMap->LoadBeatMap(beatPath.c_str()))
            {
                if (makeBeatMapOut != nullptr)
                    *makeBeatMapOut = 0;
            }
            else
            {
                delete mBeatMap;
                mBeatMap = nullptr;
            }
        }
    }
}

bool CInitialLoad::LoadBeatMap(CFileObj* file)
{
    const std::string sound = file != nullptr ? std::string(file->FilePath()) : std::string();
    const std::string beatPath = mirroredPath(sound, ".mbt", 0);
    if (IsRightFileOlder(beatPath.c_str(), sound.c_str()) != 1)
        return false;
    delete mBeatMap;
    mBeatMap = NewBeatMap();
    if (mBeatMap != nullptr && mBeatMap->LoadBeatMap(beatPath.c_str()))
        return true;
    delete mBeatMap;
    mBeatMap = nullptr;
    return false;
}

void CInitialLoad::LoadSeekMap(CRefObj* stream, int* flag1, int* flag2)
{
    const std::string sound = streamPath(stream);
    const std::string mapPath = mirroredPath(sound, ".isk", 0);
    if (IsRightFileOlder(mapPath.c_str(), sound.c_str()) != 1)
        return;
    auto* map = new (std::nothrow) CSeekMap();
    if (map == nullptr)
        return;
    if (map->LoadMapFile(mapPath.c_str()))
    {
        // A map held before is replaced: its reference is dropped.
        CSeekMap::Release(mSeekMap);
        mSeekMap = map;
        if (flag1 != nullptr)
            *flag1 = 0;
        if (flag2 != nullptr)
            *flag2 = 0;
    }
    else
    {
        CSeekMap::Release(map);
    }
}

void CInitialLoad::SaveSeekMap(CRefObj* stream)
{
    if (mSeekMap == nullptr)
        return;
    const std::string mapPath = mirroredPath(streamPath(stream), ".isk", 1);
    mSeekMap->SaveMapFile(mapPath.c_str());
}

double CInitialLoad::ParsePeaksForUncompressed(CRefObj* stream, int makePeaks, LONG value, TScanCallback callback,
                                               void* user, int makeBeatMap)
{
    mActualLength = 0.0;
    if (stream == nullptr || mFormat == nullptr)
        return 0.0;
    bool cancelled = false;
    if (callback != nullptr && callback(0, user) == 0)
        cancelled = true;
    // Without a beat-map analysis there is nothing to build.
    int wantBeatMap = makeBeatMap != 0 && BeatMapAvailable() ? 1 : 0;
    int wantPeaks = makePeaks;
    if ((stream->Type() & 1) != 0 && !cancelled)
    {
        int peaksToBuild = 1;
        int unused = 0;
        LoadPeakMap(stream, value, &wantPeaks, &peaksToBuild, &unused, 0, wantBeatMap, &wantBeatMap);
    }

    std::uint64_t totalRead = 0;
    const DWORD second = mFormat->nAvgBytesPerSec;
    if ((wantPeaks != 0 || wantBeatMap != 0) && !cancelled && second > 0)
    {
        stream->SeekToData(0);
        const std::int64_t start = stream->Tell();
        std::int64_t end = start + stream->DataSize();
        std::vector<BYTE> buffer;
        bool run = start >= 0 && end > start;
        if (run)
        {
            try
            {
                buffer.resize(second);
            }
            catch (const std::bad_alloc&)
            {
                run = false;
            }
        }
        if (run && stream->Seek(start, 0) == 0)
            run = false;
        bool peaksOn = false;
        bool beatOn = false;
        if (run && wantPeaks != 0)
        {
            delete mPeaks;
            mPeaks = new (std::nothrow) NewPeaks();
            run = mPeaks != nullptr;
        }
        if (run && wantBeatMap != 0)
        {
            delete mBeatMap;
            mBeatMap = NewBeatMap();
            run = mBeatMap != nullptr;
        }
        if (run)
        {
            mDataStart = start;
            mDataEnd = end;
            WAVEFORMATEX format = *mFormat;
            format.cbSize = 0;
            if (wantPeaks != 0)
            {
                char peakPath[MAX_PATH];
                NewPeaks::GeneratePeakFileName(dynamic_cast<CFileObj*>(stream), peakPath);
                peaksOn = mPeaks->CreatePeakFile(peakPath, format);
            }
            if (wantBeatMap != 0)
                beatOn = mBeatMap->StartBeatMapGeneration(stream, format);

            const int width = mFormat->wBitsPerSample / 8;
            std::int64_t position = start;
            bool paused = false;
            for (;;)
            {
                int got = 0;
                bool readTurn = false;
                if (!paused)
                {
                    readTurn = true;
                    std::int64_t count = second;
                    if (end - position < second)
                    {
                        count = end - position;
                        if (width > 0)
                            count -= count % width;
                    }
                    got = count > 0 ? stream->Read(buffer.data(), static_cast<int>(count)) : 0;
                    if (got < 0)
                        got = 0;
                    if (mBigEndian && width > 0)
                        AiffTools::SwapBuffer(buffer.data(), got / width, width);
                    totalRead += static_cast<std::uint64_t>(got);
                    if (got > 0)
                    {
                        if (peaksOn)
                            mPeaks->WritePeakData(buffer.data(), static_cast<DWORD>(got));
                        if (beatOn && mFormat->nBlockAlign > 0)
                            mBeatMap->AddBeatMapAudio(buffer.data(), got / mFormat->nBlockAlign);
                    }
                    position = stream->Tell();
                }
                if (callback != nullptr && (got != 0 || paused))
                {
                    const int answer = callback(static_cast<DWORD>(paused ? 0 : got), user);
                    if (answer == 0)
                    {
                        cancelled = true;
                        break;
                    }
                    paused = answer == -1;
                }
                if (readTurn && !paused && (got != static_cast<int>(second) || position >= end))
                    break;
            }
            if (stream->Tell() < end)
                end = stream->Tell();
            mDataEnd = end;
            if (cancelled)
            {
                delete mPeaks;
                mPeaks = nullptr;
                delete mBeatMap;
                mBeatMap = nullptr;
            }
            else
            {
                mActualLength = static_cast<double>(end - start) / second * 1000.0;
                if (peaksOn)
                    mPeaks->FinishPeakFile();
                if (beatOn)
                    mBeatMap->EndBeatMapGeneration();
            }
        }
    }

    const std::int64_t dataSize = stream->DataSize();
    if (mPeaks != nullptr || mActualLength != 0.0)
    {
        if (callback != nullptr && totalRead == 0)
            callback(static_cast<DWORD>(dataSize > 0 ? dataSize : 0), user);
    }
    else
    {
        if (callback != nullptr)
            callback(static_cast<DWORD>(dataSize > 0 ? dataSize : 0), user);
        mActualLength = second > 0 ? static_cast<double>(dataSize) / second * 1000.0 : 0.0;
    }
    return mActualLength;
}

double CInitialLoad::ParseScanAndBuildForCompressed(CRefObj* stream, int decoderOption, int makePeaks,
                                                    int peaksForPCM, LONG value, TScanCallback callback, void* user,
                                                    int makeBeatMap)
{
    mActualLength = 0.0;
    mProcessed = 0;
    int peaksToBuild = 1;
    if (stream == nullptr || mDecoder == nullptr)
        return 0.0;
    bool cancelled = false;
    if (callback != nullptr && callback(0, user) == 0)
        cancelled = true;
    if (stream->DataSize() > 0)
        stream->SeekToData(0);

    int wantPeaks = makePeaks;
    int wantBeatMap = makeBeatMap != 0 && BeatMapAvailable() ? 1 : 0;
    int peaksNotStored = 1;
    if (stream->Type() != REFOBJ_TYPE_FILE)
    {
        peaksNotStored = 0;
    }
    else if (!cancelled)
    {
        int unused = 0;
        LoadPeakMap(stream, value, &wantPeaks, &peaksToBuild, &unused, 0, wantBeatMap, &wantBeatMap);
        peaksNotStored = mPeaks != nullptr ? 0 : 1;
    }

    const auto dataStart = static_cast<LONG>(mDataStart);
    const auto dataEnd = static_cast<LONG>(mDataEnd > 0x7FFFFFFF ? 0x7FFFFFFF : mDataEnd);
    mDecoder->ParseScanAndBuild(stream, mSeekMap, mPeaks, &mActualLength, &mProcessed, dataStart, dataEnd,
                                cancelled ? 1 : 0, decoderOption, wantPeaks, 0, value, wantBeatMap, mBeatMap, 0,
                                peaksForPCM, peaksNotStored, callback, user);

    const std::int64_t span = mDataEnd - mDataStart;
    if (mPeaks != nullptr || mActualLength != 0.0)
    {
        if (callback != nullptr && mProcessed == 0)
            callback(static_cast<DWORD>(span > 0 ? span : 0), user);
        return mActualLength;
    }
    if (callback != nullptr)
        callback(static_cast<DWORD>(span > 0 ? span : 0), user);
    const WAVEFORMATEX* source = mDecoder->GetSrcFormat();
    mActualLength = source != nullptr && source->nAvgBytesPerSec > 0
                        ? static_cast<double>(span) / source->nAvgBytesPerSec * 1000.0
                        : 0.0;
    return mActualLength;
}
