// The level controls of a recording device's card: its inputs with their
// volume faders, which input records, their volumes and the input selector.
// Levels are 0 to 65535. A device without controls gives no records and
// every look-up fails.
#pragma once

#include <cstdint>
#include <memory>

struct HWND__;
namespace pv::audio
{
class MixerDevice;
}

struct RecordFaderInformation
{
    std::uint32_t faderControlID;
    char name[64];
    std::uint32_t channels;
    bool active;
    std::uint32_t componentType;
    std::uint32_t lineID;
};

// Control identifiers of the level controls: per control element e, e × 4 + 1
// is its volume, + 2 its switch, + 3 its selector; its line is e + 1.
namespace mixerids
{
inline std::uint32_t Volume(int element) { return static_cast<std::uint32_t>(element) * 4 + 1; }
inline std::uint32_t Switch(int element) { return static_cast<std::uint32_t>(element) * 4 + 2; }
inline std::uint32_t Selector(int element) { return static_cast<std::uint32_t>(element) * 4 + 3; }
inline std::uint32_t Line(int element) { return static_cast<std::uint32_t>(element) + 1; }
inline int ElementOf(std::uint32_t id) { return id == 0 ? -1 : static_cast<int>((id - 1) / 4); }
constexpr std::uint32_t kVolumeControlType = 0x50030001; // a volume fader
constexpr std::uint32_t kSourceUndefined = 0x1000;
constexpr std::uint32_t kSourceWaveOut = 0x1008;
} // namespace mixerids

class RecordMixerControl
{
public:
    RecordMixerControl(int waveInDevice, HWND__* window);
    virtual ~RecordMixerControl();
    RecordMixerControl(const RecordMixerControl&) = delete;
    RecordMixerControl& operator=(const RecordMixerControl&) = delete;

    int GetActiveInput();
    bool GetVolumes(int faderControlID, int* left, int* right);
    bool SetVolumes(int faderControlID, int left, int right);
    void SetActiveInput(int faderControlID);

    int NumRecords() const { return mNumRecords; }
    const RecordFaderInformation* Record(int index) const
    {
        return index >= 0 && index < mNumRecords ? &mRecords[index] : nullptr;
    }

private:
    void PopulateMixerData();
    RecordFaderInformation* Find(int faderControlID, int* index = nullptr);

    std::unique_ptr<RecordFaderInformation[]> mRecords;
    int mNumRecords = 0;
    std::unique_ptr<pv::audio::MixerDevice> mMixer;
    std::uint32_t mSelectorID = 0;
    int mSelectorItems = 0;
};
