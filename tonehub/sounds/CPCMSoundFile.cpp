// Opening a sound's file and the operations on the file behind a sound.
#include "tonehub/sounds/CPCMSound.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "fileutil/PathHelpers.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CACMBuffer.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CSeekMap.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/sounds/IBeatMap.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/SampleFormat.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace
{
CFileObj* asDiskFile(CRefObj* stream)
{
    if (stream == nullptr || stream->Type() != REFOBJ_TYPE_FILE)
        return nullptr;
    return dynamic_cast<CFileObj*>(stream);
}
}

int CPCMSound::EasyLoad(const char* path, int quick, int loadWhole)
{
    auto* file = new (std::nothrow) CFileObj();
    if (file == nullptr || file->Open(path, 0, 0) == 0)
    {
        if (file != nullptr)
            DeleteRefObject(&file);
        SetLastError(SND_ERR_FILE_NOT_OPEN);
        return 0;
    }
    const int full = quick == 0 ? 1 : 0;
    const int result = InitialLoad(file, 2000, full, full, full, full, 1, nullptr, nullptr, loadWhole, 0, 0);
    if (result == 0)
        SetLastError(SND_ERR_LOAD_FAILED);
    DeleteRefObject(&file);
    return result;
}

int CPCMSound::InitialLoad(CRefObj* file, LONG bufferMs, int a, int b, int c, int d, int e, TScanCallback callback,
                           void* user, int loadWhole, int f, int g)
{
    try
    {
        SetLastError(0);
        CInitialLoad loader;
        if (loader.DoInitialLoad(file, d, a, b, c, e, callback, user, f, g) == 0)
        {
            Log("CPCMSound::InitialLoad failed in initLoad.DoInitialLoad");
            return 0;
        }

        // What a sound held before is replaced by what the loader found.
        delete mMusicInfo;
        mMusicInfo = loader.StealMusicInfo();
        std::free(mFileFormat);
        mFileFormat = loader.StealWaveFomatEx();
        delete mBuffer;
        mBuffer = nullptr;
        delete mDecoder;
        mDecoder = loader.StealACMObject();
        if (mDecoder != nullptr && mDecoder->EnableStream(1) == 0)
        {
            SetLastError(SND_ERR_DECODER_STREAM);
            Log("CPCMSound::InitialLoad failed in acmObj->EnableStream");
            return 0;
        }
        IBeatMap* beatMap = loader.StealBeatMap();
        if (beatMap != nullptr)
        {
            delete mBeatMap;
            mBeatMap = beatMap;
            mIsMajor = mBeatMap->IsMajor();
        }

        if (CFileObj* disk = asDiskFile(file); disk != nullptr && HasFileExtension(disk->FilePath(), "cda") != 0)
            return 1;

        if (NewPeaks* built = loader.GetNewPeaks())
        {
            delete mPeaks;
            mPeaks = new (std::nothrow) NewPeaks();
            if (mPeaks != nullptr && mPeaks->OpenPeakFile(built->GetPeakFileName()))
            {
                mPeaks->SetPCMSound(this);
                SetLoopEnd(mPeaks->GetLengthOfSound());
            }
            else
            {
                // Peaks without data would give the sound a length of 0.
                delete mPeaks;
                mPeaks = nullptr;
            }
        }

        const auto dataBytes = static_cast<DWORD>(loader.DataEnd() - loader.DataStart());
        if (dataBytes == 0)
        {
            SetLastError(SND_RIFF_NO_DATA_CHUNK);
            Log("CPCMSound::InitialLoad failed -> SND_RIFF_NO_DATA_CHUNK");
            return 0;
        }

        DWORD readAhead = 0;
        if (mDecoder != nullptr)
        {
            const WAVEFORMATEX* decoded = mDecoder->GetDestFormat();
            const DWORD align = decoded != nullptr && decoded->nBlockAlign > 0 ? decoded->nBlockAlign : 1;
            const double perSecond = decoded != nullptr ? decoded->nAvgBytesPerSec : 0.0;
            readAhead = align * static_cast<DWORD>(
                                    std::trunc(std::trunc(perSecond * bufferMs * 0.001) / align));
            CACMBuffer* buffer = mDecoder->NewBuffer(loader.SeekMap());
            if (buffer != nullptr)
                buffer->SetACMObject(mDecoder);
            mBuffer = buffer;
        }
        else
        {
            const DWORD align = mFileFormat != nullptr && mFileFormat->nBlockAlign > 0 ? mFileFormat->nBlockAlign : 1;
            const std::uint64_t perSecond = mFileFormat != nullptr ? mFileFormat->nAvgBytesPerSec : 0;
            const auto span = static_cast<DWORD>(static_cast<std::uint64_t>(bufferMs) * perSecond / 1000);
            readAhead = span - span % align;
            if (readAhead > dataBytes)
                readAhead = dataBytes;
            mBuffer = new (std::nothrow) CPCMBuffer();
            if (mBuffer != nullptr)
                mBuffer->SetBigEndian(loader.BigEndian());
        }

        tWAVEFORMATEX* decodedFormat = Format();
        if (mBuffer != nullptr)
        {
            mBuffer->SetParentPCMSound(this);
            if (decodedFormat != nullptr)
                mBuffer->SetFormat(*decodedFormat);
        }
        file->SeekToData(0);
        if (mBuffer == nullptr || mBuffer->Init(file, readAhead, 0, 25) == 0)
        {
            SetLastError(SND_ERR_NO_MEM);
            Log("CPCMSound::InitialLoad failed -> SND_ERR_NO_MEM");
            return 0;
        }

        if (mFile != file)
        {
            CRefObj* kept = nullptr;
            if (mBuffer->IsLoadedOnce() != 0)
            {
                kept = file;
                kept->AddReference();
            }
            else
            {
                kept = file->Copy();
                if (kept == nullptr)
                {
                    SetLastError(SND_ERR_NO_MEM);
                    LogFmtA("CPCMSound::InitialLoad failed to copy refobj! Last Error = %d",
                            static_cast<int>(GetLastError()));
                    return 0;
                }
            }
            if (mFile != nullptr)
                DeleteRefObject(&mFile);
            mFile = kept;
        }
        if (mFile == nullptr)
        {
            Log("CPCMSound::InitialLoad failed -> !refObj");
            return 0;
        }
        mFile->SetDataMode(1);
        mBuffer->SetRefObj(mFile);

        double length = Length(0, 0.0, 0);
        if (length == 0.0)
            length = loader.GetActualLength();
        if (length == 0.0)
        {
            SetLastError(SND_RIFF_NO_DATA_CHUNK);
            Log("CPCMSound::InitialLoad failed -> SND_RIFF_NO_DATA_CHUNK");
            return 0;
        }

        mFileTempo = loader.GetTempo();
        LengthInputsChanged();
        mOneShot = loader.IsOneShot();
        mFileHasRootNote = loader.RootKnown();
        mNumBeats = loader.BeatCount();
        mFileRootNote = loader.Key();
        mMeterNumerator = loader.MeterNumerator();
        mMeterDenominator = loader.MeterDenominator();
        mForceTempo = false;
        mForcedTempo = 0.0;
        LengthInputsChanged();
        mForceKey = false;
        mForcedKey = -1;

        const double tempo = GetSoundTempo(true, false);
        const double virtualLength = (tempo > 0.0 && mObeyTempoMap) ? tempo / 120.0 * length : length;
        if (IClipAudioBuffer* clip = GetClipBuffer())
            clip->SetEnvelopeEnd(static_cast<float>(virtualLength), 1);
        SetVirtualLength(virtualLength, 1, 1);

        if (GetLoopEnd() == 0.0)
            SetLoopEnd(loader.GetActualLength());
        SetMediaLength(loader.GetActualLength());
        if (mBuffer->IsLoadedOnce() != 0)
            mBuffer->LowActivityMode();
        mBuffer->SetVirtualStart(static_cast<DWORD>(GetVirtualDataStart()));
        if (IsPCMOrACM(mDecoder) != 0 && mFileFormat != nullptr && decodedFormat != nullptr &&
            decodedFormat->nAvgBytesPerSec > 0)
        {
            std::int64_t start = static_cast<std::int64_t>(static_cast<double>(mFileFormat->nAvgBytesPerSec) *
                                                           GetVirtualDataStart() / decodedFormat->nAvgBytesPerSec);
            const LONG block = BlockSize(mFileFormat, mDecoder);
            if (block > 0)
                start -= start % block;
            if (start >= mFile->DataSize())
                start = 0;
            mFile->SetVirtualStart(start);
        }

        const double actual = loader.GetActualLength();
        if (a != 0 && (loadWhole != 0 || actual <= 5000.0) && decodedFormat != nullptr)
        {
            const double frames = std::trunc(decodedFormat->nSamplesPerSec * actual * 0.001);
            const double bytes = frames * decodedFormat->nBlockAlign;
            if (bytes > 0.0 && bytes < 2147483647.0)
                mBuffer->FillShareBuffer(static_cast<int>(bytes));
        }

        if (decodedFormat != nullptr)
        {
            WAVEFORMATEX format = *decodedFormat;
            mBuffer->SetFormat(format);
        }
    }
    catch (const std::exception& error)
    {
        if (CFileObj* disk = asDiskFile(file))
            LogFmtA("CPCMSound::InitialLoad - Exception  {%s} caught with file '%s'!!!!", error.what(),
                    disk->FilePath());
        else
            LogFmtA("CPCMSound::InitialLoad - Exception  {%s}  caught!!!!", error.what());
        return 0;
    }
    catch (const char* text)
    {
        if (CFileObj* disk = asDiskFile(file))
            LogFmtA("CPCMSound::InitialLoad - Exception  {%s} caught with file '%s'!!!!", text, disk->FilePath());
        else
            LogFmtA("CPCMSound::InitialLoad - Exception  {%s}  caught!!!!", text);
        return 0;
    }
    catch (int code)
    {
        if (CFileObj* disk = asDiskFile(file))
            LogFmtA("CPCMSound::InitialLoad - Exception  {%i} caught with file '%s'!!!!", code, disk->FilePath());
        else
            LogFmtA("CPCMSound::InitialLoad - Exception  {%i}  caught!!!!", code);
        return 0;
    }
    catch (...)
    {
        if (CFileObj* disk = asDiskFile(file))
            LogFmtA("CPCMSound::InitialLoad - Exception caught with file '%s'!!!!", disk->FilePath());
        else
            Log("CPCMSound::InitialLoad - Exception caught!!!!");
        return 0;
    }
    Sleep(false);
    return 1;
}

