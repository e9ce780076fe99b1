// The instrument preset files: ".instv2" (a ValueTree "instPreset" in JUCE's
// binary stream form) and the first format ".instrument" (RIFF "MIPR" with the
// engine's chain chunks).
#include "tonehub/effects/InstPresetManager.h"

#include "PresetFileHelpers.h"
#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "platform/win32/winuser.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr DWORD kFormMIPR = MakeChunkID('M', 'I', 'P', 'R');
constexpr DWORD kChunkMIIF = MakeChunkID('M', 'I', 'I', 'F');
constexpr DWORD kChunkMIIN = MakeChunkID('M', 'I', 'I', 'N');
constexpr DWORD kChunkMIPI = MakeChunkID('M', 'I', 'P', 'I');
constexpr DWORD kListMIPS = MakeChunkID('M', 'I', 'P', 'S');
constexpr DWORD kListMIPF = MakeChunkID('M', 'I', 'P', 'F');
constexpr DWORD kChainForm = MakeChunkID('E', 'f', 'x', 'L');
constexpr size_t kIconNameSize = 260;

// Holds the engine lock of the current mixer, when there is one.
class EngineLock
{
public:
    EngineLock() : mMixer(GetCurrentMixer())
    {
        if (mMixer)
            mMixer->Lock();
    }
    ~EngineLock()
    {
        if (mMixer)
            mMixer->Unlock();
    }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    CPCMMixer* mMixer;
};

// Shows the wait cursor while a file is read.
class WaitCursor
{
public:
    WaitCursor() : mPrevious(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(mPrevious); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR mPrevious;
};

bool IsControllerOf(const juce::ValueTree& child, const CAudioEffect* effect)
{
    return child.hasProperty("CAudioEffectPtr") &&
           static_cast<juce::int64>(child.getProperty("CAudioEffectPtr")) ==
               static_cast<juce::int64>(reinterpret_cast<std::intptr_t>(effect));
}

// The size of the current sub-chunk, when the stream can hold it.
bool CurrentChunkSize(CRIFF& riff, DWORD& size)
{
    _chunkInfo master{};
    _subChunk sub{};
    riff.GetCurrentChunkInfo(&master, &sub);
    CRefObj* stream = riff.GetRefObj();
    if (sub.chunkSize > static_cast<DWORD>(INT32_MAX) ||
        (stream && static_cast<std::int64_t>(sub.chunkSize) > stream->Size()))
        return false;
    size = sub.chunkSize;
    return true;
}

DWORD CurrentChunkID(CRIFF& riff)
{
    _chunkInfo master{};
    _subChunk sub{};
    riff.GetCurrentChunkInfo(&master, &sub);
    return sub.chunkID;
}

void DeleteUnused(CAudioEffect* effect)
{
    if (effect)
        EffectsFactory::GetInstance()->DeleteEffect(effect);
}
} // namespace

juce::File InstPresetManager::IconFile(const juce::String& iconName) const
{
    const juce::String folder = presetfiles::FromNarrow(mIconPath);
    // Only a plain file name inside the icon folder, and never without one.
    if (folder.isEmpty() || !presetfiles::IsPlainFileName(iconName) ||
        presetfiles::ToNarrow(folder + iconName).size() > 259)
        return {};
    const juce::File file = presetfiles::FileAt(folder + iconName);
    if (!file.isAChildOf(presetfiles::FileAt(folder)))
        return {};
    return file;
}

void InstPresetManager::WriteIcon(const juce::String& iconName, const void* data, size_t size) const
{
    const juce::File file = IconFile(iconName);
    if (file == juce::File())
    {
        LogFmtA("InstPresetManager: icon name '%s' is not a file name of the icon folder; icon skipped.",
                presetfiles::ToNarrow(iconName).c_str());
        return;
    }
    bool complete = false;
    {
        file.deleteFile();
        juce::FileOutputStream out(file);
        if (out.openedOk())
        {
            complete = out.write(data, size);
            out.flush();
            complete = complete && out.getStatus().wasOk();
        }
    }
    if (!complete)
        file.deleteFile();
}

