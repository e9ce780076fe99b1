// ASIO in the mixer: the driver list, loading, opening (rate, buffer size and
// the mixer's format from the driver's sample type), starting, stopping,
// closing, the control panel, the preference queries and driver resets.
#include "tonehub/mixer/CPCMMixer.h"

#include "MixerDeviceState.h"
#include "fileutil/Log.h"
#include "platform/winsync.h"
#include "tonehub/mixer/ASIOHost.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace
{
bool OnAppThread(const CPCMMixer* mixer)
{
    return GetCurrentThreadId() == mixer->GetAppThreadID();
}

ASIOError GuardedInit(ASIODriverInfo* info)
{
    try
    {
        return ASIOInit(info);
    }
    catch (const std::exception& e)
    {
        LogFmtA("ASIO Exception {%s} caught in call to ASIOInit().", e.what());
    }
    catch (...)
    {
        Log("ASIO Exception caught in call to ASIOInit().");
    }
    return ASE_NotPresent;
}

bool CacheBelongsToLoadedDriver(CPCMMixer::DeviceState& d)
{
    if (!d.asioCache.valid || !d.asioDrivers)
        return false;
    char name[32] = {};
    return d.asioDrivers->getCurrentDriverName(name) && std::strncmp(name, d.asioCache.driverInfo.name, 32) == 0;
}

std::string ChannelName(CPCMMixer::DeviceState& d, bool input, int channel, bool* exists)
{
    *exists = false;
    if (CacheBelongsToLoadedDriver(d))
    {
        const int count = input ? d.asioCache.inputChannels : d.asioCache.outputChannels;
        if (channel < 0 || channel >= count || channel >= 256)
            return {};
        *exists = true;
        const ASIOChannelInfo& info = input ? d.asioCache.inputInfos[channel] : d.asioCache.outputInfos[channel];
        return std::string(info.name, strnlen(info.name, 32));
    }
    ASIOChannelInfo info{};
    info.channel = channel;
    info.isInput = input ? ASIOTrue : ASIOFalse;
    if (ASIOGetChannelInfo(&info) != ASE_OK)
        return {};
    *exists = true;
    return std::string(info.name, strnlen(info.name, 32));
}
} // namespace

AsioDriverCache* CPCMMixer::GetAsioCache()
{
    return &Devices().asioCache;
}

std::int64_t CPCMMixer::GetAsioStartPosition() const
{
    return mDeviceState ? mDeviceState->asioStartPosition : 0;
}

std::int64_t CPCMMixer::GetAsioSampleOffset() const
{
    return mDeviceState ? mDeviceState->asioSampleOffset : 0;
}

void CPCMMixer::SetAsioSampleOffset(std::int64_t offset)
{
    Devices().asioSampleOffset = offset;
}

bool CPCMMixer::IsAsioResetPending() const
{
    return mDeviceState && mDeviceState->asioResetPending;
}

// --- Driver list and loading ---------------------------------------------------------------

int CPCMMixer::AsioQueryNumDevices()
{
    if (!OnAppThread(this))
        return 0;
    DeviceState& d = Devices();
    if (!d.asioDrivers)
        d.asioDrivers = std::make_unique<AsioDrivers>();
    return d.asioDrivers->asioGetNumDev();
}

bool CPCMMixer::AsioQueryDeviceInfo(int driver, int length, char* name)
{
    if (!OnAppThread(this) || name == nullptr || length <= 0)
        return false;
    if (driver < 0 || driver >= AsioQueryNumDevices())
        return false;
    return Devices().asioDrivers->asioGetDriverName(driver, name, length) == 0;
}

int CPCMMixer::FindASIODevice(char* name, int hint, bool partial)
{
    if (name == nullptr)
        return -1;
    const int count = AsioQueryNumDevices();
    auto matches = [&](int driver) {
        char found[64] = {};
        if (!AsioQueryDeviceInfo(driver, sizeof(found), found))
            return false;
        return partial ? std::strstr(found, name) != nullptr : std::strcmp(found, name) == 0;
    };
    if (hint >= 0 && hint < count && matches(hint))
        return hint;
    for (int i = 0; i < count; ++i)
        if (matches(i))
            return i;
    return -1;
}

