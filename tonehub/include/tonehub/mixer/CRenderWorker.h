// The render worker: renders the project (or one track) to audio files on a
// thread of its own through the mixer's data sink, one file for the whole
// render or one per track record, with tags, progress and the user's target
// format settings of the five file types.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CTrackRenderList.h"
#include "tonehub/sounds/CConv2FileFormat.h"
#include "tonehub/sounds/TMusicInfo.h"
#include "utilities/CLock.h"
#include "utilities/CStringList.h"

#include <atomic>
#include <thread>

class CConv2FileObj;
class CSoundGroup;

enum TRenderWorkerError : std::int32_t
{
    RWERR_None = 0,
    RWERR_File = 1, // a target file could not be created or written
};

class CRenderWorker : public CLock
{
public:
    CRenderWorker();
    virtual ~CRenderWorker();
    CRenderWorker(const CRenderWorker&) = delete;
    CRenderWorker& operator=(const CRenderWorker&) = delete;

    // 1 when the render started, 0 when refused or failed.
    int Start(int perTrackFiles, CSoundGroup* group, CTrackRenderList* tracks, const char* targetPath,
              CPCMMixer* mixer, _tFileConversionTypedef fileType, CConv2FileFormat* format, int writeTags,
              int artistInName, int artistFolder, int albumInName, int numberInName, std::uint32_t soloTrackID,
              double startTime, int dryStem, double endTime);
    void Abort(int deleteFiles);
    void CleanUp();
    int Working() const { return mWorking; }
    double Progress();
    void ProgressText(char* buffer, int length);
    int CurrentTrack() const { return mCurrentTrack; }
    TRenderWorkerError LastError() const { return mLastError; }
    const char* LastErrorStr() const { return mLastErrorText; }
    void LastExportFolder(char* buffer);
    void ForceListValues(int index, int count);
    void DoNotForceListValues();
    void SetEncoderStr(const char* text);

    // File naming and format settings.
    void DetermineFilePath(int trackIndex, const char* folder, char* outputPath, CTrackRenderList* tracks,
                           _tFileConversionTypedef fileType, int writeTags, int artistInName, int artistFolder,
                           int albumInName, int numberInName);
    bool ReadFormatPrefs(const char* keyPath, const char* prefix);
    bool SaveFormatPrefs(const char* keyPath, const char* prefix);
    CConv2FileFormat* FormatDetails(_tFileConversionTypedef fileType);
    _tFileConversionTypedef GetLastFormat() const { return mLastFormat; }
    void SetLastFormatUsed(_tFileConversionTypedef fileType);
    void GetFormatString(_tFileConversionTypedef fileType, char* buffer, int length);
    bool GetPresetFormat(_tFileConversionTypedef fileType, int preset, CConv2FileFormat* format);
    double MBNeededForTime(_tFileConversionTypedef fileType, std::uint32_t time);
    bool DoFormatDetailsDialog(HWND parent);

    // The extension of a file type (".WAV" ...), empty for none.
    static const char* FileTypeExtension(_tFileConversionTypedef fileType);

    // The data sink's callback: one rendered block (mixing thread).
    TDataWriteCode MixCallback(char* data, LONG& length);
    static TDataWriteCode RenderDataSinkCallback(char* data, LONG& length, void* user);

    // The plain fields the main program polls.
    std::atomic<int> mWorking{0};
    std::atomic<TRenderWorkerError> mLastError{RWERR_None};

protected:
    // Renders through the mixer's data sink; blocks until the render ends. Non-zero on success.
    virtual int RenderThroughMixer(tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, double startTime);
    int StartTrackN(int track);
    void EndTrackN(int track);
    LONG WriteDataToFiles(char* data, LONG length);
    int GetRenderBufferSamples();
    int Worker();
    void RenderThreadWorker2();
    // Writes bytes to the current file; false (and the render stops with RWERR_File) on a failed write.
    bool WriteToWriter(char* data, LONG length);
    void RestoreMixerSettings();

    std::atomic<int> mStarted{0};
    int mPerTrackFiles = 0;
    CSoundGroup* mGroup = nullptr;
    CTrackRenderList mTracks;
    CPCMMixer* mMixer = nullptr;
    _tFileConversionTypedef mFileType = kConvNone;
    CConv2FileFormat* mFormat = nullptr;
    int mWriteTags = 1;
    int mArtistFolder = 1;
    int mArtistInName = 1;
    int mAlbumInName = 1;
    int mNumberInName = 1;
    std::uint32_t mSoloTrackID = 0;
    double mFirstTrackStart = 0.0;
    double mEndTime = -1.0;
    double mTotalLength = 0.0;
    double mStartTime = 0.0;
    int mDryStem = 0;
    char mProgressText[2048] = {};
    char mLastExportFolder[260] = {};
    char mLastErrorText[2048] = {};
    char mTargetPath[260] = {};
    CConv2FileObj* mWriter = nullptr;
    double mMsMixed = 0.0;
    double mPosition = 0.0;
    int mCurrentTrack = 0;
    double mCurrentTrackEnd = 0.0;
    TMusicInfo mMusicInfo{};
    _tTagTypedef mTagType = kTagNone;
    char mEncoderStr[260] = "Orvendale";
    std::atomic<int> mKeepGoing{1};
    std::thread mThread;
    std::atomic<DWORD> mThreadID{0};
    CStringList mCreatedFiles;
    bool mForceListValues = false;
    int mForcedIndex = 0;
    int mForcedCount = 0;
    _tFileConversionTypedef mLastFormat = kConvMp3;
    CConv2FileFormat mFormats[5];
    // The mixer's settings before the render, restored after it.
    WAVEFORMATEX mSavedMixerFormat{};
    int mSavedMixerBufferSize = 0;
    bool mMixerSettingsSaved = false;
};
