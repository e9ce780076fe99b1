#include "ProjectEffectChain.h"

#include "ByteStreams.h"
#include "EffectMappingUndo.h"
#include "PluginLoadCrash.h"

#include "fileutil/Log.h"
#include "platform/win32/winuser.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectTypes.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CMegaList.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CMyList.h"
#include "tonehub/sounds/EngineTextFormat.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kRecordHead = 464;
constexpr size_t kReadAtLeast = 208;
constexpr double kRecordVersion = 10.0;
constexpr const char* kCantRestore =
    "The settings of the effect %s could not be restored; it keeps its default settings.";
// The built-in instrument whose first instrument value older files stored doubled.
constexpr GUID kBuiltInSynth = {0x4B79474D, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

template <typename T>
void Put(std::vector<BYTE>& b, size_t at, const T& v)
{
    std::memcpy(b.data() + at, &v, sizeof(T));
}
template <typename T>
T Get(const std::vector<BYTE>& b, size_t at)
{
    T v{};
    if (at + sizeof(T) <= b.size())
        std::memcpy(&v, b.data() + at, sizeof(T));
    return v;
}

bool IsNullId(const GUID& g)
{
    const GUID none{};
    return g == none;
}

CAudioEffectV2* AsV2(CAudioEffect* e)
{
    return e != nullptr && e->GetEffectMajorVersion() >= 2 ? dynamic_cast<CAudioEffectV2*>(e) : nullptr;
}
// Effects of interface version above 2.
CAudioEffectV3* AsV3(CAudioEffect* e)
{
    return e != nullptr && e->GetEffectMajorVersion() > 2 ? dynamic_cast<CAudioEffectV3*>(e) : nullptr;
}

// The key's text with the name in its one "%s": a text whose conversions are
// not exactly that is replaced by the English fallback.
std::string KeyTextWithName(const char* key, const char* fallback, const std::string& name)
{
    char pattern[512] = {};
    EnginePattern(key, "s", fallback, pattern, sizeof pattern);
    char text[1024] = {};
    std::snprintf(text, sizeof text, pattern, name.c_str());
    return text;
}

void AddError(EffectChainLoad& load, const std::string& text)
{
    if (load.errorLog != nullptr && std::find(load.errorLog->begin(), load.errorLog->end(), text) == load.errorLog->end())
        load.errorLog->push_back(text);
}

// Record layouts by version.
struct Layout
{
    size_t guid, active, preset, lengthAt, settingsAt;
    bool full; // instrument fields, envelope count, window, engine id ...
};
Layout LayoutOf(double version)
{
    if (version < 2.0)
        return {12, 28, 32, 48, 52, false};
    if (version < 8.1)
        return {8, 24, 28, 200, 204, true};
    return {8, 24, 28, 460, 464, true};
}

// A small RIFF holding chunks, positioned on the first (for the engine's envelope reader).
class ChunkReader
{
public:
    explicit ChunkReader(const std::vector<CRawChunk>& chunks)
    {
        auto* stream = new CByteVectorStream();
        stream->SetWriteMode(1);
        {
            CRIFF writer;
            writer.Create(stream, MakeChunkID('E', 'n', 'v', 's'));
            for (const CRawChunk& c : chunks)
                writer.WriteSubChunk(c.id, c.data.data(), static_cast<DWORD>(c.data.size()));
            writer.Close();
        }
        m_bytes.swap(stream->bytes);
        DeleteRefObject(&stream);
        m_stream = new CByteViewStream(m_bytes.data(), m_bytes.size());
        _chunkInfo info{};
        m_open = m_riff.Open(m_stream, &info) != 0;
    }
    ~ChunkReader()
    {
        m_riff.Close();
        DeleteRefObject(&m_stream);
    }
    CRIFF* Riff() { return m_open ? &m_riff : nullptr; }

private:
    std::vector<BYTE> m_bytes;
    CByteViewStream* m_stream = nullptr;
    CRIFF m_riff;
    bool m_open = false;
};

void ReportMissing(EffectChainLoad& load, const GUID& guid, const std::string& name)
{
    std::int32_t tail = 0;
    std::memcpy(&tail, guid.Data4, sizeof tail);
    LogFmtA("Failed to load effect: %d-%d-%d-%d NOT FOUND.", static_cast<int>(guid.Data1), guid.Data2, guid.Data3,
            tail);
    if (load.observers != nullptr)
    {
        const bool noName = name.empty() && !load.instrument;
        load.observers->SendNotification(load.instrument ? kNotifyInstrumentMissing : kNotifyEffectMissing,
                                         noName ? nullptr : const_cast<char*>(name.c_str()));
    }
    if (load.effectIds != nullptr)
        load.effectIds->push_back(-1);
}

// The bindings older files stored after an effect's record go to the MIDI-learn manager.
void AddInlineMappings(CAudioEffect* effect, const std::vector<CRawChunk>& chunks, EffectChainLoad& load)
{
    if (load.mappings == nullptr)
    {
        LogFmtA("CProject::LoadEffectChain: %d MIDI mappings of effect %s dropped: no mapping manager",
                static_cast<int>(chunks.size()), effect->GetEffectName() ? effect->GetEffectName() : "");
        return;
    }
    load.mappings->Lock();
    for (const CRawChunk& c : chunks)
    {
        TEffectMappingState state;
        juce::Uuid id;
        if (ReadParamMappingChunk(c.data, state, id))
            load.mappings->AddParamControl(effect, load.mappingTrackId, state, id);
    }
    load.mappings->Unlock();
}

// Makes the effect of one record and puts it at the end of the chain; false when it was left out.
bool LoadOneEffect(const std::vector<BYTE>& stored, const std::vector<CRawChunk>& envelopes,
                   const std::vector<CRawChunk>& inlineMappings, CEffectChain* chain, EffectChainLoad& load)
{
    std::vector<BYTE> r(std::max(stored.size(), kReadAtLeast), 0);
    std::copy(stored.begin(), stored.end(), r.begin());
    const double version = Get<double>(r, 0);
    const Layout at = LayoutOf(version);
    if (!at.full && r.size() < at.settingsAt)
        r.resize(at.settingsAt, 0);
    if (version >= 8.1 && r.size() < kRecordHead)
        r.resize(kRecordHead, 0);
    const GUID guid = Get<GUID>(r, at.guid);
    const std::string name = at.full ? std::string(reinterpret_cast<const char*>(&r[88]), strnlen(reinterpret_cast<const char*>(&r[88]), 64)) : std::string();
    const std::uint32_t length = Get<std::uint32_t>(r, at.lengthAt);
    if (length > stored.size() || at.settingsAt > stored.size() - length)
    {
        LogFmtA("CProject::LoadEffectChain: the settings of effect %s pass the end of its record", name.c_str());
        AddError(load, KeyTextWithName("Error_CantRestoreEffect", kCantRestore, name));
        return false;
    }

    if (load.plugins != nullptr && !load.plugins->IsEnabled(guid))
    {
        const std::string known = load.plugins->NameOf(guid);
        if (known.empty())
        {
            char text[512] = {};
            EnginePattern("plugin-load-error-disabled-generic", "", "A disabled plug-in was left out of the project.",
                          text, sizeof text);
            AddError(load, text);
        }
        else
            AddError(load, KeyTextWithName("plugin-load-error-disabled",
                                           "The plug-in %s is disabled, so its effect was left out of the project.",
                                           known));
        ReportMissing(load, guid, name);
        return false;
    }
    const bool record = load.recordPluginLoads && load.plugins != nullptr && !load.plugins->IsCrashRecordExempt(guid);
    if (record)
        WritePluginLoadCrashInfo(guid, load.plugins);
    CAudioEffect* effect = EffectsFactory::GetInstance()->LoadEffect(guid, load.instrument);
    if (effect == nullptr)
    {
        if (record)
            ClearPluginLoadCrashInfo();
        ReportMissing(load, guid, name);
        return false;
    }
    const std::int32_t engineId = at.full && version >= 7.0 ? Get<std::int32_t>(r, 188) : 0;
    if (engineId > 0)
        EffectsFactory::GetInstance()->ForceID(effect, engineId, true);
    const GUID preset = Get<GUID>(r, at.preset);
    if (!IsNullId(preset) || version < 2.0)
        effect->LoadPreset(preset);
    if (length > 0 && !effect->RestoreSettings(const_cast<BYTE*>(stored.data() + at.settingsAt), static_cast<int>(length)))
    {
        const std::string text =
            KeyTextWithName("Error_CantRestoreEffect", kCantRestore, effect->GetEffectName() ? effect->GetEffectName() : name);
        AddError(load, text);
        Log(text.c_str());
    }
    if (CAudioEffectV3* v3 = AsV3(effect); v3 != nullptr && at.full)
    {
        if (v3->IsVirtualInstrument())
        {
            VirtualInstrumentSettings s;
            std::memcpy(static_cast<void*>(&s), r.data() + 48, kInstrumentSettingsStoredSize);
            if (version < 3.1 && guid == kBuiltInSynth)
                s.volume *= 0.5;
            v3->SetInstrumentSettings(s);
        }
        if (version >= 10.0)
            v3->SetUseMIDIOutput(r[212] != 0);
        const int outputs = std::min(256, v3->GetNumOutputBussesAvailable());
        unsigned char* map = v3->GetDisabledOutputMap();
        for (int n = 0; map != nullptr && n < outputs; ++n)
            if ((r[156 + static_cast<size_t>(n / 8)] >> (n % 8)) & 1)
                map[n / 8] = static_cast<unsigned char>(map[n / 8] | (1u << (n % 8)));
        if (version >= 10.0)
            v3->ArmForRecording(r[213] != 0);
        if (version >= 8.1)
        {
            const auto source = Get<std::uint32_t>(r, 196);
            if (source != 0)
                v3->SetSideChainToReattach(source, static_cast<TAudioReaderType>(Get<std::int32_t>(r, 200)));
        }
        v3->SetPCMTrack(load.track);
    }
    chain->Insert(effect);
    effect->setActive(Get<std::int32_t>(r, at.active) != 0);
    effect->SetLastPreset(preset);
    if (at.full)
    {
        effect->SetRecordAllAutomationMode(r[192] != 0);
        if (version >= 8.1)
        {
            effect->SetControllersAreaVisibleFlag(r[204] != 0);
            effect->SetControllersScrollPosition(Get<std::int32_t>(r, 208));
        }
        const std::int32_t x = Get<std::int32_t>(r, 80);
        const std::int32_t y = Get<std::int32_t>(r, 84);
        if (load.openWindows != nullptr && Get<std::int32_t>(r, 76) == 1)
            load.openWindows->AppendToTail(effect, Get<double>(r, 80));
        else
            effect->SetWindowPosition(x, y);
        const std::int32_t count = Get<std::int32_t>(r, 72);
        if (count > 0 && !envelopes.empty())
        {
            ChunkReader reader(envelopes);
            if (reader.Riff() != nullptr)
                chain->LoadAutomation(reader.Riff(), load.automation, static_cast<int>(envelopes.size()), AsV2(effect),
                                      load.chainKind == 0 ? 2 : 0);
        }
    }
    if (!inlineMappings.empty())
        AddInlineMappings(effect, inlineMappings, load);
    if (load.effectIds != nullptr)
        load.effectIds->push_back(effect->ID());
    if (record)
        ClearPluginLoadCrashInfo();
    return true;
}
} // namespace