bool CPCMMixer::AsioLoadDevice(int driver, HWND__* window)
{
    if (!OnAppThread(this))
        return false;
    DeviceState& d = Devices();
    const int count = AsioQueryNumDevices();
    char name[64] = {};
    for (int i = 0; i < count; ++i)
    {
        char each[64] = {};
        d.asioDrivers->asioGetDriverName(i, each, sizeof(each));
        LogFmtA("ASIO Device #%i: %s", i, each);
    }
    d.asioDrivers->asioGetDriverName(driver, name, sizeof(name));
    LogFmtA("Loading ASIO device #%i (%s)", driver, name);
    if (CPCMMixer* current = GetCurrentMixer())
        current->mAsioOpen = 0;
    if (!d.asioDrivers->loadDriver(name))
    {
        Log("AsioLoadDevice: failed on mAsioDrivers->loadDriver(drvname)");
        return false;
    }
    ASIOHost::State& host = ASIOHost::GetState();
    host.driverInfo.asioVersion = 2;
    host.driverInfo.sysRef = window;
    const ASIOError error = GuardedInit(&host.driverInfo);
    if (error != ASE_OK)
    {
        LogFmtA("ASIO_QUEUE_LOADDEVICE: ERROR - ASIOInit failed. Error=%d", static_cast<int>(error));
        ASIOExit();
        return false;
    }
    LogFmtA("ASIO_QUEUE_LOADDEVICE: ASIO driver initialized, version %i", static_cast<int>(host.driverInfo.driverVersion));
    if (ASIOHost::ReadDriverInfo() != 0)
        return false;
    LogFmtA("Buffer Size prefs: min %i, max %i, pref %i, granularity %i", static_cast<int>(host.minSize),
            static_cast<int>(host.maxSize), static_cast<int>(host.preferredSize), static_cast<int>(host.granularity));
    return true;
}

bool CPCMMixer::LoadASIODevice(int driver, HWND__* window)
{
    LogFmtA("LoadASIODevice entered. mAsioOpen = %i", mAsioOpen);
    Devices().logOnce = false;
    ASIOHost::SetLogOnce(false);
    if (IsOpen())
        AsioMixingClose();
    const bool result = AsioLoadDevice(driver, window);
    LogFmtA("LoadASIODevice exited with %d", result ? 1 : 0);
    return result;
}

bool CPCMMixer::AsioUnloadDevice()
{
    if (mAsioOpen)
        return false;
    DeviceState& d = Devices();
    if (!d.asioDrivers)
        return true;
    Log("Removing current ASIO driver.");
    try
    {
        ASIOExit();
        d.asioDrivers->removeCurrentDriver();
    }
    catch (const std::exception& e)
    {
        LogFmtA("ASIO Exception {%s} caught in call to removeCurrentDriver().", e.what());
    }
    catch (...)
    {
        Log("ASIO Exception caught in call to removeCurrentDriver().");
    }
    Log("Removed current ASIO driver.");
    return true;
}

// --- Opening, starting, stopping, closing -------------------------------------------------

