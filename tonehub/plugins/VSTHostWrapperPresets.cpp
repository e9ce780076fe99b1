// Factory programs, user presets and banks of a hosted VST 2 plug-in.
#include "tonehub/plugins/VSTHostWrapper.h"

#include "InventoryStore.h"
#include "PluginPresetStore.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CEffectPresetPersistance.h"
#include "utilities/CSmartLock.h"

#include <cstring>

using namespace pluginhost;

GUID VSTHostWrapper::FactoryPresetGUID(int program)
{
    GUID g{};
    g.Data1 = 0x58465844; // "DXFX"
    g.Data2 = 1;
    g.Data3 = 0;
    const auto p = static_cast<std::uint32_t>(program);
    g.Data4[4] = static_cast<unsigned char>(p);
    g.Data4[5] = static_cast<unsigned char>(p >> 8);
    g.Data4[6] = static_cast<unsigned char>(p >> 16);
    g.Data4[7] = static_cast<unsigned char>(p >> 24);
    return g;
}

bool VSTHostWrapper::IsFactoryPresetGUID(const GUID& g, int* program)
{
    if (g.Data1 != 0x58465844 || g.Data2 != 1 || g.Data3 != 0 || g.Data4[0] || g.Data4[1] || g.Data4[2] || g.Data4[3])
        return false;
    if (program)
        *program = static_cast<int>(static_cast<std::uint32_t>(g.Data4[4]) | (static_cast<std::uint32_t>(g.Data4[5]) << 8) |
                                    (static_cast<std::uint32_t>(g.Data4[6]) << 16) |
                                    (static_cast<std::uint32_t>(g.Data4[7]) << 24));
    return true;
}

void VSTHostWrapper::SelectProgram(int program)
{
    CSmartLock lock(&mLock);
    Dispatch(vst2::effBeginSetProgram);
    Dispatch(vst2::effSetProgram, 0, program);
    Dispatch(vst2::effEndSetProgram);
}

std::vector<PresetDescription>* VSTHostWrapper::GetPresetDescriptions()
{
    auto* result = new std::vector<PresetDescription>();
    if (aEffect == nullptr)
        return result;
    if (mProgramCache.empty() && aEffect->numPrograms > 0)
    {
        if (mIsVst2 && mTreatAsVst2Names)
            Dispatch(vst2::effGetNumProgramCategories);
        for (int i = 0; i < aEffect->numPrograms; ++i)
        {
            char name[256] = {};
            bool got = false;
            if (mIsVst2 && mTreatAsVst2Names)
            {
                got = Dispatch(vst2::effGetProgramNameIndexed, i, -1, name) != 0;
                if (!got)
                    mTreatAsVst2Names = false;
            }
            if (!got)
            {
                CSmartLock lock(&mLock);
                Dispatch(vst2::effBeginSetProgram);
                Dispatch(vst2::effSetProgram, 0, i);
                Dispatch(vst2::effEndSetProgram);
                Dispatch(vst2::effGetProgramName, 0, 0, name);
            }
            name[sizeof(name) - 1] = 0;
            PresetDescription p{};
            CopyText(p.name, sizeof(p.name), name);
            auto known = mFactoryGuids.find(p.name);
            if (known == mFactoryGuids.end())
                known = mFactoryGuids.emplace(p.name, FactoryPresetGUID(i)).first;
            p.guid = known->second;
            mProgramCache.push_back(p);
        }
        if (!(mIsVst2 && mTreatAsVst2Names))
            SelectProgram(0);
    }
    *result = mProgramCache;
    for (const auto& p : mPresets->UserPresets())
        result->push_back(p);
    return result;
}

void VSTHostWrapper::DeletePresetDescriptions(std::vector<PresetDescription>* list)
{
    delete list;
}

PresetDescription* VSTHostWrapper::GetPresetList(int& count)
{
    if (mIsVst2 && mTreatAsVst2Names)
        mProgramCache.clear();
    std::unique_ptr<std::vector<PresetDescription>> all(GetPresetDescriptions());
    count = static_cast<int>(all->size());
    auto* array = new PresetDescription[all->size() + 1];
    std::copy(all->begin(), all->end(), array);
    return array;
}

