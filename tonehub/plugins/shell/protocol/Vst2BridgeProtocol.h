// What travels between the engine and the VST 2 bridge program: the 16-byte
// request, the message numbers, the payload layouts and the command line.
// Payloads travel in shared memory whose descriptor goes with the request;
// the request's wparam names the mapping (a per-connection number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vst2bridge
{
enum Message : std::uint32_t
{
    WM_VSTSHELL_DEBUGSTRING = 1025,
    WM_VSTSHELL_SETWINDOW = 1026,
    WM_VSTSHELL_EXITNOW = 1027,
    WM_VSTSHELL_OPENPLUGIN = 1028,
    WM_VSTSHELL_GETMAGIC = 1029,
    WM_VSTSHELL_GETNUMPROGRAMS = 1030,
    WM_VSTSHELL_GETNUMPARAMS = 1031,
    WM_VSTSHELL_GETNUMINPUTS = 1032,
    WM_VSTSHELL_GETNUMOUTPUTS = 1033,
    WM_VSTSHELL_GETFLAGS = 1034,
    WM_VSTSHELL_GETINITIALDELAY = 1035,
    WM_VSTSHELL_GETREALQUALITIES = 1036,
    WM_VSTSHELL_GETOFFQUALITIES = 1037,
    WM_VSTSHELL_GETIORATIO = 1038,
    WM_VSTSHELL_GETUNIQUEID = 1039,
    WM_VSTSHELL_GETVERSION = 1040,
    WM_VSTSHELL_DISPATCHER = 1041,
    WM_VSTSHELL_AUDIOMASTER = 1042,
    WM_VSTSHELL_PROCESSREPLACING = 1043,
    WM_VSTSHELL_PROCESS = 1044,
    WM_VSTSHELL_SETPARAMETER = 1045,
    WM_VSTSHELL_GETPARAMETER = 1046,
    WM_VSTSHELL_GETCHUNKSIZE = 1047,
    WM_VSTSHELL_GETVSTPATH = 1048,
    WM_VSTSHELL_IDLE = 1049,
    WM_VSTSHELL_EDITIDLE = 1050,
};

constexpr std::int32_t kDebugStringAnswer = 1157892370; // 0x45040912

#pragma pack(push, 1)
struct Request
{
    std::uint32_t message;
    std::uint32_t wparam;
    std::int32_t lparam;
    std::uint8_t wantReply;
    std::uint8_t zero[3];
};
#pragma pack(pop)
static_assert(sizeof(Request) == 16);

// Dispatcher payload (1041).
namespace dispatch
{
constexpr std::size_t kOpcode = 0, kIndex = 4, kValue = 8, kWindow = 12, kOpt = 16, kRect = 20, kText = 28,
                      kPins = 92, kDataLength = 220, kData = 224;
constexpr std::size_t kHeaderSize = 224;
constexpr std::size_t kTextSize = 64, kPinsSize = 128, kEventSize = 32;
} // namespace dispatch

// Host callback record (1042) of the 64-bit and the 32-bit bridge.
struct CallbackLayout
{
    std::size_t ptr, ptrSize, opt, text, timeInfo, eventCount, events, baseSize;
};
constexpr CallbackLayout kCallback64{16, 8, 24, 28, 96, 184, 188, 192};
constexpr CallbackLayout kCallback32{12, 4, 16, 20, 88, 176, 180, 184};
constexpr std::size_t kCallbackTextSize = 164;

// The text area of requests that carry a string: at most this many bytes.
constexpr std::size_t kStringLimit = 64;
constexpr std::size_t kPathPayload = 260;
constexpr std::size_t kMaxPluginPath = 264;
// Bounds on what a peer may ask for.
constexpr std::int32_t kMaxPayload = 64 << 20;
constexpr std::int32_t kMaxEvents = 65536;
constexpr std::int32_t kMaxChannels = 256;

// Audio block (1043, 1044): frames, then inputs, then outputs.
inline std::size_t AudioBlockSize(int inputs, int outputs, int frames)
{
    return (std::size_t(inputs) + std::size_t(outputs)) * std::size_t(frames) * 4 + 4;
}

// Descriptors the bridge finds in place when it starts.
constexpr int kEngineRequestChannel = 3; // the engine's requests ("-OUT")
constexpr int kBridgeRequestChannel = 4; // the bridge's requests ("-IN")

// Command line after the program path.
struct CommandLine
{
    unsigned long long shellId = 0;
    long long enginePid = 0;
    int scanFlag = 0;
    int logging = 0;
    std::string logName, logFolder;
    int comModel = -1; // 0 multithreaded, 2 apartment-threaded, -1 none

    std::vector<std::string> ToArguments() const;
    // False when fewer than four values came or a number is not a number.
    static bool Parse(const std::vector<std::string>& args, CommandLine& out);
    bool LoggingOn() const { return logging > 0 && !logName.empty() && !logFolder.empty(); }
    // The log file: folder (with a '/' added), name, shell number, "-VST2.txt".
    std::string LogFilePath() const;
};
} // namespace vst2bridge
