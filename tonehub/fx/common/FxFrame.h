// The frame every built-in effect module shares: localised texts, the
// settings record, automatable parameters with their ranges, the editor
// dialog's glue, the processing entry points and the module's presets.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectSlider.h"
#include "platform/win32/winuser.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <new>
#include <mutex>
#include <vector>

class CEffectPresetPersistance;

namespace fxframe
{
constexpr int kNameBytes = 128;
constexpr int kValuesOffset = 144;

// The fixed start of every settings record: name, GUID, then the doubles.
struct SettingsHeader
{
    char name[kNameBytes];
    GUID guid;
};
static_assert(sizeof(SettingsHeader) == kValuesOffset);

// The "Default" entry of every preset list.
inline const GUID kDefaultPresetGUID = {0x58465844, 0x0001, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};

struct ParameterInfo
{
    const char* name;  // a key of the strings file, or the name itself
    bool localised;    // name is a key
    float minimum;     // the range may run downwards (minimum above maximum)
    float maximum;
};

struct EffectInfo
{
    GUID guid;
    const char* keyStem;        // "EFX_EQ_"
    int recordSize;             // bytes
    const char* settingsChild;  // "dataOrvendaleEQ"
    const char* const* valueKeys; // property keys of the record's doubles, in order
    const double* defaults;     // the record's doubles of a new effect
    const ParameterInfo* parameters;
    int parameterCount;
    int numParameters;          // GetNumParameters / GetNumAutomatableParameters
    int dialogId;
    int backgroundId;
};

// --- Module-wide helpers ----------------------------------------------------------------

// The text of key from the module's strings file; the key itself when the
// file or key is missing; out untouched when the effects folder is not known.
void GetEffectString(const char* key, char* out, int size);
void SetModuleStringFile(const char* path);
juce::String AnsiToString(const char* text);
// Cut to fit and always terminated; false when it did not fit whole.
bool StringToAnsi(const juce::String& text, char* out, int size);
juce::Uuid UuidFromGUID(const GUID& guid);
GUID GUIDFromUuid(const juce::Uuid& uuid);
// The current mixer's rate (44100 when there is none).
float CurrentMixerRate(CAudioEffect* effect);
// A finite value kept inside [lo, hi] (either order); fallback for NaN.
double ClampValue(double value, double lo, double hi, double fallback);
// The slider rectangle over a placeholder control, in dialog pixels.
void GetSliderControlPosition(HWND dialog, int id, POINT& origin, SIZE& size);

// --- The effect frame ---------------------------------------------------------------------

class CBuiltInEffect : public CAudioEffectV3
{
public:
    explicit CBuiltInEffect(const EffectInfo& info);
    ~CBuiltInEffect() override;

    GUID GetEffectGUID() override { return mInfo.guid; }
    const char* GetEffectName() override;
    const char* GetEffectTipName() override;
    const char* GetEffectDescription() override;
    const char* GetEffectManufacturer() override;
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    int GetNumInputs() const override { return 2; }
    int GetNumOutputs() const override { return 2; }
    int GetNumParameters() override { return mInfo.numParameters; }
    int GetNumAutomatableParameters() override { return mInfo.numParameters; }
    float* GetParameter(int) override { return nullptr; }
    CEnvelope* GetAutomatableEnvelope(int) override { return nullptr; }
    float MinParamValue(int) override { return 0.0f; }
    float MaxParamValue(int) override { return 0.0f; }
    bool HasGUI() override { return true; }
    HWND ShowGUI(HWND parent) override;
    void DestroyGuiWindow() override;
    bool IsOldOrvendaleEffect() override { return true; }
    bool CanSaveWithControllers() const override { return true; }

    void Process(std::vector<_tabuffer*>& buffers, float, float) override {}
    void Process(CAudioBuffer&, int, float, float) override {}
    void Process(std::vector<_tabuffer*>& buffers) override;
    void Process(CAudioBuffer&, int) override {}
    void ProcessV2(InterlacedAudioBuffer* buffer) override;
    void SkipBuffer(int frames, double time) override;

    void* RetrieveCurrentSettings(int& size) override;
    // Refuses a block shorter than the record; values are kept in range.
    bool RestoreSettings(void* data, int size) override;

    int GetNumAutoParameters() override { return mInfo.parameterCount; }
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    float GetAutoParameterMin(int index) override;
    float GetAutoParameterMax(int index) override;
    // The value is kept inside the parameter's range before it is applied.
    void SetAutoParameter(int index, float value) override;
    void SetOverrideStringFile(char* path) override;

