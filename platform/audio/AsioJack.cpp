#include "platform/audio/asio.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr const char* kDriverName = "JACK";

struct BufferChannel
{
    bool input = false;
    int channel = 0;
    jack_port_t* port = nullptr;
    float* halves[2] = {nullptr, nullptr};
};

// The one driver of the process.
struct JackDriver
{
    std::recursive_mutex lock;
    bool loaded = false;
    jack_client_t* client = nullptr;
    std::vector<std::string> inputs;  // physical capture ports: our input channels
    std::vector<std::string> outputs; // physical playback ports: our output channels
    double rate = 0.0;
    std::atomic<jack_nframes_t> serverFrames{0};
    // Buffers (changed only while not running).
    std::vector<BufferChannel> channels;
    std::vector<float> storage;
    jack_nframes_t createdFrames = 0;
    ASIOCallbacks* callbacks = nullptr;
    bool timeInfo = false;
    std::atomic<bool> running{false};
    std::atomic<bool> serverGone{false};
    int half = 0;
    std::atomic<std::int64_t> position{0};
};

JackDriver& Driver()
{
    static JackDriver driver;
    return driver;
}

std::uint64_t NowNs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void Split(std::uint64_t value, ASIOSamples& out)
{
    out.hi = static_cast<std::uint32_t>(value >> 32);
    out.lo = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
}

std::vector<std::string> Ports(jack_client_t* client, unsigned long flags)
{
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (ports)
    {
        for (const char** p = ports; *p; ++p)
            names.emplace_back(*p);
        jack_free(ports);
    }
    return names;
}

// A driver message to the host, asking first whether it knows the selector.
void Message(std::int32_t selector, std::int32_t value)
{
    JackDriver& d = Driver();
    ASIOCallbacks* callbacks = d.callbacks;
    if (callbacks == nullptr || callbacks->asioMessage == nullptr)
        return;
    if (selector != kAsioResetRequest && callbacks->asioMessage(kAsioSelectorSupported, selector, nullptr, nullptr) == 0)
        selector = kAsioResetRequest;
    callbacks->asioMessage(selector, value, nullptr, nullptr);
}

// JACK's real-time thread: one buffer switch per cycle, in place.
int Process(jack_nframes_t frames, void*)
{
    JackDriver& d = Driver();
    const bool live = d.running.load(std::memory_order_acquire) && frames == d.createdFrames && d.callbacks != nullptr;
    if (!live)
    {
        for (BufferChannel& c : d.channels)
            if (!c.input)
                std::memset(jack_port_get_buffer(c.port, frames), 0, frames * sizeof(float));
        return 0;
    }
    const int half = d.half;
    for (BufferChannel& c : d.channels)
        if (c.input)
            std::memcpy(c.halves[half], jack_port_get_buffer(c.port, frames), frames * sizeof(float));
    if (d.timeInfo && d.callbacks->bufferSwitchTimeInfo)
    {
        ASIOTime time{};
        time.timeInfo.speed = 1.0;
        time.timeInfo.sampleRate = d.rate;
        time.timeInfo.flags = kSystemTimeValid | kSamplePositionValid | kSampleRateValid;
        Split(NowNs(), time.timeInfo.systemTime);
        Split(static_cast<std::uint64_t>(d.position.load()), time.timeInfo.samplePosition);
        d.callbacks->bufferSwitchTimeInfo(&time, half, ASIOTrue);
    }
    else if (d.callbacks->bufferSwitch)
        d.callbacks->bufferSwitch(half, ASIOTrue);
    for (BufferChannel& c : d.channels)
        if (!c.input)
            std::memcpy(jack_port_get_buffer(c.port, frames), c.halves[half], frames * sizeof(float));
    d.position.fetch_add(frames);
    d.half = half ^ 1;
    return 0;
}

int BufferSizeChanged(jack_nframes_t frames, void*)
{
    JackDriver& d = Driver();
    d.serverFrames = frames;
    if (d.createdFrames != 0 && frames != d.createdFrames)
        Message(kAsioBufferSizeChange, static_cast<std::int32_t>(frames));
    return 0;
}

int RateChanged(jack_nframes_t rate, void*)
{
    JackDriver& d = Driver();
    if (d.rate != 0.0 && rate != d.rate)
    {
        d.rate = rate;
        if (d.callbacks && d.callbacks->sampleRateDidChange)
            d.callbacks->sampleRateDidChange(rate);
        Message(kAsioResetRequest, 0);
    }
    d.rate = rate;
    return 0;
}

void ServerShutdown(void*)
{
    JackDriver& d = Driver();
    d.serverGone = true;
    d.running = false;
    Message(kAsioResetRequest, 0);
}

void FreeBuffers(JackDriver& d)
{
    for (BufferChannel& c : d.channels)
        if (c.port && d.client && !d.serverGone)
            jack_port_unregister(d.client, c.port);
    d.channels.clear();
    d.storage.clear();
    d.createdFrames = 0;
    d.callbacks = nullptr;
}

bool Ready(JackDriver& d)
{
    return d.client != nullptr && !d.serverGone;
}
} // namespace