bool SaveEffectChain(CRIFF* riff, CEffectChain* chain, CMyArrayList* automation, CMyList* openWindows,
                     DWORD listType, const CKeptEffects* kept)
{
    if (riff == nullptr || chain == nullptr || riff->WriteListChunkHeader(listType) == 0 || riff->Descend() == 0)
        return false;
    const GUID last = chain->GetLastSelectedChain();
    BYTE lastId[16];
    std::memcpy(lastId, &last, 16);
    std::vector<BYTE> info = MakeEffectChainInfo(!chain->IsActive(), lastId);
    if (riff->WriteSubChunk(FOURCC_EFFECT_INFO, info.data(), static_cast<DWORD>(info.size())) == 0)
    {
        riff->Ascend();
        return false;
    }
    bool result = true;
    auto writeKept = [&](int position, bool andLater) {
        if (kept == nullptr)
            return;
        for (const CKeptEffects::Record& k : kept->records)
            if (k.position == position || (andLater && k.position > position))
                for (const CRawChunk& c : k.chunks)
                    if (riff->WriteSubChunk(c.id, c.data.data(), static_cast<DWORD>(c.data.size())) == 0)
                        result = false;
    };
    const int n = chain->NumEffects();
    if (n > 0)
        LogFmtA("Saving %i effects found in chain.", n);
    for (int i = 0; i < n; ++i)
    {
        writeKept(i, false);
        CAudioEffect* effect = chain->GetEffect(i);
        if (effect == nullptr)
        {
            LogFmtA("Error: Saving effect # %d in chain.", i);
            continue;
        }
        LogFmtA("Saving effect %s in chain.", effect->GetEffectName() ? effect->GetEffectName() : "");
        int size = 0;
        void* settings = effect->RetrieveCurrentSettings(size);
        if (settings == nullptr || size < 0)
            size = 0;
        std::vector<BYTE> r(kRecordHead + static_cast<size_t>(size), 0);
        Put<double>(r, 0, kRecordVersion);
        Put<GUID>(r, 8, effect->GetEffectGUID());
        Put<std::int32_t>(r, 24, effect->isActive() ? 1 : 0);
        Put<GUID>(r, 28, effect->GetLastPreset());
        CAudioEffectV3* v3 = AsV3(effect);
        if (v3 != nullptr && v3->IsVirtualInstrument())
        {
            const VirtualInstrumentSettings s = v3->GetInstrumentSettings();
            std::memcpy(r.data() + 48, &s, kInstrumentSettingsStoredSize);
            std::memcpy(r.data() + 156, v3->GetDisabledOutputMap(), 32);
        }
        // The automation lanes of this effect that have an envelope.
        CAudioEffectV2* v2 = AsV2(effect);
        std::vector<CAutomation*> lanes;
        for (int a = 0; automation != nullptr && v2 != nullptr && a < automation->NumNodes(); ++a)
        {
            auto* lane = static_cast<CAutomation*>(automation->Index(a));
            if (lane != nullptr && lane->effect == v2 && lane->envelope != nullptr)
                lanes.push_back(lane);
        }
        Put<std::int32_t>(r, 72, static_cast<std::int32_t>(lanes.size()));
        std::int32_t x = -1, y = -1, fromWindow = 0;
        HWND window = openWindows != nullptr
                          ? static_cast<HWND>(openWindows->ElemBySortValue(
                                static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(effect))))
                          : nullptr;
        RECT rect{};
        if (window != nullptr && GetWindowRect(window, &rect) && effect->HasGUI())
        {
            x = rect.left;
            y = rect.top;
            fromWindow = 1;
        }
        else if (window == nullptr && effect->HasGUI())
        {
            x = effect->GetWindowX();
            y = effect->GetWindowY();
        }
        Put<std::int32_t>(r, 76, fromWindow);
        Put<std::int32_t>(r, 80, x);
        Put<std::int32_t>(r, 84, y);
        const char* name = effect->GetEffectName() ? effect->GetEffectName() : "";
        std::memcpy(r.data() + 88, name, strnlen(name, 63));
        Put<std::int32_t>(r, 188, effect->ID());
        r[192] = effect->InRecordAllAutomationMode() ? 1 : 0;
        if (v3 != nullptr)
        {
            if (CPCMTrack* source = v3->GetSideChainTrack())
            {
                Put<std::uint32_t>(r, 196, source->GetTrackID());
                Put<std::int32_t>(r, 200, static_cast<std::int32_t>(v3->GetSideChainType()));
            }
            r[212] = v3->UsingMIDIOutput() ? 1 : 0;
            r[213] = v3->ArmedForRecording() ? 1 : 0;
        }
        r[204] = effect->GetControllersAreaVisibleFlag() ? 1 : 0;
        Put<std::int32_t>(r, 208, effect->GetControllersScrollPosition());
        Put<std::int32_t>(r, 460, size);
        if (size > 0)
            std::memcpy(r.data() + kRecordHead, settings, static_cast<size_t>(size));
        if (riff->WriteSubChunk(FOURCC_EFFECT_DATA, r.data(), static_cast<DWORD>(r.size())) == 0)
            result = false;
        if (!lanes.empty())
        {
            LogFmtA("Saving %i automation envelopes.", static_cast<int>(lanes.size()));
            for (CAutomation* lane : lanes)
                if (!lane->envelope->Save(riff, static_cast<int>(lane->parameter), FOURCC_ENVELOPE))
                    result = false;
        }
    }
    writeKept(n, true);
    if (riff->Ascend() == 0)
        result = false;
    return result;
}