void VSTHostWrapper::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

GUID VSTHostWrapper::GetPresetGuid(const char* name)
{
    if (name)
        if (auto it = mFactoryGuids.find(name); it != mFactoryGuids.end())
            return it->second;
    return GUID{};
}

bool VSTHostWrapper::LoadPreset(GUID preset)
{
    RestorePendingSnapshot();
    int program = 0;
    if (IsFactoryPresetGUID(preset, &program))
    {
        SelectProgram(program);
        mSnapshotProgram = program;
        RefreshGui();
        return true;
    }
    SelectProgram(0);
    const bool ok = LoadPresetVST(preset);
    RefreshGui();
    return ok;
}

bool VSTHostWrapper::LoadVersion1PresetVST(GUID preset)
{
    std::vector<unsigned char> bytes;
    if (!mPresets->ReadV1(preset, bytes))
        return false;
    RestorePendingSnapshot();
    SelectProgram(0);
    TakeSnapshot(0);
    // A blob that cannot be applied is a failed load.
    return RestoreSaveData(bytes.data(), static_cast<int>(bytes.size()));
}

bool VSTHostWrapper::LoadPresetVST(GUID preset)
{
    if (LoadVersion1PresetVST(preset))
        return true;
    juce::MemoryBlock blob;
    juce::ValueTree controllers;
    if (!mPresets->ReadV2(preset, blob, controllers))
        return false;
    RestorePendingSnapshot();
    SelectProgram(0);
    TakeSnapshot(0);
    const bool ok = RestoreSaveData(static_cast<const unsigned char*>(blob.getData()), static_cast<int>(blob.getSize()));
    if (controllers.isValid() && mLoadControllersCallback)
    {
        using Callback = void (*)(void*, void*, void*);
        reinterpret_cast<Callback>(mLoadControllersCallback)(this, GetPCMTrack(), &controllers);
    }
    return ok;
}

GUID VSTHostWrapper::SavePreset(const char* name)
{
    return SavePresetWithControllers(name, nullptr);
}

GUID VSTHostWrapper::SavePresetWithControllers(const char* name, void* controllers)
{
    const GUID preset = NewPresetGUID();
    // The file first: a preset that could not be written is not listed.
    if (!SavePresetVST(preset, name, controllers))
        return GUID{};
    mPresets->AddPresetToPresetsPersistance(preset, name);
    return preset;
}

bool VSTHostWrapper::SavePresetVST(GUID preset, const char* name, void* controllers)
{
    int length = 0;
    void* blob = RetrieveCurrentSettings(length);
    if (blob == nullptr || length <= 0)
        return false;
    return mPresets->WriteV2(preset, name, blob, length, controllers);
}

GUID VSTHostWrapper::SaveVersion1Preset(const char* name)
{
    const GUID preset = NewPresetGUID();
    if (!SaveVersion1PresetVST(preset))
        return GUID{};
    mPresets->AppendToV1List(preset, name);
    return preset;
}

bool VSTHostWrapper::SaveVersion1PresetVST(GUID preset)
{
    unsigned char* data = nullptr;
    int length = 0;
    if (!GetSaveData(&data, &length))
        return false;
    return mPresets->WriteV1(preset, data, length);
}

bool VSTHostWrapper::IsV1Preset(GUID preset)
{
    return mPresets->IsV1Preset(preset);
}

bool VSTHostWrapper::DeletePreset(GUID preset)
{
    if (IsFactoryPresetGUID(preset, nullptr))
        return false;
    return DeleteV1Preset(preset) || DeleteV2Preset(preset);
}

bool VSTHostWrapper::DeleteV1Preset(GUID preset)
{
    return mPresets->DeleteV1Preset(preset);
}

bool VSTHostWrapper::DeleteV2Preset(GUID preset)
{
    return mPresets->DeleteV2Preset(preset);
}

int VSTHostWrapper::GetNumControllersInPreset(GUID preset)
{
    return mPresets->GetNumControllersInPreset(preset, true);
}