void InstPresetManager::RemoveHidingMarkers(const juce::String& category, const juce::String& name) const
{
    const juce::String c = ConvertToValidFileName(category);
    const juce::String n = ConvertToValidFileName(name);
    if (!presetfiles::IsPlainFileName(c) || !presetfiles::IsPlainFileName(n))
        return;
    juce::String folder = mUserPresetPath;
    if (!folder.endsWithChar('/') && !folder.endsWithChar('\\'))
        folder += "/";
    folder += c + "/";
    presetfiles::FileAt(folder + n + ".instrument.DELETED").deleteFile();
    presetfiles::FileAt(folder + n + ".instv2.DELETED").deleteFile();
}

// --- ".instv2" ---------------------------------------------------------------------------

bool InstPresetManager::SavePlugin(CAudioEffect* effect, juce::ValueTree& pluginTree, juce::ValueTree* controllers)
{
    if (effect == nullptr)
        return false;
    pluginTree.setProperty("uuid", presetfiles::GUIDToText(effect->GetEffectGUID()), nullptr);
    pluginTree.setProperty("active", effect->isActive(), nullptr);
    int size = 0;
    void* settings = effect->RetrieveCurrentSettings(size);
    if (settings == nullptr || size < 0)
        size = 0;
    pluginTree.setProperty("dataSize", size, nullptr);
    if (size > 0)
        pluginTree.setProperty("presetBuffer", juce::MemoryBlock(settings, static_cast<size_t>(size)), nullptr);
    pluginTree.setProperty("lastPreset", presetfiles::GUIDToText(effect->GetLastPreset()), nullptr);
    pluginTree.setProperty("effectName", juce::String(effect->GetEffectName()), nullptr);
    auto* v2 = dynamic_cast<CAudioEffectV2*>(effect);
    if (v2 && effect->GetEffectMajorVersion() >= 2 && v2->IsVirtualInstrument())
    {
        const VirtualInstrumentSettings s = v2->GetInstrumentSettings();
        pluginTree.setProperty("highNote", static_cast<int>(s.highNote), nullptr);
        pluginTree.setProperty("highVelocity", static_cast<int>(s.highVelocity), nullptr);
        pluginTree.setProperty("lowNote", static_cast<int>(s.lowNote), nullptr);
        pluginTree.setProperty("lowVelocity", static_cast<int>(s.lowVelocity), nullptr);
        pluginTree.setProperty("pan", s.pan, nullptr);
        pluginTree.setProperty("transpose", static_cast<int>(s.transposition), nullptr);
        pluginTree.setProperty("volume", s.volume, nullptr);
    }
    if (controllers)
        pluginTree.appendChild(*controllers, nullptr);
    return true;
}

bool InstPresetManager::SavePresetToFile(const juce::String& path, const juce::String& category,
                                         const juce::String& name, CEffectChain* instruments, CEffectChain* effects,
                                         juce::String iconName, bool embedIcon,
                                         juce::Array<juce::ValueTree>* controllerSets)
{
    if (path.isEmpty() || name.isEmpty() || instruments == nullptr || effects == nullptr)
        return false;
    juce::ValueTree root("instPreset");
    root.setProperty("name", name, nullptr);
    root.setProperty("category", category, nullptr);
    if (iconName.isNotEmpty())
        root.setProperty("iconName", iconName, nullptr);
    root.setProperty("isEffectChainActive", effects->IsActive() ? 1 : 0, nullptr);
    if (embedIcon && iconName.isNotEmpty())
    {
        const juce::File icon = IconFile(iconName);
        juce::MemoryBlock bytes;
        if (icon != juce::File() && icon.getSize() > 0 && icon.loadFileAsData(bytes) &&
            static_cast<juce::int64>(bytes.getSize()) == icon.getSize())
            root.setProperty("iconData", bytes, nullptr);
    }

    {
        EngineLock engine;
        int n = 1;
        for (CEffectChain* chain : {instruments, effects})
            for (int i = 0; i < chain->NumEffects(); ++i)
            {
                CAudioEffect* effect = chain->GetEffect(i, true);
                if (effect == nullptr)
                    continue;
                juce::ValueTree plugin("plugin:" + juce::String(n));
                juce::ValueTree controllers("controllers");
                if (controllerSets)
                    for (const juce::ValueTree& set : *controllerSets)
                        for (int k = 0; k < set.getNumChildren(); ++k)
                            if (IsControllerOf(set.getChild(k), effect))
                                controllers.appendChild(set.getChild(k).createCopy(), nullptr);
                if (SavePlugin(effect, plugin, &controllers))
                {
                    plugin.setProperty("IsInstrument", chain == instruments ? 1 : 0, nullptr);
                    root.appendChild(plugin, nullptr);
                    ++n;
                }
            }
    }

    // A failed write leaves the previous file as it was.
    const bool written = presetfiles::WriteAtomically(presetfiles::FileAt(path), [&](juce::OutputStream& out) {
        root.writeToStream(out);
        return true;
    });
    if (!written)
    {
        LogFmtA("InstPresetManager::SavePresetToFile - could not write %s", presetfiles::ToNarrow(path).c_str());
        return false;
    }
    RemoveHidingMarkers(category, name);
    return true;
}