bool LoadEffectChainChunks(DWORD listType, const std::vector<CRawChunk>& children, CEffectChain* chain,
                           EffectChainLoad& load)
{
    if (chain == nullptr)
        return false;
    (void)listType;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    chain->RemoveAllEffects(true, true);
    if (load.kept != nullptr)
        load.kept->records.clear();
    for (size_t i = 0; i < children.size(); ++i)
    {
        const CRawChunk& c = children[i];
        if (c.id == FOURCC_EFFECT_INFO)
        {
            std::vector<BYTE> info(std::max<size_t>(c.data.size(), 32), 0);
            std::copy(c.data.begin(), c.data.end(), info.begin());
            const double version = Get<double>(info, 0);
            if (version >= 1.0)
                chain->SetIsActive(info[8] == 0);
            GUID last{};
            if (version >= 1.1)
                std::memcpy(&last, &info[12], 16);
            chain->SetLastSelectedChain(last);
            continue;
        }
        if (c.id != FOURCC_EFFECT_DATA)
            continue;
        if (c.data.size() < 8)
            break; // a short record ends the list
        // The envelopes that belong to this record follow it.
        const double version = Get<double>(c.data, 0);
        const std::int32_t announced = version >= 2.0 ? Get<std::int32_t>(c.data, 72) : 0;
        // Records below version 7 may carry their MIDI-learn bindings inline.
        const std::int32_t inlineCount = version >= 2.0 && version < 7.0 ? Get<std::int32_t>(c.data, 152) : 0;
        std::vector<CRawChunk> envelopes, mappings;
        size_t next = i + 1;
        for (; next < children.size(); ++next)
        {
            const CRawChunk& n = children[next];
            if (n.id == FOURCC_ENVELOPE && static_cast<std::int32_t>(envelopes.size()) < announced)
                envelopes.push_back(n);
            else if (n.id == FOURCC_PARAM_MAPPING && static_cast<std::int32_t>(mappings.size()) < inlineCount)
                mappings.push_back(n);
            else
                break;
        }
        const int position = chain->NumEffects();
        if (!LoadOneEffect(c.data, envelopes, mappings, chain, load) && load.kept != nullptr)
        {
            // Kept as read, in the file's order, for the next save.
            CKeptEffects::Record keep;
            keep.position = position;
            keep.chunks.assign(children.begin() + static_cast<std::ptrdiff_t>(i),
                               children.begin() + static_cast<std::ptrdiff_t>(next));
            load.kept->records.push_back(std::move(keep));
        }
        i = next - 1;
    }
    if (mixer != nullptr)
        mixer->Unlock();
    return true;
}