bool CPCMMixer::AsioMixingOpen()
{
    if (!OnAppThread(this))
        return false;
    DeviceState& d = Devices();
    LogFmtA("AsioMixingOpen entered. mAsioOpen = %i bLogAsioCrapOnce=%d", mAsioOpen, d.logOnce ? 1 : 0);
    if (mAsioOpen)
    {
        AsioMixingStop();
        AsioMixingClose();
    }
    bool result = false;
    ASIOHost::State& host = ASIOHost::GetState();
    const int count = AsioQueryNumDevices();
    if (!d.logOnce)
        for (int i = 0; i < count; ++i)
        {
            char each[64] = {};
            d.asioDrivers->asioGetDriverName(i, each, sizeof(each));
            LogFmtA("ASIO Device #%i: %s", i, each);
        }
    char name[64] = {};
    d.asioDrivers->asioGetDriverName(d.asioDevice, name, sizeof(name));
    LogFmtA("Opening ASIO device #%i (%s)", d.asioDevice, name);
    mAsioOpen = 0;
    bool loaded = false;
    try
    {
        loaded = d.asioDrivers->loadDriver(name);
    }
    catch (const std::exception& e)
    {
        LogFmtA("ASIO Exception {%s} caught in call to loadDriver().", e.what());
    }
    catch (...)
    {
        Log("ASIO Exception caught in call to loadDriver().");
    }
    if (loaded)
    {
        host.driverInfo.asioVersion = 2;
        host.driverInfo.sysRef = GetHwndApp();
        const ASIOError error = GuardedInit(&host.driverInfo);
        if (error != ASE_OK)
        {
            LogFmtA("AsioMixingOpen: ERROR - ASIOInit failed %d", static_cast<int>(error));
            ASIOExit();
            return false;
        }
        LogFmtA("AsioMixingOpen: ASIO driver initialized, version %i", static_cast<int>(host.driverInfo.driverVersion));
        if (ASIOHost::ReadDriverInfo() == 0)
        {
            ASIOHost::CopyInfoToCache(&d.asioCache);
            d.asioCache.valid = 1;
            double rate = mSetup.format.nSamplesPerSec;
            if (mAsioUsePreferredSettings)
            {
                rate = host.sampleRate;
                LogFmtA("Using preferred device sample rate of %f", rate);
            }
            LogFmtA("ASioMixingOpen: Ignore ASIO Reset Messages: %d", mIgnoreAsioResetMessages ? 1 : 0);
            if (ASIOSetSampleRate(rate) != ASE_OK)
                LogFmtA("AsioMixingOpen: Could not set ASIO device to sample rate %f.", rate);
            else
                LogFmtA("AsioMixingOpen: ASIO device set to sample rate %f.", rate);
            ASIOSampleRate current = 0.0;
            ASIOGetSampleRate(&current);
            LogFmtA("AsioMixingOpen: ASIOGetSampleRate returned %f", current);
            const int blockAlign = mSetup.format.nBlockAlign;
            LogFmtA("AsioMixingOpen: Creating ASIO Buffers... size = %i bytes, %i samples",
                    static_cast<int>(mSetup.bufferSize), blockAlign ? static_cast<int>(mSetup.bufferSize) / blockAlign : 0);
            int frames = 0;
            if (mAsioUsePreferredSettings)
            {
                frames = ASIOHost::GetPreferredBufferSize();
                LogFmtA("Using preferred device sample buffer size of %i", frames);
            }
            else
            {
                frames = blockAlign ? static_cast<int>(mSetup.bufferSize) / blockAlign : 0;
                if (frames == 0 || mSetup.bufferSize == 0)
                    frames = ASIOHost::GetPreferredBufferSize();
            }
            // A size outside the driver's range could never be created (a fixed-size
            // driver after a size change, say): take the driver's own size instead.
            std::int32_t minimum = 0;
            std::int32_t maximum = 0;
            std::int32_t preferred = 0;
            std::int32_t granularity = 0;
            if (ASIOGetBufferSize(&minimum, &maximum, &preferred, &granularity) == ASE_OK && preferred > 0 &&
                (frames < minimum || frames > maximum))
            {
                LogFmtA("AsioMixingOpen: buffer size %i is outside the driver's range (%i-%i); using %i", frames,
                        static_cast<int>(minimum), static_cast<int>(maximum), static_cast<int>(preferred));
                frames = preferred;
            }
            const int error2 = ASIOHost::CreateAsioBuffers(frames);
            if (error2 != 0)
                LogFmtA("AsioMixingOpen: ERROR - Failed to create ASIO Buffers! Err = %d", error2);
            else
            {
                Log("AsioMixingOpen: Successfully created ASIO Buffers.");
                int mainPair = static_cast<int>(mSetup.device);
                if (mainPair < 0 || 2 * mainPair >= d.asioCache.outputChannels)
                    mainPair = 0;
                const ASIOSampleType type = d.asioCache.outputInfos[2 * mainPair].type;
                LogFmtA("ASIO data format: %i", static_cast<int>(type));
                WORD tag = 0;
                WORD bits = 0;
                bool bigEndian = false;
                if (!ASIOHost::FormatForSampleType(type, tag, bits, bigEndian))
                {
                    // A sample layout the mixer cannot write: fail rather than play noise.
                    Log("WARNING: ASIO format not supported!");
                    ASIODisposeBuffers();
                }
                else
                {
                    mAsioOpen = 1;
                    mAsioBigEndian = bigEndian ? 1 : 0;
                    WAVEFORMATEX format{};
                    format.wFormatTag = tag;
                    format.nChannels = 2;
                    format.nSamplesPerSec = static_cast<DWORD>(rate);
                    format.wBitsPerSample = bits;
                    format.nBlockAlign = static_cast<WORD>(2 * bits / 8);
                    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
                    const int createdFrames = host.bufferSize > 0 ? host.bufferSize : frames;
                    const DWORD bytes = static_cast<DWORD>(createdFrames) * format.nBlockAlign;
                    if (bytes != mSetup.bufferSize)
                    {
                        mSetup.bufferSize = bytes;
                        if (mSetup.format.nAvgBytesPerSec)
                            mBufferDuration = bytes * 1000.0 / mSetup.format.nAvgBytesPerSec;
                        LogFmtA("New ASIO MixDelta: %f", mBufferDuration);
                    }
                    mOutputSetup.bufferSize = bytes;
                    mSetup.format = format;
                    mOutputSetup.format = format;
                    if (format.nSamplesPerSec < 44100 && format.nSamplesPerSec > 0)
                    {
                        mSetup.bufferSize = static_cast<DWORD>(
                            format.nBlockAlign *
                            std::trunc(static_cast<double>(bytes) / format.nBlockAlign * 44100.0 / format.nSamplesPerSec));
                        mSetup.format.nSamplesPerSec = 44100;
                        mSetup.format.nAvgBytesPerSec = format.nBlockAlign * 44100u;
                    }
                    if (mSetup.format.nAvgBytesPerSec)
                        mBufferDuration = mSetup.bufferSize * 1000.0 / mSetup.format.nAvgBytesPerSec;
                    // The format is the mixer's before the driver's thread can mix in it.
                    SetFormat(&mSetup.format);
                    AsioMixingStart();
                    LogFmtA("ASIOMixingOpen: Opened ASIO with sample rate %i @ %i bits, buffer size %i",
                            static_cast<int>(mSetup.format.nSamplesPerSec), mSetup.format.wBitsPerSample, createdFrames);
                    ++d.openCount;
                    result = true;
                }
            }
        }
    }
    d.logOnce = result;
    ASIOHost::SetLogOnce(result);
    LogFmtA("AsioMixingOpen exited. mAsioOpen = %i", mAsioOpen);
    return result;
}