bool InstPresetManager::LoadPresetFileV2(juce::String path, const char*, const char*, CEffectChain* instruments,
                                         CEffectChain* effects, char* iconName, CPCMTrack* track,
                                         InstPresetControllerCallback callback)
{
    const juce::File file = presetfiles::FileAt(path);
    if (instruments == nullptr || effects == nullptr || track == nullptr || !file.existsAsFile())
        return false;
    juce::ValueTree root;
    {
        juce::FileInputStream in(file);
        if (!in.openedOk())
            return false;
        root = juce::ValueTree::readFromStream(in);
    }
    if (!root.isValid())
        return false;

    const juce::String icon = root.getProperty("iconName").toString();
    if (icon.isNotEmpty())
    {
        if (IconFile(icon) == juce::File())
        {
            LogFmtA("InstPresetManager: icon name '%s' is not a file name of the icon folder; icon skipped.",
                    presetfiles::ToNarrow(icon).c_str());
        }
        else
        {
            if (iconName)
                presetfiles::CopyToNarrow(icon, iconName, kIconNameSize);
            const juce::MemoryBlock* data = root.getProperty("iconData").getBinaryData();
            if (data && data->getSize() > 0)
                WriteIcon(icon, data->getData(), data->getSize());
        }
    }

    effects->SetIsActive(root.hasProperty("isEffectChainActive")
                             ? static_cast<int>(root.getProperty("isEffectChainActive")) != 0
                             : true);

    bool result = true;
    for (int i = 0; i < root.getNumChildren(); ++i)
    {
        const juce::ValueTree child = root.getChild(i);
        if (!child.isValid() || !child.hasProperty("IsInstrument"))
            continue;
        const bool isInstrument = static_cast<bool>(child.getProperty("IsInstrument"));
        const GUID guid = presetfiles::GUIDFromText(child.getProperty("uuid").toString());
        const bool active = static_cast<bool>(child.getProperty("active"));
        const int dataSize = static_cast<int>(child.getProperty("dataSize"));
        // The block's own size counts, never the size the file claims.
        const juce::MemoryBlock* settings =
            dataSize >= 1 && child.hasProperty("presetBuffer") ? child.getProperty("presetBuffer").getBinaryData()
                                                                : nullptr;
        const GUID lastPreset = presetfiles::GUIDFromText(child.getProperty("lastPreset").toString());

        CAudioEffect* effect = EffectsFactory::GetInstance()->LoadEffect(guid, isInstrument);
        if (effect == nullptr)
            continue;
        if (!IsNullGUID(lastPreset))
            effect->LoadPreset(lastPreset);
        if (settings && settings->getSize() > 0 && settings->getSize() <= static_cast<size_t>(INT32_MAX))
            effect->RestoreSettings(const_cast<void*>(settings->getData()), static_cast<int>(settings->getSize()));
        if (effect->GetEffectMajorVersion() >= 3)
        {
            auto* v2 = dynamic_cast<CAudioEffectV2*>(effect);
            if (v2 && v2->IsVirtualInstrument())
            {
                VirtualInstrumentSettings s;
                s.volume = static_cast<double>(child.getProperty("volume"));
                s.pan = static_cast<double>(child.getProperty("pan"));
                s.lowNote = static_cast<std::uint8_t>(static_cast<int>(child.getProperty("lowNote")) & 0xFF);
                s.highNote = static_cast<std::uint8_t>(static_cast<int>(child.getProperty("highNote")) & 0xFF);
                s.lowVelocity = static_cast<std::uint8_t>(static_cast<int>(child.getProperty("lowVelocity")) & 0xFF);
                s.highVelocity =
                    static_cast<std::uint8_t>(static_cast<int>(child.getProperty("highVelocity")) & 0xFF);
                s.transposition = static_cast<std::int16_t>(static_cast<int>(child.getProperty("transpose")) & 0xFFFF);
                v2->SetInstrumentSettings(s);
            }
            if (auto* v3 = dynamic_cast<CAudioEffectV3*>(effect))
                v3->SetPCMTrack(track);
        }
        effect->setActive(active);
        effect->SetLastPreset(lastPreset);

        bool inserted = false;
        if (result)
        {
            inserted = (isInstrument ? instruments : effects)->Insert(effect);
            result = inserted;
        }
        if (!inserted)
        {
            // Nobody owns an effect that no chain took.
            DeleteUnused(effect);
            continue;
        }
        const juce::ValueTree controllers = child.getChildWithName("controllers");
        if (controllers.isValid() && callback)
            callback(dynamic_cast<CAudioEffectV2*>(effect), track, controllers);
    }
    return result;
}