void CPCMSound::Sleep(bool)
{
    if (CFileObj* disk = asDiskFile(mFile))
    {
        disk->Sleep(true);
        if (mDecoder != nullptr)
            mDecoder->Sleep(true);
    }
    if (mPeaks != nullptr)
        mPeaks->Sleep();
}

bool CPCMSound::MoveFilePath(const char* newPath)
{
    if (mFile == nullptr || newPath == nullptr)
        return false;
    bool opened = false;
    if (CFileObj* disk = asDiskFile(mFile))
    {
        // The data region and virtual start belong to the sound, not to the path.
        const int dataStart = disk->GetDataStart();
        const std::int64_t dataEnd = disk->GetDataEnd();
        const int virtualStart = disk->GetVirtualStart();
        const int mode = disk->DataMode();
        opened = disk->Open(newPath, 0, 0) != 0;
        if (opened && dataStart >= 0)
        {
            disk->SetDataOffsets(static_cast<std::uint32_t>(dataStart), dataEnd);
            disk->SetVirtualStart(virtualStart);
            disk->SetDataMode(mode);
        }
    }
    if (mDecoder != nullptr)
        mDecoder->MoveFilePath(newPath);
    bool moved = false;
    char derived[MAX_PATH];
    if (mPeaks != nullptr && NewPeaks::GeneratePeakFileName(asDiskFile(mFile), derived))
        moved = mPeaks->MovePeakFile(derived) || moved;
    if (mBeatMap != nullptr && mBeatMap->GenerateBeatFileName(asDiskFile(mFile), derived))
        moved = mBeatMap->MoveBeatFile(derived) || moved;
    return opened || moved;
}