    // Presets.
    std::vector<PresetDescription>* GetPresetDescriptions() override;
    void DeletePresetDescriptions(std::vector<PresetDescription>* list) override;
    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;
    bool LoadPreset(GUID preset) override;
    GUID SavePreset(const char* name) override;
    GUID SavePresetWithControllers(const char* name, void* controllers) override;
    int GetNumControllersInPreset(GUID preset) override;
    bool DeletePreset(GUID preset) override;
    void SetLoadControllersCallback(void* callback) override { mLoadControllers = callback; }

    bool SaveSettings(juce::ValueTree& tree, const char* name, GUID guid);
    bool RestoreSettingsV2(const juce::ValueTree& tree);
    GUID SavePresetV1(const char* name);
    bool IsV1Preset(GUID preset);
    bool DeleteV1Preset(GUID preset);
    bool DeleteV2Preset(GUID preset);
    bool LoadVersion1Preset(GUID preset);
    bool LoadVersion2Preset(GUID preset);
    void PopulatePresets();
    void LoadV1Presets();
    void LoadV2Presets(bool scan);
    void DoUserPresetsInitialLoad();
    void AddPresetToPresetsPersistance(GUID guid, const char* name);
    static void SortPresetsByName(PresetDescription* list, int first, int last, bool stable);
    static void SortPresetsByGUID(PresetDescription* list, int first, int last, bool stable);

    HWND GetDialog() const { return mDialog; }
    void AttachDialog(HWND dialog) { mDialog = dialog; }
    float GetSampleRate() const { return mSampleRate; }
    // The user preset folder of this effect (ends with a separator).
    juce::String UserPresetFolder();
    CEffectPresetPersistance* GetPresetStore() const { return mPresetStore; }

    // Dialog glue, called by the dialog procedure.
    virtual INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnInitDialog() = 0;
    virtual void SetSlidersToValue() = 0;
    virtual void OnSliderChanged() = 0;
    virtual void PaintSliderText() = 0;

protected:
    // The record's doubles, in record order.
    virtual void GetValues(double* values) = 0;
    // Applies the record's doubles (already finite); the effect keeps each in range.
    virtual void SetValues(const double* values) = 0;
    virtual float GetParameterValue(int index) = 0;
    // value is inside the parameter's range.
    virtual void SetParameterValue(int index, float value) = 0;
    // One block of interleaved stereo frames, in place. Audio thread.
    virtual void ProcessFrames(float* frames, int count) = 0;
    // An edit box lost the focus, or a button was pressed; true when handled.
    virtual bool OnCommand(int id, int code) { return false; }
    // The parameter a slider window stands for; -1 for none.
    virtual int SliderParameter(HWND slider) = 0;

    // Helpers of the dialogs.
    // The index of the slider whose window that is, -1 for none.
    static int FindSlider(const CEffectSlider* sliders, int count, HWND window);
    void CreateSlider(CEffectSlider& slider, int placeholder, int minimum, int maximum, bool vertical);
    void LoadThumbs(int thumb, int second);
    void SetLabel(int id, const char* key, bool colon);
    float ReadEdit(int id);
    void WriteEdit(int id, const char* format, double value);
    void WriteEditInt(int id, double value);
    void PostRepaintText();

    const EffectInfo& mInfo;
    HWND mDialog = nullptr;
    float mSampleRate;
    HBITMAP mBackground = nullptr;
    HBITMAP mThumb = nullptr;
    HBITMAP mThumbSecond = nullptr;
    CEffectPresetPersistance* mPresetStore = nullptr;
    std::vector<std::uint8_t> mRecord;
    bool mUserListLoaded = false;
    juce::Array<PresetDescription> mUserPresets;
    void* mLoadControllers = nullptr;
    std::vector<PresetDescription> mFactoryPresets;
    char mNameBuffer[128] = {};
    // Held by processing and by every change of the processing state; the
    // non-audio side holds it only for stores and pointer swaps.
    std::mutex mStateLock;

private:
    std::vector<double> DefaultValues() const;
    juce::File V2PresetFile(GUID preset);
    GUID SavePresetV2(const char* name, const juce::ValueTree* controllers);
    void ApplyRecordValues(std::vector<double>& values);
};

INT_PTR CALLBACK GUIDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace fxframe

// The two exports of a module.
#define FX_MODULE_EXPORTS(EffectClass)                                                                             \
    extern "C" __attribute__((visibility("default"))) CAudioEffect* CreateInstance()                               \
    {                                                                                                              \
        return new (std::nothrow) EffectClass();                                                                   \
    }                                                                                                              \
    extern "C" __attribute__((visibility("default"))) void DeleteInstance(CAudioEffect* effect)                    \
    {                                                                                                              \
        delete effect;                                                                                             \
    }