namespace
{
// The children of a LIST payload (after its type); false when one passes the end.
bool SplitList(const std::vector<BYTE>& payload, std::vector<CRawChunk>& children)
{
    size_t at = 4;
    while (at + 8 <= payload.size())
    {
        CRawChunk c;
        std::memcpy(&c.id, &payload[at], 4);
        std::uint32_t size = 0;
        std::memcpy(&size, &payload[at + 4], 4);
        if (size > payload.size() - at - 8)
            return false;
        c.data.assign(payload.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      payload.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        children.push_back(std::move(c));
        at += 8 + size + (size & 1);
    }
    return true;
}
} // namespace

bool LoadEffectChain(CRIFF* riff, CEffectChain* chain, DWORD listType, EffectChainLoad& load)
{
    if (riff == nullptr || riff->SeekToChunk(FOURCC_LIST, 0, 0) == 0)
        return false;
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    if (sub.chunkID != FOURCC_LIST)
    {
        riff->SeekToNextChunk();
        return true;
    }
    CRefObj* stream = riff->GetRefObj();
    if (stream == nullptr || sub.chunkSize < 4 ||
        riff->GetCurrentSubChunkOffset() + 8 + static_cast<std::int64_t>(sub.chunkSize) > stream->Size())
        return false;
    std::vector<BYTE> payload(sub.chunkSize, 0);
    if (riff->ReadCurrentSubChunk(payload.data(), static_cast<int>(payload.size())) != static_cast<int>(payload.size()))
        return false;
    DWORD type = 0;
    std::memcpy(&type, payload.data(), 4);
    if (type != listType)
        return false;
    std::vector<CRawChunk> children;
    SplitList(payload, children);
    riff->SeekToNextChunk();
    return LoadEffectChainChunks(listType, children, chain, load);
}

bool EffectChainToChunks(CEffectChain* chain, CMyArrayList* automation, CMyList* openWindows, DWORD listType,
                         const CKeptEffects* kept, std::vector<CRawChunk>& children)
{
    auto* stream = new CByteVectorStream();
    stream->SetWriteMode(1);
    bool ok = false;
    {
        CRIFF riff;
        riff.SetRiffChunksMustBeEven(1);
        if (riff.Create(stream, listType) != 0)
            ok = SaveEffectChain(&riff, chain, automation, openWindows, listType, kept);
        riff.Close();
    }
    std::vector<BYTE> bytes;
    bytes.swap(stream->bytes);
    DeleteRefObject(&stream);
    // RIFF form (12 bytes), then the LIST header (8) and its payload.
    children.clear();
    if (!ok || bytes.size() < 24)
        return false;
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[16], 4);
    if (size > bytes.size() - 20)
        return false;
    const std::vector<BYTE> payload(bytes.begin() + 20, bytes.begin() + 20 + size);
    return SplitList(payload, children);
}