void VSTHostWrapper::AddPresetToPresetsPersistance(GUID preset, const char* name)
{
    mPresets->AddPresetToPresetsPersistance(preset, name);
}

void VSTHostWrapper::DoUserPresetsInitialLoad()
{
    mPresets->DoUserPresetsInitialLoad();
}

// --- Banks ---------------------------------------------------------------------------------------

namespace
{
std::int32_t BankInt(const unsigned char* p)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                                     (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]));
}

float BankFloat(const unsigned char* p)
{
    const auto bits = static_cast<std::uint32_t>(BankInt(p));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
} // namespace

bool VSTHostWrapper::LoadEffectsBank(char* path)
{
    if (aEffect == nullptr || path == nullptr)
        return false;
    juce::MemoryBlock file;
    if (!juce::File(FromNarrow(path)).loadFileAsData(file))
        return false;
    const auto* data = static_cast<const unsigned char*>(file.getData());
    const auto size = static_cast<std::int64_t>(file.getSize());
    if (size < vst2::kBankHeaderSize || BankInt(data) != vst2::cMagic || BankInt(data + 12) > 2)
        return false;
    const std::int32_t bankKind = BankInt(data + 8);
    const std::int32_t fxID = BankInt(data + 16);
    const std::int32_t numPrograms = BankInt(data + 24);

    struct Program
    {
        std::int64_t offset;
        std::int32_t params;
    };
    std::vector<Program> programs;
    std::int32_t chunkSize = 0;
    if (bankKind == vst2::bankMagic)
    {
        if (numPrograms < 0)
            return false;
        std::int64_t at = vst2::kBankHeaderSize;
        for (int i = 0; i < numPrograms; ++i)
        {
            if (at + vst2::kProgramHeaderSize > size)
                return false;
            const unsigned char* p = data + at;
            const std::int32_t params = BankInt(p + 24);
            if (BankInt(p) != vst2::cMagic || BankInt(p + 8) != vst2::fMagic || params < 0 ||
                at + vst2::kProgramHeaderSize + 4LL * params > size)
                return false;
            programs.push_back({at, params});
            at += vst2::kProgramHeaderSize + 4LL * params;
        }
    }
    else if (bankKind == vst2::chunkBankMagic)
    {
        if (size < 160)
            return false;
        chunkSize = BankInt(data + 156);
        if (chunkSize < 0 || size < static_cast<std::int64_t>(chunkSize) + 160)
            return false;
    }
    else
        return false;

    {
        CSmartLock lock(&mLock);
        if (fxID != aEffect->uniqueID)
            return false;
        if (bankKind == vst2::chunkBankMagic)
        {
            if (!(aEffect->flags & vst2::effFlagsProgramChunks))
                return false;
            mChunkScratch.assign(data + 160, data + 160 + chunkSize);
            Dispatch(vst2::effSetChunk, 0, chunkSize, mChunkScratch.data());
        }
        else
        {
            const int current = static_cast<int>(Dispatch(vst2::effGetProgram));
            // Counts are clamped to what the plug-in has and to each record's own size.
            const int count = std::min<int>(static_cast<int>(programs.size()), std::max(0, aEffect->numPrograms));
            for (int i = 0; i < count; ++i)
            {
                const unsigned char* p = data + programs[static_cast<size_t>(i)].offset;
                Dispatch(vst2::effSetProgram, 0, i);
                char name[29] = {};
                std::memcpy(name, p + 28, 28);
                Dispatch(vst2::effSetProgramName, 0, 0, name);
                const int params = std::min(programs[static_cast<size_t>(i)].params, aEffect->numParams);
                for (int k = 0; k < params; ++k)
                    aEffect->setParameter(aEffect, k, BankFloat(p + vst2::kProgramHeaderSize + 4 * k));
            }
            Dispatch(vst2::effSetProgram, 0, current);
        }
    }
    TakeSnapshot(mSnapshotProgram >= 0 ? mSnapshotProgram : 0);
    SendMixerNotification(27, this);
    return true;
}