ASIOError ASIOInit(ASIODriverInfo* info)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (info)
    {
        info->driverVersion = 1;
        std::snprintf(info->name, sizeof(info->name), "%s", kDriverName);
        info->errorMessage[0] = 0;
    }
    if (!d.loaded)
        return ASE_NotPresent;
    if (d.client)
        return ASE_OK;
    jack_status_t status{};
    jack_client_t* client = jack_client_open("Palaveen", JackNoStartServer, &status);
    if (client == nullptr)
    {
        if (info)
            std::snprintf(info->errorMessage, sizeof(info->errorMessage), "No JACK server is running (status 0x%x).",
                          static_cast<unsigned>(status));
        return ASE_NotPresent;
    }
    d.client = client;
    d.serverGone = false;
    d.inputs = Ports(client, JackPortIsPhysical | JackPortIsOutput);
    d.outputs = Ports(client, JackPortIsPhysical | JackPortIsInput);
    d.rate = jack_get_sample_rate(client);
    d.serverFrames = jack_get_buffer_size(client);
    d.position = 0;
    jack_set_process_callback(client, Process, nullptr);
    jack_set_buffer_size_callback(client, BufferSizeChanged, nullptr);
    jack_set_sample_rate_callback(client, RateChanged, nullptr);
    jack_on_shutdown(client, ServerShutdown, nullptr);
    return ASE_OK;
}

ASIOError ASIOExit()
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (d.client == nullptr)
        return ASE_NotPresent;
    ASIOStop();
    FreeBuffers(d);
    jack_client_close(d.client);
    d.client = nullptr;
    d.inputs.clear();
    d.outputs.clear();
    d.rate = 0.0;
    return ASE_OK;
}

ASIOError ASIOStart()
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    if (d.channels.empty())
        return ASE_InvalidMode;
    if (d.running)
        return ASE_OK;
    d.half = 0;
    d.running = true;
    if (jack_activate(d.client) != 0)
    {
        d.running = false;
        return ASE_HWMalfunction;
    }
    for (const BufferChannel& c : d.channels)
    {
        const char* ours = jack_port_name(c.port);
        if (c.input)
            jack_connect(d.client, d.inputs[static_cast<size_t>(c.channel)].c_str(), ours);
        else
            jack_connect(d.client, ours, d.outputs[static_cast<size_t>(c.channel)].c_str());
    }
    return ASE_OK;
}

ASIOError ASIOStop()
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (d.client == nullptr)
        return ASE_NotPresent;
    if (!d.running && d.serverGone)
        return ASE_OK;
    const bool wasRunning = d.running.exchange(false);
    if (wasRunning && !d.serverGone)
        jack_deactivate(d.client); // returns once the current cycle has finished
    return ASE_OK;
}

ASIOError ASIOGetChannels(std::int32_t* numInputChannels, std::int32_t* numOutputChannels)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    if (numInputChannels)
        *numInputChannels = static_cast<std::int32_t>(d.inputs.size());
    if (numOutputChannels)
        *numOutputChannels = static_cast<std::int32_t>(d.outputs.size());
    return ASE_OK;
}

ASIOError ASIOGetLatencies(std::int32_t* inputLatency, std::int32_t* outputLatency)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    auto most = [&](const std::vector<std::string>& names, jack_latency_callback_mode_t mode) {
        jack_nframes_t latency = 0;
        for (const std::string& name : names)
            if (jack_port_t* port = jack_port_by_name(d.client, name.c_str()))
            {
                jack_latency_range_t range{};
                jack_port_get_latency_range(port, mode, &range);
                latency = std::max(latency, range.max);
            }
        return static_cast<std::int32_t>(latency);
    };
    if (inputLatency)
        *inputLatency = most(d.inputs, JackCaptureLatency);
    if (outputLatency)
        *outputLatency = most(d.outputs, JackPlaybackLatency);
    return ASE_OK;
}

ASIOError ASIOGetBufferSize(std::int32_t* minSize, std::int32_t* maxSize, std::int32_t* preferredSize,
                            std::int32_t* granularity)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    const auto frames = static_cast<std::int32_t>(d.serverFrames.load());
    if (minSize)
        *minSize = frames;
    if (maxSize)
        *maxSize = frames;
    if (preferredSize)
        *preferredSize = frames;
    if (granularity)
        *granularity = 0;
    return ASE_OK;
}

ASIOError ASIOCanSampleRate(ASIOSampleRate rate)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    return rate == d.rate ? ASE_OK : ASE_NoClock;
}

ASIOError ASIOGetSampleRate(ASIOSampleRate* rate)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    if (rate == nullptr)
        return ASE_InvalidParameter;
    *rate = d.rate;
    return ASE_OK;
}

ASIOError ASIOSetSampleRate(ASIOSampleRate rate)
{
    // The server's rate is fixed.
    return ASIOCanSampleRate(rate);
}