// The driver runs first with the host marked stopped, so its callback does not
// mix; what the callback reads is set before the mark clears.
void CPCMMixer::AsioMixingStart()
{
    DeviceState& d = Devices();
    LogFmtA("AsioMixingStart entered. mAsioOpen = %i", mAsioOpen);
    ASIOHost::SetStopped(true);
    ASIOHost::ResetCounters();
    if (!mPlaying)
        mAsioOutputFrames = 0;
    const ASIOError error = ASIOStart();
    if (error != ASE_OK)
        LogFmtA("AsioMixingStart error %i", static_cast<int>(error));
    if (!mPlaying)
    {
        d.asioStartPosition = (error == ASE_OK ? ASIOHost::GetDriverSamplePosition() : 0) + d.asioSampleOffset;
        d.asioSampleOffset = 0;
    }
    if (error == ASE_OK)
        ASIOHost::SetStopped(false);
    LogFmtA("AsioMixingStart exited. mAsioOpen = %i", mAsioOpen);
}

void CPCMMixer::AsioMixingStop()
{
    LogFmtA("AsioMixingStop entered. mAsioOpen = %i", mAsioOpen);
    if (ASIOHost::IsStopped())
    {
        Log("AsioMixingStop: ASIO already stopped, exiting.");
        return;
    }
    ASIOHost::RequestStop();
    int polls = 0;
    while (polls < 99)
    {
        Sleep(50);
        ++polls;
        if (ASIOHost::IsStopped())
            break;
    }
    if (!ASIOHost::IsStopped())
        Log("ERROR!  Waited about 5 seconds for asio to stop -> var ASIOStopped not getting set.");
    LogFmtA("ASIOMixingStop waited for a stop for %d mils or %d times in the loop.", polls * 50, polls);
    ASIOHost::SetStopped(true);
    const ASIOError error = ASIOStop();
    if (error != ASE_OK)
        LogFmtA("AsioMixingStop error %i", static_cast<int>(error));
    std::free(mAsioScratch);
    mAsioScratch = nullptr;
    mAsioScratchBytes = 0;
    LogFmtA("AsioMixingStop exited. mAsioOpen = %i", mAsioOpen);
}

