#include "tonehub/plugins/shell/ProjectPluginRecords.h"

#include "fileutil/Log.h"

#include <cstring>

bool PitchEditorArchive::LoadMelodyneData(const void* data, std::size_t size, bool present)
{
    mPresent = present;
    mBytes.clear();
    if (!present)
    {
        Log("Melodyne data chunk not found in file.");
        return false;
    }
    if (data && size)
        mBytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    LogFmtA("Pitch editor archive kept unchanged (%u bytes): %s", static_cast<unsigned>(size), UnavailableReason());
    return true;
}

const char* PitchEditorArchive::UnavailableReason()
{
    return "the pitch editor's plug-in interface is not available on this system";
}

namespace rewire
{
const char* UnavailableMessage()
{
    return "ReWire devices are not available on this system: there is no ReWire subsystem to open.";
}

bool OpenReWire()
{
    Log("Opening ReWire subsystem.");
    LogFmtA("Unable to open ReWire subsystem, error: %d", -1);
    Log(UnavailableMessage());
    return false;
}

int GetReWireDeviceCount()
{
    OpenReWire();
    return 0;
}

bool ParsePlayerBlob(const void* data, std::size_t size, PlayerSettings& out)
{
    if (!data || size < kPlayerBlobSize)
        return false;
    const auto* p = static_cast<const char*>(data);
    std::memcpy(&out.version, p, 8);
    out.deviceName.assign(p + 8, strnlen(p + 8, 63));
    std::memcpy(&out.bus, p + 72, 4);
    std::memcpy(&out.channel, p + 76, 4);
    return true;
}

bool PlayerSettingsKeeper::RestoreSettings(const void* data, int size)
{
    PlayerSettings parsed;
    if (size < 0 || !ParsePlayerBlob(data, std::size_t(size), parsed))
        return false;
    std::memcpy(mBlob, data, kPlayerBlobSize);
    mRestored = true;
    if (parsed.version == 1.0)
    {
        mSettings = parsed;
        if (!parsed.deviceName.empty())
            LogFmtA("ReWire device %s is not available; its player keeps its settings.", parsed.deviceName.c_str());
    }
    return true;
}

void* PlayerSettingsKeeper::RetrieveCurrentSettings(int& size)
{
    if (!mRestored)
    {
        std::memset(mBlob, 0, sizeof(mBlob));
        const double version = 1.0;
        std::memcpy(mBlob, &version, 8);
        std::memcpy(mBlob + 72, &mSettings.bus, 4);
        std::memcpy(mBlob + 76, &mSettings.channel, 4);
    }
    size = static_cast<int>(kPlayerBlobSize);
    return mBlob;
}
} // namespace rewire