ASIOError ASIOGetSamplePosition(ASIOSamples* position, ASIOTimeStamp* timeStamp)
{
    JackDriver& d = Driver();
    if (!Ready(d))
        return ASE_NotPresent;
    if (position)
        Split(static_cast<std::uint64_t>(d.position.load()), *position);
    if (timeStamp)
        Split(NowNs(), *timeStamp);
    return ASE_OK;
}

ASIOError ASIOGetChannelInfo(ASIOChannelInfo* info)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    if (info == nullptr)
        return ASE_InvalidParameter;
    const std::vector<std::string>& ports = info->isInput ? d.inputs : d.outputs;
    if (info->channel < 0 || static_cast<size_t>(info->channel) >= ports.size())
        return ASE_InvalidParameter;
    const std::string& full = ports[static_cast<size_t>(info->channel)];
    const size_t colon = full.find(':');
    std::snprintf(info->name, sizeof(info->name), "%s",
                  (colon == std::string::npos ? full : full.substr(colon + 1)).c_str());
    info->channelGroup = 0;
    info->type = ASIOSTFloat32LSB;
    info->isActive = ASIOFalse;
    for (const BufferChannel& c : d.channels)
        if (c.input == (info->isInput != 0) && c.channel == info->channel)
            info->isActive = ASIOTrue;
    return ASE_OK;
}

ASIOError ASIOCreateBuffers(ASIOBufferInfo* bufferInfos, std::int32_t numChannels, std::int32_t bufferSize,
                            ASIOCallbacks* callbacks)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!Ready(d))
        return ASE_NotPresent;
    if (d.running)
        return ASE_InvalidMode;
    if (bufferInfos == nullptr || numChannels <= 0 || callbacks == nullptr)
        return ASE_InvalidParameter;
    if (bufferSize != static_cast<std::int32_t>(d.serverFrames.load()))
        return ASE_InvalidMode;
    FreeBuffers(d);
    for (std::int32_t i = 0; i < numChannels; ++i)
    {
        const ASIOBufferInfo& info = bufferInfos[i];
        const size_t count = info.isInput ? d.inputs.size() : d.outputs.size();
        if (info.channelNum < 0 || static_cast<size_t>(info.channelNum) >= count)
        {
            FreeBuffers(d);
            return ASE_InvalidParameter;
        }
    }
    d.storage.assign(static_cast<size_t>(numChannels) * 2 * static_cast<size_t>(bufferSize), 0.0f);
    for (std::int32_t i = 0; i < numChannels; ++i)
    {
        ASIOBufferInfo& info = bufferInfos[i];
        BufferChannel c;
        c.input = info.isInput != 0;
        c.channel = info.channelNum;
        char name[32];
        std::snprintf(name, sizeof(name), "%s_%d", c.input ? "in" : "out", c.channel + 1);
        c.port = jack_port_register(d.client, name, JACK_DEFAULT_AUDIO_TYPE, c.input ? JackPortIsInput : JackPortIsOutput,
                                    0);
        if (c.port == nullptr)
        {
            FreeBuffers(d);
            return ASE_HWMalfunction;
        }
        for (int h = 0; h < 2; ++h)
        {
            c.halves[h] = d.storage.data() + (static_cast<size_t>(i) * 2 + static_cast<size_t>(h)) * bufferSize;
            info.buffers[h] = c.halves[h];
        }
        d.channels.push_back(c);
    }
    d.createdFrames = static_cast<jack_nframes_t>(bufferSize);
    d.callbacks = callbacks;
    d.timeInfo = callbacks->asioMessage != nullptr &&
                 callbacks->asioMessage(kAsioSelectorSupported, kAsioSupportsTimeInfo, nullptr, nullptr) != 0 &&
                 callbacks->asioMessage(kAsioSupportsTimeInfo, 0, nullptr, nullptr) != 0;
    return ASE_OK;
}

ASIOError ASIODisposeBuffers()
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (d.client == nullptr)
        return ASE_NotPresent;
    ASIOStop();
    FreeBuffers(d);
    return ASE_OK;
}

ASIOError ASIOControlPanel()
{
    return ASE_NotPresent; // the server has no panel of ours
}

ASIOError ASIOOutputReady()
{
    return ASE_NotPresent; // outputs are copied in the same cycle
}

AsioDrivers::AsioDrivers() = default;

AsioDrivers::~AsioDrivers() = default;

std::int32_t AsioDrivers::asioGetNumDev()
{
    return 1;
}

std::int32_t AsioDrivers::asioGetDriverName(int index, char* name, int length)
{
    if (index != 0 || name == nullptr || length <= 0)
        return -1;
    std::snprintf(name, static_cast<size_t>(length), "%s", kDriverName);
    return 0;
}

bool AsioDrivers::loadDriver(const char* name)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (name == nullptr || std::strcmp(name, kDriverName) != 0)
        return false;
    d.loaded = true;
    return true;
}

void AsioDrivers::removeCurrentDriver()
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    ASIOExit();
    d.loaded = false;
}

bool AsioDrivers::getCurrentDriverName(char* name)
{
    JackDriver& d = Driver();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (!d.loaded || name == nullptr)
        return false;
    std::strcpy(name, kDriverName);
    return true;
}
