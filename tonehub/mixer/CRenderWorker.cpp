#include "tonehub/mixer/CRenderWorker.h"

#include "RecordingNotifications.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CrashHandler.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CSoundGroup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

const _tTagTypedef kTagKinds[5] = {static_cast<_tTagTypedef>(4), static_cast<_tTagTypedef>(2), kTagWmaAttributes,
                                   kTagVorbisComments, kTagFlacMetadata};

void CopyText(char* target, size_t size, const char* source)
{
    if (size == 0)
        return;
    const char* text = source ? source : "";
    const size_t count = strnlen(text, size - 1);
    std::memcpy(target, text, count);
    target[count] = 0;
}

// The text of a key with the path in place of its "%s" (the key's text is never used as a format).
std::string TextWithPath(const char* key, const char* path)
{
    char text[256] = {};
    SndEngLoadString(key, text, sizeof(text));
    std::string result(text);
    const auto at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, path);
    else
        result += std::string(" ") + path;
    return result;
}

std::string FolderOf(const char* path)
{
    const std::string text(path ? path : "");
    const auto slash = text.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

std::string NameOf(const char* path)
{
    const std::string text(path ? path : "");
    const auto slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Frames of 10 ms at the rate, doubled until whole (k = 0..4); -1 when none is whole.
int WholeShift(DWORD rate)
{
    for (int k = 0; k <= 4; ++k)
        if ((static_cast<std::uint64_t>(rate) << k) % 100 == 0)
            return k;
    return -1;
}
} // namespace

CRenderWorker::CRenderWorker()
{
    for (int i = 0; i < 5; ++i)
    {
        mFormats[i] = CConv2FileFormat(1);
        mFormats[i].CDQualitySettings(FormatTagForConversionType(static_cast<_tFileConversionTypedef>(i)));
    }
}

CRenderWorker::~CRenderWorker()
{
    CleanUp();
}

const char* CRenderWorker::FileTypeExtension(_tFileConversionTypedef fileType)
{
    switch (fileType)
    {
    case kConvWav:
        return ".WAV";
    case kConvMp3:
        return ".MP3";
    case kConvWma:
        return ".WMA";
    case kConvOgg:
        return ".OGG";
    case kConvFlac:
        return ".FLAC";
    default:
        return "";
    }
}

int CRenderWorker::Start(int perTrackFiles, CSoundGroup* group, CTrackRenderList* tracks, const char* targetPath,
                         CPCMMixer* mixer, _tFileConversionTypedef fileType, CConv2FileFormat* format, int writeTags,
                         int artistInName, int artistFolder, int albumInName, int numberInName,
                         std::uint32_t soloTrackID, double startTime, int dryStem, double endTime)
{
    if (mThread.joinable() || mThreadID.load() != 0)
        return 0;
    if (mixer == nullptr || format == nullptr || targetPath == nullptr || fileType >= kConvNone)
    {
        Log("CRenderWorker::Start - no mixer, format, target or file type");
        return 0;
    }
    // A writer of the type must exist before anything changes.
    if (CConv2FileObj* probe = NewCConv2FileObj(fileType, -1))
        DeleteRefObject(&probe);
    else
    {
        if (fileType == kConvWma)
            Log("CRenderWorker::Start - FAILED TO LOAD WMA ENCODER!!");
        else
            LogFmtA("CRenderWorker::Start - no writer for file type %d", static_cast<int>(fileType));
        return 0;
    }
    mPerTrackFiles = perTrackFiles;
    mFirstTrackStart = 0.0;
    mStartTime = startTime;
    mGroup = group;
    mTotalLength = (group ? group->Length(0, 0.0, 0) : 0.0) + static_cast<double>(mixer->GetProjectTailTime());
    mEndTime = endTime;
    if (endTime > 0.0)
        mTotalLength = endTime;
    if (tracks)
    {
        mTracks.Copy(tracks);
        if (mTracks.NumTracks() > 0)
        {
            mFirstTrackStart = mTracks.GetTrack(0)->startTime;
            mTotalLength = mTracks.GetTrack(mTracks.NumTracks() - 1)->endTime - mFirstTrackStart;
        }
    }
    else
        mTracks.ClearTracks();
    mCreatedFiles.DeleteStringList();
    mFormat = format;
    mFileType = fileType;
    mMixer = mixer;
    CopyText(mTargetPath, sizeof(mTargetPath), targetPath);
    mWriteTags = writeTags;
    mArtistInName = artistInName;
    mArtistFolder = artistFolder;
    mAlbumInName = albumInName;
    mNumberInName = numberInName;
    mSoloTrackID = soloTrackID;
    mDryStem = dryStem;
    mLastError = RWERR_None;
    mLastErrorText[0] = 0;
    mProgressText[0] = 0;
    mLastExportFolder[0] = 0;
    mMsMixed = 0.0;
    mPosition = 0.0;
    mCurrentTrack = 0;
    mCurrentTrackEnd = 0.0;
    mStarted = 0;
    mWorking = 0;
    mKeepGoing = 1;
    CleanUp();

    // The mixer renders at the target rate (44100 Hz at least); its own settings come back afterwards.
    mixer->Lock();
    mSavedMixerFormat = mixer->GetFormat();
    mSavedMixerBufferSize = mixer->GetCurrentBufferSize();
    mMixerSettingsSaved = true;
    WAVEFORMATEX renderFormat = mSavedMixerFormat;
    renderFormat.nSamplesPerSec = std::max<DWORD>(format->wfx.nSamplesPerSec, 44100);
    renderFormat.nAvgBytesPerSec = renderFormat.nSamplesPerSec * renderFormat.nBlockAlign;
    LogFmtA("Changing mixdown sample rate to %i", static_cast<int>(renderFormat.nSamplesPerSec));
    mixer->SetFormat(&renderFormat);
    const int bufferBytes = mixer->GetFormat().nBlockAlign * GetRenderBufferSamples();
    LogFmtA("Changing mixdown buffer size to %i", bufferBytes);
    mixer->SetCurrentBufferSize(bufferBytes);
    mixer->Unlock();
    mixer->SendNotification(recnotify::kMixerOpened, nullptr);

    mThreadID = 0xFFFFFFFFu;
    try
    {
        mThread = std::thread([this] { RenderThreadWorker2(); });
    }
    catch (...)
    {
        mThreadID = 0;
        RestoreMixerSettings();
        Log("CRenderWorker::Start - the render thread could not be created");
        return 0;
    }
    while (mStarted.load() == 0)
        Sleep(5);
    return mLastError == RWERR_None ? 1 : 0;
}

int CRenderWorker::GetRenderBufferSamples()
{
    const double mixerRate = mMixer ? mMixer->GetFormat().nSamplesPerSec : 44100.0;
    const int shift = WholeShift(mFormat ? mFormat->wfx.nSamplesPerSec : 44100);
    const int k = shift < 0 ? 5 : shift;
    return static_cast<int>(mixerRate * 0.01 * static_cast<double>(1 << k));
}

void CRenderWorker::RenderThreadWorker2()
{
    try
    {
        InstallEngineSETranslator();
        Worker();
    }
    catch (...)
    {
        ReportEngineThreadException("RenderThreadWorker2");
        // Waiters must not hang: the render is over.
        if (mWriter)
            DeleteRefObject(&mWriter);
        if (mLastError == RWERR_None)
            mLastError = RWERR_File;
        RestoreMixerSettings();
        mThreadID = 0;
        mStarted = 1;
        mWorking = 0;
    }
}

int CRenderWorker::RenderThroughMixer(tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, double startTime)
{
    return mMixer->MixToDataSink(mGroup, &CRenderWorker::RenderDataSinkCallback, this, format, endTime,
                                 bytesPerBuffer, 0, mSoloTrackID, startTime, mDryStem);
}

int CRenderWorker::Worker()
{
    mThreadID = GetCurrentThreadId();
    mWorking = 1;
    mStarted = 1;
    mCurrentTrack = 0;
    mMsMixed = 0.0;
    mPosition = mEndTime > 0.0 ? mStartTime : 0.0;
    int result = 0;
    const bool started = StartTrackN(0) != 0;
    if (started)
    {
        tWAVEFORMATEX renderFormat = mFormat->wfx;
        renderFormat.cbSize = 0;
        const DWORD rate = mFormat->wfx.nSamplesPerSec;
        const int shift = WholeShift(rate);
        const double frames = shift < 0 ? 500.0 : rate * 0.01 * static_cast<double>(1 << shift);
        const LONG blockBytes = static_cast<LONG>(frames * mFormat->wfx.nBlockAlign);
        if (RenderThroughMixer(&renderFormat, mTotalLength, blockBytes, mStartTime + mFirstTrackStart) != 0 &&
            mLastError == RWERR_None)
        {
            EndTrackN(mCurrentTrack);
            result = 1;
        }
    }
    if (mWriter)
    {
        if (started)
            EndTrackN(mCurrentTrack);
        else
            DeleteRefObject(&mWriter);
    }
    RestoreMixerSettings();
    mThreadID = 0;
    mWorking = 0;
    return result;
}

void CRenderWorker::RestoreMixerSettings()
{
    if (!mMixerSettingsSaved || mMixer == nullptr)
        return;
    mMixer->Lock();
    mMixer->SetFormat(&mSavedMixerFormat);
    mMixer->SetCurrentBufferSize(mSavedMixerBufferSize);
    mMixerSettingsSaved = false;
    mMixer->Unlock();
    mMixer->SendNotification(recnotify::kMixerOpened, nullptr);
}

int CRenderWorker::StartTrackN(int n)
{
    Lock();
    LogFmtA("CRenderWorker::StartTrackN()  - Enter For Track %d", n);
    LogFmtA("CWizWorking::StartTrack - Starting track %d", n);
    mWriter = NewCConv2FileObj(mFileType, 0);
    mMusicInfo = TMusicInfo{};
    if (_renderWorkerTrackStruct* record = n < mTracks.NumTracks() ? mTracks.GetTrack(n) : nullptr)
    {
        CopyText(mMusicInfo.title, sizeof(mMusicInfo.title), record->title);
        CopyText(mMusicInfo.artist, sizeof(mMusicInfo.artist), record->artist);
        CopyText(mMusicInfo.album, sizeof(mMusicInfo.album), record->album);
        CopyText(mMusicInfo.genreText, sizeof(mMusicInfo.genreText), record->genre);
        CopyText(mMusicInfo.comment, sizeof(mMusicInfo.comment), record->comment);
        CopyText(mMusicInfo.copyright, sizeof(mMusicInfo.copyright), record->copyright);
        CopyText(mMusicInfo.encoder, sizeof(mMusicInfo.encoder), mEncoderStr);
        mMusicInfo.year = record->year;
        mMusicInfo.genreIndex = record->genreNumber;
        mMusicInfo.track = record->trackNumber;
        mMusicInfo.totalTracks = mTracks.NumTracks();
        mCurrentTrackEnd = record->endTime;
    }
    else if (mEndTime > 0.0)
        mCurrentTrackEnd = mEndTime;
    mTagType = mWriteTags && mFileType < kConvNone ? kTagKinds[mFileType] : kTagNone;
    mMusicInfo.tagType = mTagType;

    char path[1024] = {};
    if (mPerTrackFiles)
        DetermineFilePath(n, FolderOf(mTargetPath).c_str(), path, &mTracks, mFileType, mWriteTags, mArtistInName,
                          mArtistFolder, mAlbumInName, mNumberInName);
    else
        CopyText(path, sizeof(path), mTargetPath);
    LogFmtA("CRenderWorker::StartTrack - Output file: %s", path);

    tWAVEFORMATEX input = mFormat->wfx;
    input.wFormatTag = 1;
    input.cbSize = 0;
    int result = 0;
    if (mWriter == nullptr || mWriter->Create(path, mFormat, &input, mWriteTags ? &mMusicInfo : nullptr) == 0)
    {
        LogFmtA("CRenderWorker::StartTrackN - Cannot create conversion target file '%s'.", path);
        mLastError = RWERR_File;
        CopyText(mLastErrorText, sizeof(mLastErrorText), TextWithPath("RW_ErrFile", path).c_str());
        if (mWriter)
            DeleteRefObject(&mWriter);
    }
    else
    {
        mCreatedFiles.PushBackList(path);
        mWriter->ReserveTagSpace();
        CopyText(mLastExportFolder, sizeof(mLastExportFolder), FolderOf(path).c_str());
        char creating[128] = {};
        SndEngLoadString("RW_Creating", creating, sizeof(creating));
        const std::string name = NameOf(path);
        if (mTracks.NumTracks() > 0)
            std::snprintf(mProgressText, sizeof(mProgressText), "%s ( %d / %d ) %s", creating,
                          mForceListValues ? mForcedIndex : n + 1,
                          mForceListValues ? mForcedCount : mTracks.NumTracks(), name.c_str());
        else
            std::snprintf(mProgressText, sizeof(mProgressText), "%s %s", creating, name.c_str());
        result = 1;
    }
    LogFmtA("CRenderWorker::StartTrack - EXIT for track %d", n);
    Unlock();
    return result;
}

void CRenderWorker::EndTrackN(int n)
{
    Lock();
    LogFmtA("CRenderWorker::EndTrackN()  - Enter For Track %d", n);
    if (mWriter && mWriter->IsOpen())
    {
        const std::string path = mWriter->FilePath();
        mWriter->EndWriteStream();
        int done = 0;
        mWriter->FinalData(path.c_str(), mMusicInfo.encoder, &done, &mMusicInfo);
        mWriter->Close();
        if (mFileType != kConvWav && mTagType != kTagNone)
            mWriter->WriteTag(path.c_str(), mMusicInfo.encoder, &mMusicInfo, mWriter);
    }
    if (mWriter)
        DeleteRefObject(&mWriter);
    LogFmtA("CRenderWorker::EndTrackN()  - EXIT For Track %d", n);
    Unlock();
}

bool CRenderWorker::WriteToWriter(char* data, LONG length)
{
    if (length <= 0)
        return true;
    if (mWriter == nullptr)
        return true; // a later track whose file could not be created: its data is dropped
    DWORD consumed = 0;
    if (mWriter->WriteStreamData(data, static_cast<DWORD>(length), &consumed) >= 0)
        return true;
    const std::string path = mWriter->FilePath();
    LogFmtA("CRenderWorker - writing %d bytes to '%s' failed; the render stops", static_cast<int>(length),
            path.c_str());
    mLastError = RWERR_File;
    CopyText(mLastErrorText, sizeof(mLastErrorText), TextWithPath("RW_ErrFile", path.c_str()).c_str());
    mKeepGoing = 0;
    return false;
}

LONG CRenderWorker::WriteDataToFiles(char* data, LONG length)
{
    const double perSecond = mFormat->wfx.nAvgBytesPerSec;
    const int align = std::max<int>(mFormat->wfx.nBlockAlign, 1);
    const double d = perSecond > 0 ? length * 1000.0 / perSecond : 0.0;
    const double end = mCurrentTrackEnd - mFirstTrackStart;
    auto bytesUntilEnd = [&]() {
        LONG bytes = static_cast<LONG>((end - mPosition) * perSecond * 0.001);
        bytes -= bytes % align;
        return std::clamp<LONG>(bytes, 0, length);
    };
    // Several files only in per-track mode: one target path never gets re-created.
    if (mPerTrackFiles && mTracks.NumTracks() > 1 && mCurrentTrack < mTracks.NumTracks() - 1 &&
        mPosition + d > end)
    {
        const LONG split = bytesUntilEnd();
        if (split > 0 && !WriteToWriter(data, split))
            return 0;
        EndTrackN(mCurrentTrack);
        ++mCurrentTrack;
        if (StartTrackN(mCurrentTrack) == 0)
            return 0;
        if (!WriteToWriter(data + split, length - split))
            return split;
        return length;
    }
    if (mEndTime > 0.0 && mPosition + d > end)
    {
        const LONG bytes = bytesUntilEnd();
        mKeepGoing = 0;
        return WriteToWriter(data, bytes) ? bytes : 0;
    }
    return WriteToWriter(data, length) ? length : 0;
}

TDataWriteCode CRenderWorker::MixCallback(char* data, LONG& length)
{
    Lock();
    WriteDataToFiles(data, length);
    TDataWriteCode answer = DATAWRITE_Stop;
    if (mKeepGoing.load() && length > 0)
    {
        const double ms = length * 1000.0 / std::max<double>(mFormat->wfx.nAvgBytesPerSec, 1.0);
        mMsMixed += ms;
        mPosition += ms;
        answer = DATAWRITE_Continue;
    }
    Unlock();
    return answer;
}

TDataWriteCode CRenderWorker::RenderDataSinkCallback(char* data, LONG& length, void* user)
{
    return user ? static_cast<CRenderWorker*>(user)->MixCallback(data, length) : DATAWRITE_Stop;
}

void CRenderWorker::Abort(int deleteFiles)
{
    Log("CRenderWorker::Abort  Enter");
    mKeepGoing = 0;
    while (mWorking.load() && mThread.joinable())
        Sleep(50);
    Log("CRenderWorker::Abort  Exit");
    if (deleteFiles)
        for (int i = 0; i < mCreatedFiles.Count(); ++i)
            if (const char* path = mCreatedFiles.Index(i))
                ::unlink(path);
    mCreatedFiles.DeleteStringList();
}

void CRenderWorker::CleanUp()
{
    mWorking = 0;
    if (mThread.joinable())
        mThread.join();
    mThreadID = 0;
    mCreatedFiles.DeleteStringList();
}

double CRenderWorker::Progress()
{
    Lock();
    const double span = mTotalLength - mStartTime;
    const double progress = mTotalLength == 0.0 || span == 0.0 ? 0.0 : mMsMixed / span;
    Unlock();
    return progress;
}

void CRenderWorker::ProgressText(char* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        return;
    Lock();
    CopyText(buffer, static_cast<size_t>(length), mProgressText);
    Unlock();
}

void CRenderWorker::LastExportFolder(char* buffer)
{
    if (buffer == nullptr)
        return;
    Lock();
    CopyText(buffer, 260, mLastExportFolder);
    Unlock();
}

void CRenderWorker::ForceListValues(int index, int count)
{
    mForceListValues = true;
    mForcedIndex = index;
    mForcedCount = count;
}

void CRenderWorker::DoNotForceListValues()
{
    mForceListValues = false;
}

void CRenderWorker::SetEncoderStr(const char* text)
{
    CopyText(mEncoderStr, sizeof(mEncoderStr), text);
}
