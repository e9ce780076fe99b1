// Writing the project as a video file: the pictures of the video track and
// the project's mix (rendered first to a WAV file) are encoded into one file
// through FFmpeg's libraries. The file is written under a temporary name in
// the target's folder and renamed when complete; a cancelled or failed export
// leaves no file behind.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CProject;

// The pictures of the export, asked for in time order.
class IVideoFrameSource
{
public:
    virtual ~IVideoFrameSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // How long the pictures last (seconds).
    virtual double LengthSeconds() const = 0;
    // Fills rgb (Width() * Height() * 3 bytes, rows from the top) with the
    // picture at seconds; false when the picture cannot be made.
    virtual bool FrameAt(double seconds, std::uint8_t* rgb) = 0;
};

// The export formats of the video menu: 0 WMV, 1 AVI, 2 MP4 (H.264).
enum class TVideoExportFormat
{
    WMV = 0,
    AVI = 1,
    MP4 = 2,
};

struct VideoExportJob
{
    std::string target;
    TVideoExportFormat format = TVideoExportFormat::MP4;
    // The project's mix; empty: no sound stream.
    std::string audioWav;
    int framesPerSecond = 30;
    int videoBitRate = 4000000;
    int audioBitRate = 192000;
};

enum class TVideoExportResult
{
    Done,
    Cancelled,
    Failed,
};

// The container and codec names of a format (for messages and checks).
struct VideoExportCodecs
{
    const char* container;
    const char* videoEncoder;
    const char* audioEncoder;
    const char* extension;
};
VideoExportCodecs CodecsOf(TVideoExportFormat format);
// The format an export menu command number (0, 1, 2) stands for; false for another number.
bool VideoExportFormatOf(int number, TVideoExportFormat& format);
// Encoders need even picture sizes: an odd size is rounded down (at least 2).
int EvenVideoSize(int size);

// Encodes the job. keepGoing gets the progress (0 to 1) and returns false to
// cancel. Runs on any thread; the source is only used from it.
TVideoExportResult ExportVideo(const VideoExportJob& job, IVideoFrameSource& source,
                               const std::function<bool(double progress)>& keepGoing, std::string& error);

// The pictures of video files placed on a time line; where no clip plays the
// picture is the background colour.
class CVideoClipFrames : public IVideoFrameSource
{
public:
    struct Placement
    {
        std::string path;
        double startSeconds = 0.0;
        // The clip's end on the time line (<= start: the file's own length).
        double endSeconds = 0.0;
        // Where in the file the clip begins.
        double offsetSeconds = 0.0;
    };
    CVideoClipFrames(int width, int height, std::uint32_t backgroundRGB);
    ~CVideoClipFrames() override;
    // False with an error when the file has no readable picture stream.
    bool AddClip(Placement placement, std::string& error);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    double LengthSeconds() const override;
    bool FrameAt(double seconds, std::uint8_t* rgb) override;

private:
    class Decoder;
    struct Clip
    {
        Placement placement;
        std::unique_ptr<Decoder> decoder;
    };
    int m_width;
    int m_height;
    std::uint32_t m_background;
    std::vector<Clip> m_clips;
};

// Runs an export on its own thread; the message thread polls Progress() and
// may Cancel().
class CVideoExportWorker : public juce::Thread
{
public:
    CVideoExportWorker(VideoExportJob job, std::unique_ptr<IVideoFrameSource> source);
    ~CVideoExportWorker() override;
    void run() override;
    double Progress() const { return m_progress.load(); }
    void Cancel() { m_cancel.store(true); }
    bool Finished() const { return m_finished.load(); }
    TVideoExportResult Result() const { return m_result; }
    const std::string& Error() const { return m_error; }

private:
    VideoExportJob m_job;
    std::unique_ptr<IVideoFrameSource> m_source;
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    TVideoExportResult m_result = TVideoExportResult::Failed;
    std::string m_error;
};

// The project's mix for the export: rendered quietly into wavPath with the
// status line from status. False when the render failed or was cancelled
// (cancelled then says which).
bool CreateTempAudioFileForRendering(CProject& project, const std::string& wavPath,
                                     std::function<std::string()> status, bool& cancelled);