int CPCMSound::SaveAs(const char* path, void (*progress)(LONG percent, DWORD user), DWORD user)
{
    if (path == nullptr || mFile == nullptr)
        return 0;
    Lock();
    int result = 0;
    if (CFileObj* disk = asDiskFile(mFile); disk != nullptr && std::rename(disk->FilePath(), path) == 0)
    {
        if (progress != nullptr)
            progress(100, user);
        result = 1;
    }
    else
    {
        auto* target = new (std::nothrow) CFileObj();
        std::vector<BYTE> block;
        try
        {
            block.resize(512);
        }
        catch (const std::bad_alloc&)
        {
            block.clear();
        }
        if (target == nullptr || block.empty() || target->Create(path) == 0)
        {
            if (target != nullptr)
                DeleteRefObject(&target);
            Unlock();
            return 0;
        }
        const std::int64_t size = mFile->Size();
        const std::int64_t place = mFile->Tell();
        mFile->Seek(0, 0);
        std::int64_t written = 0;
        bool complete = true;
        while (written < size)
        {
            const int want = static_cast<int>(std::min<std::int64_t>(512, size - written));
            const int got = mFile->Read(block.data(), want);
            // A short read or write must not pass for a complete copy.
            if (got != want || target->Write(block.data(), got) != got)
            {
                complete = false;
                break;
            }
            written += got;
            if (progress != nullptr)
                progress(static_cast<LONG>(written * 100.0 / size), user);
        }
        mFile->Seek(place, 0);
        target->Close();
        DeleteRefObject(&target);
        if (complete)
            result = 1;
        else
            std::remove(path);
    }
    if (result != 0 && mPeaks != nullptr && mPeaks->GetPeakFileName()[0] != 0)
    {
        std::string name = std::string(path) + ".mpk";
        char mirror[MAX_PATH];
        MakeTempPath2(name.c_str(), mirror, MAX_PATH, 1);
    }
    Unlock();
    return result;
}