// --- ".instrument" ---------------------------------------------------------------------------

bool InstPresetManager::LoadPresetFileV1(const char* path, const char*, const char*, CEffectChain* instruments,
                                         CEffectChain* effects, char* iconName, CPCMTrack* track)
{
    if (path == nullptr || instruments == nullptr || effects == nullptr)
        return false;
    auto* file = new CFileObj();
    if (!file->Open(path, 0, 0))
    {
        DeleteRefObject(&file);
        return false;
    }
    WaitCursor wait;
    bool result = false;
    {
        CRIFF riff;
        _chunkInfo form{};
        if (riff.Open(file, &form) && form.formType == kFormMIPR)
        {
            result = true;
            DWORD size = 0;
            if (riff.SeekToChunk(kChunkMIIF, 0, 1) && CurrentChunkID(riff) == kChunkMIIF)
            {
                if (CurrentChunkSize(riff, size) && size > 0)
                {
                    unsigned char info[8] = {};
                    riff.ReadCurrentSubChunk(info, static_cast<int>(std::min<DWORD>(size, 8)));
                    float version = 0.0f;
                    std::memcpy(&version, info, 4);
                    if (version >= 1.0f)
                        effects->SetIsActive(info[4] != 0);
                }
            }
            else
            {
                effects->SetIsActive(true);
            }

            char icon[kIconNameSize] = {};
            int read = 0;
            if (riff.SeekToChunk(kChunkMIIN, 0, 1) && CurrentChunkID(riff) == kChunkMIIN)
                read = riff.ReadCurrentSubChunk(icon, static_cast<int>(kIconNameSize));
            icon[kIconNameSize - 1] = 0; // a 260-character name has no terminator of its own
            if (read <= 0)
                result = false;
            const juce::String iconText = presetfiles::FromNarrow(icon);
            const bool iconUsable = iconText.isNotEmpty() && IconFile(iconText) != juce::File();
            if (result && iconText.isNotEmpty() && !iconUsable)
                LogFmtA("InstPresetManager: icon name '%s' is not a file name of the icon folder; icon skipped.",
                        icon);
            if (result && iconName)
                std::memcpy(iconName, iconUsable ? icon : "", iconUsable ? kIconNameSize : 1);

            if (result && iconUsable && riff.SeekToChunk(kChunkMIPI, 0, 1) && CurrentChunkID(riff) == kChunkMIPI &&
                CurrentChunkSize(riff, size) && size > 0)
            {
                std::vector<unsigned char> bytes(size);
                if (riff.ReadCurrentSubChunk(bytes.data(), static_cast<int>(size)) == static_cast<int>(size))
                    WriteIcon(iconText, bytes.data(), bytes.size());
            }

            if (result)
            {
                riff.SeekToLevelBeginning();
                if (!riff.SeekToChunk(FOURCC_LIST, 0, 0) || CurrentChunkID(riff) != FOURCC_LIST || !riff.Descend())
                {
                    result = false;
                }
                else
                {
                    _chunkInfo list{};
                    _subChunk sub{};
                    riff.GetCurrentChunkInfo(&list, &sub);
                    result = list.formType == kListMIPS &&
                             instruments->LoadInternal(&riff, nullptr, 0, nullptr, kChainForm, true, track);
                    riff.Ascend();
                }
            }
            if (result && riff.SeekToChunk(FOURCC_LIST, 1, 0) && CurrentChunkID(riff) == FOURCC_LIST &&
                riff.Descend())
            {
                _chunkInfo list{};
                _subChunk sub{};
                riff.GetCurrentChunkInfo(&list, &sub);
                result = list.formType == kListMIPF &&
                         effects->LoadInternal(&riff, nullptr, 0, nullptr, kChainForm, false, track);
                riff.Ascend();
            }
        }
        riff.Close();
    }
    file->Close();
    DeleteRefObject(&file);
    return result;
}

