// The engine's layer between the mixer and the ASIO driver: reads and caches
// what the driver offers, chooses the channels that get buffers, creates them
// and serves the driver's callbacks (the buffer switch mixes every used output
// pair straight into the driver's buffers under the engine lock and hands the
// wanted inputs to the recorder). One driver per process.
#pragma once

#include "platform/audio/asio.h"

#include <cstdint>

// The mixer's copy of the driver information.
struct AsioDriverCache
{
    std::int32_t valid;
    ASIODriverInfo driverInfo;
    std::int32_t recordingChannels;
    std::int32_t inputChannels;
    std::int32_t outputChannels;
    ASIOChannelInfo inputInfos[256];
    ASIOChannelInfo outputInfos[256];
};

namespace ASIOHost
{
// The process-wide state the mixer fills before ASIOInit and reads after.
struct State
{
    ASIODriverInfo driverInfo;
    std::int32_t inputChannels;
    std::int32_t outputChannels;
    ASIOChannelInfo inputInfos[256];
    ASIOChannelInfo outputInfos[256];
    std::int32_t minSize;
    std::int32_t maxSize;
    std::int32_t preferredSize;
    std::int32_t granularity;
    double sampleRate;
    bool postOutput;
    std::int32_t inputLatency;
    std::int32_t outputLatency;
    ASIOBufferInfo bufferInfos[512];
    ASIOChannelInfo bufferChannelInfos[512];
    double nanoSeconds;
    double samples;
    double timeCodeSamples;
    ASIOTime timeInfo;
    std::uint32_t systemReferenceTime;
    ASIOCallbacks callbacks;
    // Shared with the driver's thread: stopRequested, stopped, samplePositionValid
    // and samplePosition are read and written only through atomic operations.
    std::int32_t stopRequested;
    bool samplePositionValid;
    bool recordingLatencyPassed;
    std::int64_t samplePosition; // the last position the driver's callback was given
    char* inputBlock;
    std::int32_t inputBlockBytes;
    std::int32_t bufferSize;
    std::int32_t latencyCountdown;
    std::int32_t latencySkip;
    std::int32_t bufferCount;
    std::int32_t latencyRemainder;
    std::int32_t totalFrames;
    std::int32_t stopped; // ASIOStopped: 1 while the driver is not running
    std::int32_t latencyBuffers;
};

State& GetState();
// The mixer's format for a driver sample type: tag (1 PCM, 3 float), bits and
// byte order; false for a type the mixer cannot write.
bool FormatForSampleType(ASIOSampleType type, std::uint16_t& tag, std::uint16_t& bits, bool& bigEndian);
// Sets the log-once flag: later reads do not list the input channels again.
void SetLogOnce(bool once);

int InitStaticData();
// The names the mixer's side uses for the same steps.
inline int ReadDriverInfo() { return InitStaticData(); }
// The input count of 1 is cached as 2 recording channels.
void CopyInfoToCache(AsioDriverCache* cache);
int GetPreferredBufferSize();
int CreateAsioBuffers(int frames);
void ResetRecordingLatency();
inline void ResetCounters() { ResetRecordingLatency(); }
// 0 while the driver is stopped.
std::int64_t GetSamplePosition();
// The driver's position whether or not the callback mixes yet.
std::int64_t GetDriverSamplePosition();
// The callback mixes only while the driver is not marked stopped.
bool IsStopped();
void SetStopped(bool stopped);
// Asks the callback to stop mixing; it answers by marking the driver stopped.
void RequestStop();
void bufferSwitch(std::int32_t index, ASIOBool directProcess);
ASIOTime* bufferSwitchTimeInfo(ASIOTime* time, std::int32_t index, ASIOBool directProcess);
std::int32_t asioMessages(std::int32_t selector, std::int32_t value, void* message, double* opt);
void sampleRateChanged(ASIOSampleRate rate);
} // namespace ASIOHost