void CPCMMixer::AsioMixingClose()
{
    if (!OnAppThread(this))
        return;
    DeviceState& d = Devices();
    std::memset(&d.asioCache, 0, sizeof(d.asioCache));
    LogFmtA("AsioMixingClose entered. mAsioOpen = %i", mAsioOpen);
    if (!mAsioOpen)
    {
        AsioUnloadDevice();
        return;
    }
    if (!ASIOHost::IsStopped())
        AsioMixingStop();
    Log("AsioMixingClose: Disposing of ASIO buffers.");
    const ASIOError error = ASIODisposeBuffers();
    if (error != ASE_OK)
        LogFmtA("AsioMixingClose - ASIODisposeBuffers error %i", static_cast<int>(error));
    ASIOHost::SetStopped(true);
    if (--d.openCount < 0)
        d.openCount = 0;
    mAsioOpen = 0;
    AsioUnloadDevice();
    LogFmtA("AsioMixingClose exited. mAsioOpen = %i", mAsioOpen);
}

bool CPCMMixer::AsioOpenControlPanel()
{
    if (!OnAppThread(this))
        return false;
    ASIOError error = ASE_OK;
    try
    {
        error = ASIOControlPanel();
    }
    catch (const std::exception& e)
    {
        LogFmtA("ASIO Exception {%s} caught in call to ASIOControlPanel().", e.what());
        return false; // a panel that threw was not shown
    }
    catch (...)
    {
        Log("ASIO Exception caught in call to ASIOControlPanel().");
        return false;
    }
    if (error != ASE_OK)
    {
        LogFmtA("AsioOpenControlPanel: ERROR - ASIOControlPanel failed %d", static_cast<int>(error));
        return error != ASE_NotPresent;
    }
    return true;
}

// --- Queries ----------------------------------------------------------------------------------

int CPCMMixer::AsioQueryNumPlayChannels()
{
    if (!OnAppThread(this))
        return 0;
    DeviceState& d = Devices();
    if (CacheBelongsToLoadedDriver(d))
        return d.asioCache.outputChannels / 2;
    std::int32_t in = 0;
    std::int32_t out = 0;
    if (ASIOGetChannels(&in, &out) != ASE_OK)
        return 0;
    return out / 2;
}

int CPCMMixer::AsioQueryNumRecChannels()
{
    DeviceState& d = Devices();
    std::int32_t in = 0;
    if (CacheBelongsToLoadedDriver(d))
        in = d.asioCache.inputChannels;
    else
    {
        std::int32_t out = 0;
        if (ASIOGetChannels(&in, &out) != ASE_OK)
            return 0;
    }
    if (in == 1)
        return 1;
    if (in > 1 && in % 2 != 0)
        LogFmtA("CPCMMixer::AsioQueryNumRecChannels() Num REC channels is %d! Please report to our support",
                static_cast<int>(in));
    return in / 2;
}

bool CPCMMixer::AsioQueryPlayChannelInfo(int pair, int length, char* name)
{
    if (!OnAppThread(this) || name == nullptr || length <= 0)
        return false;
    DeviceState& d = Devices();
    bool leftExists = false;
    bool rightExists = false;
    const std::string left = ChannelName(d, false, 2 * pair, &leftExists);
    const std::string right = ChannelName(d, false, 2 * pair + 1, &rightExists);
    if (!d.logOnce)
    {
        LogFmtA("Output channel %i: %s Group %i", 2 * pair, left.c_str(), 0);
        LogFmtA("Output channel %i: %s Group %i", 2 * pair + 1, right.c_str(), 0);
    }
    const std::string joined = left + "/" + right;
    std::strncpy(name, joined.c_str(), static_cast<size_t>(length) - 1);
    name[length - 1] = 0;
    return true;
}

bool CPCMMixer::AsioQueryRecChannelInfo(int pair, int length, char* name)
{
    if (!OnAppThread(this) || name == nullptr || length <= 0)
        return false;
    DeviceState& d = Devices();
    bool leftExists = false;
    bool rightExists = false;
    const std::string left = ChannelName(d, true, 2 * pair, &leftExists);
    const std::string right = ChannelName(d, true, 2 * pair + 1, &rightExists);
    const std::string joined = rightExists && !right.empty() ? left + "/" + right : left;
    std::strncpy(name, joined.c_str(), static_cast<size_t>(length) - 1);
    name[length - 1] = 0;
    return true;
}

