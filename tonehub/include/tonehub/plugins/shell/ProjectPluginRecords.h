// Records that projects keep for the pitch editor's archive and the ReWire
// players. The systems behind them do not exist here: the records are kept
// byte for byte and written back unchanged, so that a project loses nothing
// by being opened and saved on this system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The project chunk "Mdyn": the pitch editor's document archive.
class PitchEditorArchive
{
public:
    static constexpr char kChunkId[5] = "Mdyn";
    // Takes the chunk's data as loaded; false when the project had none.
    bool LoadMelodyneData(const void* data, std::size_t size, bool present);
    // The bytes to write back: exactly those loaded (empty when none were).
    const std::vector<unsigned char>& SaveMelodyneData() const { return mBytes; }
    bool HasData() const { return mPresent; }
    // Why nothing more can be done with it here.
    static const char* UnavailableReason();

private:
    std::vector<unsigned char> mBytes;
    bool mPresent = false;
};

// The ReWire subsystem: no devices on this system, said clearly.
namespace rewire
{
// Logs the opening attempt and its failure; always false here.
bool OpenReWire();
int GetReWireDeviceCount();
const char* UnavailableMessage();

// The 80-byte settings blob of a ReWire player.
constexpr std::size_t kPlayerBlobSize = 80;
struct PlayerSettings
{
    double version = 1.0;
    std::string deviceName; // at most 63 bytes
    std::int32_t bus = 0, channel = 0;
};
// False for a blob shorter than 80 bytes; the name ends at its terminator or the field's end.
bool ParsePlayerBlob(const void* data, std::size_t size, PlayerSettings& out);

// A player's stored settings: restored blobs are kept as they came and
// written back unchanged while no device can take them over.
class PlayerSettingsKeeper
{
public:
    bool RestoreSettings(const void* data, int size);
    // The blob to store (80 bytes): the one restored, else a fresh one.
    void* RetrieveCurrentSettings(int& size);
    const PlayerSettings& Settings() const { return mSettings; }

private:
    unsigned char mBlob[kPlayerBlobSize] = {};
    bool mRestored = false;
    PlayerSettings mSettings;
};
} // namespace rewire