bool ReadParamMappingChunk(const std::vector<BYTE>& data, TEffectMappingState& state, juce::Uuid& id)
{
    std::vector<BYTE> b(std::max<size_t>(data.size(), 64), 0);
    std::copy(data.begin(), data.end(), b.begin());
    const double version = Get<double>(b, 0);
    if (data.empty() || version > 1.2)
        return false;
    state = TEffectMappingState{};
    state.messageType = 3;
    state.deviceIndex = -1;
    state.channel = -1;
    state.parameterIndex = Get<std::int32_t>(b, 8);
    state.controller = Get<std::int32_t>(b, 12);
    state.mapType = version >= 1.1 ? Get<std::int32_t>(b, 20) : 0;
    if (version == 1.2)
    {
        state.minimum = Get<double>(b, 24);
        state.maximum = Get<double>(b, 32);
        state.active = b[40] != 0 ? 1 : 0;
        id = juce::Uuid(b.data() + 41);
        state.displayOrder = Get<std::int32_t>(b, 60);
    }
    else
    {
        state.minimum = 0.0;
        state.maximum = 1.0;
        state.active = 1;
        id = juce::Uuid();
        state.displayOrder = -1;
    }
    return true;
}

void CollectEffectWindows(Observable* project, CEffectChain* chain, CMyList* windows)
{
    if (project == nullptr || chain == nullptr || windows == nullptr)
        return;
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (CAudioEffect* effect = chain->GetEffect(i))
        {
            TEffectWindowQuery query{effect, windows};
            project->SendNotification(kNotifyCollectEffectWindow, &query);
        }
}