int CPCMMixer::AsioQueryBitDepth()
{
    ASIOChannelInfo info{};
    info.channel = 0;
    info.isInput = ASIOFalse;
    const ASIOError error = ASIOGetChannelInfo(&info);
    if (error != ASE_OK)
    {
        LogFmtA("CPCMMixer::AsioQueryBitDepth error %d", static_cast<int>(error));
        return 32;
    }
    WORD tag = 0;
    WORD bits = 0;
    bool bigEndian = false;
    return ASIOHost::FormatForSampleType(info.type, tag, bits, bigEndian) ? bits : 32;
}

bool CPCMMixer::AsioQueryBufferSizes(int& minimum, int& maximum, int& granularity, bool& powerOfTwo)
{
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::int32_t preferred = 0;
    std::int32_t step = 0;
    const ASIOError error = ASIOGetBufferSize(&lo, &hi, &preferred, &step);
    if (error != ASE_OK)
    {
        LogFmtA(" CPCMMixer::ASIOGetBufferSize error %d attempting to query buffer size", static_cast<int>(error));
        return false;
    }
    minimum = lo;
    maximum = hi;
    granularity = step < 1 ? 0 : step;
    powerOfTwo = step < 1;
    return true;
}

int CPCMMixer::AsioQueryPreferredBufferSize()
{
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::int32_t preferred = 0;
    std::int32_t step = 0;
    const ASIOError error = ASIOGetBufferSize(&lo, &hi, &preferred, &step);
    if (error != ASE_OK)
    {
        LogFmtA(" CPCMMixer::AsioQueryPreferredBufferSize error %d", static_cast<int>(error));
        return 0;
    }
    return preferred;
}

int CPCMMixer::AsioQueryPreferredSampleRate()
{
    ASIOSampleRate rate = 0.0;
    const ASIOError error = ASIOGetSampleRate(&rate);
    if (error != ASE_OK)
    {
        LogFmtA("CPCMMixer::AsioQueryPreferredSampleRate error %d", static_cast<int>(error));
        return 0;
    }
    return static_cast<int>(rate);
}

bool CPCMMixer::AsioQuerySupportsSampleRate(int rate)
{
    const ASIOError error = ASIOCanSampleRate(rate);
    if (error != ASE_OK)
    {
        LogFmtA(" CPCMMixer::AsioQuerySupportsSampleRate error %d checking for sample rate %d", static_cast<int>(error),
                rate);
        return false;
    }
    return true;
}

bool CPCMMixer::AsioSetSampleRate(int rate)
{
    const ASIOError error = ASIOSetSampleRate(rate);
    if (error != ASE_OK)
    {
        LogFmtA(" CPCMMixer::AsioSetSampleRate error %d attempting to set sample rate %d", static_cast<int>(error), rate);
        return false;
    }
    return true;
}

// --- Reset ----------------------------------------------------------------------------------

void CPCMMixer::ASIOResetRequest()
{
    Log("ASIO Reset Request received.");
    if (mIgnoreAsioResetMessages)
    {
        Log("CPCMMixer::ASIOResetRequest(): ASIO Reset is ignored due to settings in preferences.");
        return;
    }
    if (Devices().asioResetPending.exchange(true))
        return; // one reset for requests that come together
    // A one-shot timer on the message thread, never the driver's callback thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        Log("CPCMMixer::ASIOResetRequest(): no message thread to run the reset on.");
        Devices().asioResetPending = false;
        return;
    }
    juce::MessageManager::callAsync([] {
        juce::Timer::callAfterDelay(500, [] {
            if (CPCMMixer* mixer = GetCurrentMixer())
                mixer->ASIOReset();
        });
    });
}

void CPCMMixer::ASIOReset()
{
    Log("ASIOReset() entered");
    Devices().asioResetPending = false;
    if (mAsioOpen)
    {
        ASIOStop();
        ASIOHost::SetStopped(true);
        AsioMixingClose();
        if (mMixCallback)
            GetMixCallback()->EngineResetRequest();
    }
    Log("ASIOReset() exit");
}