void CPCMSound::DeleteWhenClosed(bool on)
{
    if (CFileObj* disk = asDiskFile(mFile))
        disk->DeleteWhenClosed(on);
}

void CPCMSound::DeleteAssociatedTempFiles(int, int seekMap)
{
    if (seekMap == 0 || mDecoder == nullptr || mBuffer == nullptr)
        return;
    auto* decoded = dynamic_cast<CACMBuffer*>(mBuffer);
    if (decoded != nullptr && decoded->GetSeekMap() != nullptr)
        decoded->GetSeekMap()->DeleteMapFile();
}

void CPCMSound::ShrinkBuffer(DWORD bytes)
{
    if (mBuffer == nullptr || mFile == nullptr || bytes >= mBuffer->BufferSize())
        return;
    // A plain buffer cannot read compressed data.
    if (mDecoder != nullptr)
        return;
    auto* smaller = new (std::nothrow) CPCMBuffer();
    if (smaller == nullptr)
        return;
    smaller->SetParentPCMSound(this);
    smaller->SetFormat(mBuffer->Format());
    smaller->SetBigEndian(mBuffer->BigEndian());
    mFile->SeekToData(0);
    const bool wasInMemory = mBuffer->IsLoadedOnce() != 0;
    if (smaller->Init(mFile, bytes, 0, 25) == 0)
    {
        delete smaller;
        return;
    }
    smaller->SetRefObj(mFile);
    smaller->SetVirtualStart(mBuffer->GetVirtualStart());
    if (wasInMemory && mFile->DataSize() > 0 && mFile->DataSize() < 2147483647)
        smaller->FillShareBuffer(static_cast<int>(mFile->DataSize()));
    delete mBuffer;
    mBuffer = smaller;
}

bool CPCMSound::WarningFileTooLarge()
{
    return mBuffer != nullptr && mBuffer->WarningFileTooLarge();
}

tWAVEFORMATEX* CPCMSound::Format()
{
    if (mDecoder != nullptr && mDecoder->GetDestFormat() != nullptr)
        return mDecoder->GetDestFormat();
    return mFileFormat;
}

int CPCMSound::GetFormat(tWAVEFORMATEX* out)
{
    if (out == nullptr)
        return 0;
    tWAVEFORMATEX* format = Format();
    if (format == nullptr)
    {
        *out = {};
        return 1;
    }
    *out = *format;
    return 1;
}

bool CPCMSound::IsMono()
{
    tWAVEFORMATEX* format = Format();
    return format == nullptr || format->nChannels == 1;
}

bool CPCMSound::IsStereo()
{
    tWAVEFORMATEX* format = Format();
    return format != nullptr && format->nChannels == 2;
}

DWORD CPCMSound::NumSamples()
{
    if (mFile == nullptr)
        return 0;
    const std::int64_t size = mFile->DataSize();
    if (size <= 0)
        return 0;
    if (mDecoder == nullptr)
    {
        if (mFileFormat == nullptr || mFileFormat->nBlockAlign == 0)
            return 0;
        return static_cast<DWORD>(size / mFileFormat->nBlockAlign);
    }
    const LONG block = mDecoder->BlockSize(mFileFormat);
    const tWAVEFORMATEX* decoded = mDecoder->GetDestFormat();
    if (block <= 0 || decoded == nullptr || decoded->nBlockAlign == 0)
        return 0;
    const auto perBlock = static_cast<std::int64_t>(mDecoder->GetConvertedBufferSize(block));
    return static_cast<DWORD>((size / block) * perBlock / decoded->nBlockAlign);
}

double CPCMSound::DataLength()
{
    if (mFile == nullptr)
        return 0.0;
    if (mPeaks != nullptr)
        return mPeaks->GetLengthOfSound();
    if (mFileFormat == nullptr || mFileFormat->nAvgBytesPerSec == 0)
        return 0.0;
    return static_cast<double>(mFile->DataSize()) / mFileFormat->nAvgBytesPerSec * 1000.0 + 0.5;
}

int CPCMSound::GetSrcFormatString(char* out, LONG length)
{
    if (mDecoder != nullptr)
        return mDecoder->GetSrcFormatStr(out, length);
    SoundFormatToString(mFileFormat, out, length, nullptr);
    return 1;
}

int CPCMSound::GetDestFormatString(char* out, LONG length)
{
    SoundFormatToString(Format(), out, length, nullptr);
    return 1;
}
