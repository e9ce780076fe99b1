// What travels between the engine and the VST 3 host program: message
// frames with their string fields, the audio block, the settings blob, the
// plug-in description record and the command line. Shared by both ends.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vst3shell
{
// Message codes.
enum Code : std::int32_t
{
    AudioProcessorParameterChanged = 1,
    BringToFront = 2,
    Close = 3,
    CreateEditor = 4,
    CreateEditorFailed = 5,
    CreateEditorSucceeded = 6,
    DeleteAudioProcessorEditor = 7,
    Disable = 8,
    EffectDialogClosing = 9,
    Enable = 10,
    GetAutoParameterName = 11,
    GetAutoParameterValue = 12,
    GetChannelCount = 13,
    GetContainerWdoBounds = 14,
    GetEditorWdoBounds = 15,
    GetCurrentPosition = 16,
    GetFactoryPresetsList = 17,
    GetHeight = 18,
    GetInputChannelIndex = 19,
    GetNumAutoParameters = 20,
    GetOutputChannelIndex = 21,
    GetResetDetails = 22,
    GetWidth = 23,
    GetX = 24,
    GetY = 25,
    HasGui = 26,
    HideGui = 27,
    LatencySamples = 28,
    LoadFactoryPreset = 29,
    LoadFactoryPresetFailed = 30,
    LoadFactoryPresetSucceeded = 31,
    NumInputBuses = 32,
    NumOutputBuses = 33,
    NumOutputChannels = 34,
    Open = 35,
    OpenPluginFailed = 36,
    OpenPluginSucceeded = 37,
    OpenPluginDescription = 38,
    ParentDlgMoved = 39,
    PluginGainedFocus = 40,
    PluginLostFocus = 41,
    PluginSizeChanged = 42,
    ProcessData = 43,
    ProcessID = 44,
    QueryOutputBus = 45,
    QuerySubTrackChannelInfo = 46,
    Reset = 47,
    ResetAck = 48,
    ResetPlugin = 49,
    RestoreSettings = 50,
    RestoreSettingsFailed = 51,
    RestoreSettingsSucceeded = 52,
    RetrieveCurrentSettings = 53,
    RetrieveCurrentSettingsFailed = 54,
    ScanPlugin = 55,
    ScanPluginFail = 56,
    SendSizeNotification = 57,
    SetAutoParameter = 58,
    SetEditorScaleFactor = 59,
    SetEditorSize = 60,
    SetHostScaleFactor = 61,
    SetTopLeftPosition = 62,
    SetVisible = 63,
    ShouldReleaseOnReset = 64,
    ShowGui = 65,
    ShowGuiFailure = 66,
    StatusCheck = 67,
    TakeFocus = 68,
    TotalNumInputChannels = 69,
    TotalNumOutputChannels = 70,
    UnhideGui = 71,
    UpdatePosition = 72,
    UpdatePresetEffect = 73,
    UpdateZOrder = 74,
    WdoMessage = 75,
    LoadEffectsBank = 76,
    LoadEffectsBankSucceeded = 77,
    LoadEffectsBankFailed = 78,
    SetTrackProperties = 79,
};

// Longest string field, terminator included.
constexpr std::uint32_t kMaxStringBytes = 4096;
// Frames above this length are refused (the peer is then dropped).
constexpr std::uint64_t kMaxFrameLength = 64ull << 20;
// Audio blocks above this length are refused.
constexpr std::int32_t kMaxAudioBlock = 64 << 20;

// Protocol code page (0: the system's, UTF-8 here); set once per launch.
void SetProtocolCodePage(int codePage);
int ProtocolCodePage();

class Frame
{
public:
    // --- building
    void Begin(std::int32_t code, std::size_t expectedPayload = 0);
    void AppendBytes(const void* data, long long count);
    void AppendInt32(std::int32_t v) { AppendBytes(&v, 4); }
    void AppendInt64(std::int64_t v) { AppendBytes(&v, 8); }
    void AppendFloat(float v) { AppendBytes(&v, 4); }
    void AppendDouble(double v) { AppendBytes(&v, 8); }
    // UTF-8 text in; false (nothing appended) when it needs more than 4,096 bytes.
    bool AppendString(const std::string& text);
    // Writes the final length and the frame in one write.
    bool Send(int fd, int timeoutMs);
    const std::vector<char>& Bytes() const { return mData; }

    // --- receiving
    enum class ReceiveResult
    {
        Ok,
        TimedOut,  // nothing arrived (or the abort flag, or the peer ended)
        Broken,    // closed, partial, or refused: the channel must be dropped
    };
    ReceiveResult Receive(int fd, int timeoutMs, const std::atomic<bool>* abort = nullptr, pid_t peer = 0);
    // Takes a received frame from memory (length field included); same checks.
    ReceiveResult FromBytes(const void* data, std::size_t size);
    std::int32_t GetCode() const { return mCode; }
    std::uint64_t Length() const { return mLength; }

    // --- reading fields (false, nothing consumed, when the field does not fit)
    bool ReadBytes(void* out, std::size_t count);
    bool ReadInt32(std::int32_t& v) { return ReadBytes(&v, 4); }
    bool ReadInt64(std::int64_t& v) { return ReadBytes(&v, 8); }
    bool ReadFloat(float& v) { return ReadBytes(&v, 4); }
    bool ReadDouble(double& v) { return ReadBytes(&v, 8); }
    // Empty text when the count or the bytes are missing (a present count stays consumed).
    std::string ReadString();
    std::size_t Remaining() const;

private:
    std::vector<char> mData; // building: whole frame; receiving: payload (code first)
    std::size_t mWrite = 0;
    std::uint64_t mLength = 0;
    std::size_t mRead = 0;
    std::int32_t mCode = -1;
};

// --- audio block -----------------------------------------------------------------------
struct MidiEvent
{
    std::int32_t position = 0;
    std::vector<unsigned char> bytes;
};
// Builds a block; channels[c] null is written as zeros.
void BuildAudioBlock(std::vector<char>& out, const float* const* channels, int numChannels, int numSamples,
                     const std::vector<MidiEvent>& events);
std::size_t AudioBlockSize(int numChannels, int numSamples, const std::vector<MidiEvent>& events);

// A parsed block (body = the bytes after the 4-byte length).
struct AudioBlockView
{
    std::int32_t channels = 0, samples = 0, events = 0;
    const char* audio = nullptr; // channels * samples floats, may be short (see ChannelFits)
    const char* body = nullptr;
    std::size_t bodySize = 0;
    bool ChannelFits(int c) const;
    const float* Channel(int c) const { return reinterpret_cast<const float*>(audio) + std::size_t(c) * samples; }
    // Events in order, stopping at the first that does not fit.
    std::vector<MidiEvent> Events() const;
};
bool ParseAudioBlock(const char* body, std::size_t bodySize, AudioBlockView& view);

// --- settings blob ---------------------------------------------------------------------
struct SettingsBlob
{
    double version = 1.0;
    bool isProgramData = false;
    std::int32_t programIndex = -1;
    std::vector<char> data;
};
std::vector<char> BuildSettingsBlob(const SettingsBlob& blob);
// False when the blob is shorter than its header or dataSize is negative or
// runs past the blob.
bool ParseSettingsBlob(const void* bytes, std::size_t size, SettingsBlob& blob);

// --- plug-in description ---------------------------------------------------------------
struct Description
{
    std::string name, descriptiveName, formatName, category, manufacturer, version, fileOrIdentifier;
    std::string lastFileModTime, lastInfoUpdateTime;
    std::int32_t deprecatedUid = 0, uniqueId = 0, isInstrument = 0, numInputs = 0, numOutputs = 0,
                 hasSharedContainer = 0;
};
void AppendDescription(Frame& f, const Description& d);
bool ReadDescription(Frame& f, Description& d);
// Scan reply: count, then records; "INVALID_DESCR" entries skipped, an empty name ends the list.
std::vector<Description> ReadScanReply(Frame& f);

// --- reset settings the host program uses after an open --------------------------------
struct ResetSettings
{
    double sampleRate;
    int blockSize;
};
ResetSettings EffectiveResetSettings(double openRate, double knownRate, int knownBlock);

// --- command line ----------------------------------------------------------------------
struct CommandLine
{
    std::string mainChannel, audioChannel, notificationChannel;
    bool loggingRequested = false;
    std::string logPath, fileNameOnly;
    int codePage = 0;
    int comModel = -1; // 0 multithreaded, 2 apartment-threaded, -1 none
    std::string file, name, id, instrument, sampleRate;
    bool valid = false; // the "InitVST3" keyword was present

    std::vector<std::string> ToArguments() const;
    static CommandLine Parse(const std::vector<std::string>& args);
    bool HasPluginToOpen() const;
};
} // namespace vst3shell