bool InstPresetManager::SavePresetV1(const char* path, const char* category, char* name, CEffectChain* instruments,
                                     CEffectChain* effects, const char* iconName, bool embedIcon)
{
    if (path == nullptr || path[0] == 0)
        return false;
    // Written beside the target and renamed over it once complete.
    const juce::File target = presetfiles::FileAt(presetfiles::FromNarrow(path));
    const juce::File temp = target.getSiblingFile(target.getFileName() + ".tmp");
    auto* file = new CFileObj();
    if (!file->Create(presetfiles::ToNarrow(temp.getFullPathName()).c_str()))
    {
        DeleteRefObject(&file);
        return false;
    }
    bool result = false;
    {
        CRIFF riff;
        if (riff.Create(file, kFormMIPR))
        {
            result = true;
            unsigned char info[8] = {};
            const float version = 1.0f;
            std::memcpy(info, &version, 4);
            info[4] = effects && effects->IsActive() ? 1 : 0;
            result = riff.WriteSubChunk(kChunkMIIF, info, sizeof(info)) != 0;
            if (result && iconName)
            {
                char icon[kIconNameSize] = {};
                std::memcpy(icon, iconName, std::min(std::strlen(iconName), kIconNameSize));
                result = riff.WriteSubChunk(kChunkMIIN, icon, sizeof(icon)) != 0;
            }
            if (result && embedIcon)
            {
                const juce::File icon = IconFile(presetfiles::FromNarrow(iconName ? iconName : ""));
                juce::MemoryBlock bytes;
                if (icon != juce::File() && icon.getSize() > 0 && icon.loadFileAsData(bytes) &&
                    static_cast<juce::int64>(bytes.getSize()) == icon.getSize())
                    result = riff.WriteSubChunk(kChunkMIPI, bytes.getData(), static_cast<DWORD>(bytes.getSize())) != 0;
            }
            for (auto [chain, listType] : {std::pair{instruments, kListMIPS}, std::pair{effects, kListMIPF}})
            {
                if (!result || chain == nullptr || chain->NumEffects() == 0)
                    continue;
                result = riff.WriteListChunkHeader(listType) && riff.Descend() &&
                         chain->SaveInternal(&riff, nullptr, nullptr, kChainForm);
                riff.Ascend();
            }
            riff.Close();
        }
    }
    file->Close();
    DeleteRefObject(&file);
    if (result)
        result = std::rename(temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!result)
    {
        temp.deleteFile();
        return false;
    }
    RemoveHidingMarkers(presetfiles::FromNarrow(category), presetfiles::FromNarrow(name));
    return true;
}
