// Helpers of the device tests: an ALSA configuration made by the test, the
// null device for the duration of a test, and a message loop pump.
#pragma once

#include "TestEnv.h"
#include "platform/audio/pcm.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace devicetest
{
// Points ALSA at a configuration file of the test's own (and nothing else).
class AlsaConfig
{
public:
    explicit AlsaConfig(const std::string& text)
    {
        const char* old = std::getenv("ALSA_CONFIG_PATH");
        if (old)
            mOld = old;
        pvtest::writeFile(mDir.file("asound.conf"), text);
        setenv("ALSA_CONFIG_PATH", mDir.file("asound.conf").c_str(), 1);
        mMode = pv::audio::GetNullDeviceMode();
        pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Never);
    }
    ~AlsaConfig()
    {
        if (mOld)
            setenv("ALSA_CONFIG_PATH", mOld->c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
        pv::audio::SetNullDeviceMode(mMode);
    }
    const pvtest::TempDir& dir() const { return mDir; }

private:
    pvtest::TempDir mDir;
    std::optional<std::string> mOld;
    pv::audio::NullDeviceMode mMode;
};

// Only the clocked null device is listed while it lives.
class NullDevicesOnly
{
public:
    NullDevicesOnly() : mMode(pv::audio::GetNullDeviceMode())
    {
        pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Always);
    }
    ~NullDevicesOnly() { pv::audio::SetNullDeviceMode(mMode); }

private:
    pv::audio::NullDeviceMode mMode;
};
} // namespace devicetest
