// Records and small interfaces shared by the effect interface generations.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

class CAudioEffect;
class CPCMMixer;

struct HWND__;
using HWND = HWND__*;

// A preset: NUL-terminated name, then its GUID.
struct PresetDescription
{
    char name[128];
    GUID guid;
};
static_assert(sizeof(PresetDescription) == 144);

// The key range, level and transposition an instrument plays with.
struct VirtualInstrumentSettings
{
    double volume = 1.0;
    double pan = 0.0;
    std::uint8_t lowNote = 0;
    std::uint8_t highNote = 127;
    std::uint8_t lowVelocity = 0;
    std::uint8_t highVelocity = 127;
    std::int16_t transposition = 0;
};
// The stored part: two doubles and six bytes.
constexpr size_t kInstrumentSettingsStoredSize = 22;

// The host's callback for V2 effects: the effect's own GUI moved a parameter.
class COrvendaleEffectCallback
{
public:
    virtual void Automate(CAudioEffect* effect, int parameter, float value) = 0;

protected:
    ~COrvendaleEffectCallback() = default;
};

// The engine's global settings record as effects see it.
struct _sndGlobals
{
    CPCMMixer* mixer; // the current mixer (its format gives the sample rate)
};

enum EffectType : std::int32_t
{
    kEffectTypeAudio = 0,
};

// The record at an index of whichever list is given (the array first); all
// zero when neither is.
PresetDescription GetPresetDescription(int index, std::vector<PresetDescription>* list, PresetDescription* array);

inline bool IsNullGUID(const GUID& g)
{
    return g == GUID{};
}
