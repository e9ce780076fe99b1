#include "tonehub/effects/CEffectChain.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "platform/win32/winuser.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectAudioControl.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CMegaList.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CMyList.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace
{
constexpr DWORD kEfxD = MakeChunkID('E', 'f', 'x', 'D');
constexpr DWORD kTEnv = MakeChunkID('T', 'E', 'n', 'v');

// "EfxD" record, current layout (written as 3.1).
constexpr double kRecordVersion = 3.1;
constexpr size_t kRecordHeader = 204;  // up to the settings block
constexpr size_t kRecordFixed = 208;   // header and the closing zero word
constexpr size_t kOffGUID = 8;
constexpr size_t kOffActive = 24;
constexpr size_t kOffPreset = 28;
constexpr size_t kOffInstrument = 48;
constexpr size_t kOffEnvelopeCount = 72;
constexpr size_t kOffWindowFlag = 76;
constexpr size_t kOffWindowX = 80;
constexpr size_t kOffWindowY = 84;
constexpr size_t kOffName = 88;
constexpr size_t kNameSize = 64;
constexpr size_t kOffSettingsSize = 200;

// First-generation layout (1.0, read only).
constexpr size_t kV1OffGUID = 12;
constexpr size_t kV1OffActive = 28;
constexpr size_t kV1OffPreset = 32;
constexpr size_t kV1OffSettingsSize = 48;
constexpr size_t kV1Header = 52;

// The built-in instrument whose older records stored twice its level.
constexpr GUID kKyGM = {0x4B79474D, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

template <typename T>
void put(std::vector<unsigned char>& b, size_t offset, const T& value)
{
    std::memcpy(b.data() + offset, &value, sizeof(T));
}

template <typename T>
T get(const std::vector<unsigned char>& b, size_t offset)
{
    T value;
    std::memcpy(&value, b.data() + offset, sizeof(T));
    return value;
}

int majorVersion(CAudioEffect* effect)
{
    return effect ? effect->GetEffectMajorVersion() : 0;
}

CAudioEffectV2* asV2(CAudioEffect* effect)
{
    return majorVersion(effect) >= 2 ? dynamic_cast<CAudioEffectV2*>(effect) : nullptr;
}

CAudioEffectV3* asV3(CAudioEffect* effect)
{
    return majorVersion(effect) >= 3 ? dynamic_cast<CAudioEffectV3*>(effect) : nullptr;
}

DWORD currentChunkID(CRIFF* riff)
{
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    return sub.chunkID;
}
} // namespace

CEffectChain::CEffectChain(TEffectChainType type) : mChainType(type)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
}

CEffectChain::~CEffectChain()
{
    RemoveAllEffects(true, true);
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
}

void CEffectChain::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, kMixerResetAllEffects, kMixerResetDelayCompensation, kMixerAllNotesOff,
                                   -1);
}

void CEffectChain::Notify(int message, void* data, Observable*)
{
    if (message != kMixerResetAllEffects && message != kMixerResetDelayCompensation && message != kMixerAllNotesOff)
        return;
    LockChain();
    for (CAudioEffect* effect : mEffects)
    {
        if (effect == nullptr)
            continue;
        if (message == kMixerResetAllEffects)
            effect->Reset(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)) != 0);
        else if (auto* v3 = dynamic_cast<CAudioEffectV3*>(effect))
        {
            if (message == kMixerResetDelayCompensation)
                v3->ResetDelayCompensation();
            else
                v3->TurnAllNotesOff();
        }
    }
    UnlockChain();
}

// --- Editing ---------------------------------------------------------------------------

bool CEffectChain::Insert(CAudioEffect* effect)
{
    LockChain();
    mEffects.push_back(effect);
    if (effect)
        effect->SetEffectChain(this);
    UnlockChain();
    return true;
}

bool CEffectChain::Insert(CAudioEffect* effect, int position)
{
    LockChain();
    if (static_cast<unsigned>(position) < mEffects.size())
        mEffects.insert(mEffects.begin() + position, effect);
    else
        mEffects.push_back(effect);
    if (effect)
        effect->SetEffectChain(this);
    UnlockChain();
    return true;
}

// The tracks' automation records of an effect that leaves its chain.
void CEffectChain::RemoveAutomationOf(CPCMMixer* mixer, CAudioEffect* effect)
{
    for (int t = 0; t < mixer->GetNumberOfTracks(); ++t)
    {
        CPCMTrack* track = mixer->GetTrack(t);
        if (track == nullptr)
            continue;
        CMyArrayList* list = track->GetAutomationList();
        for (int i = list->NumNodes() - 1; i >= 0; --i)
        {
            auto* automation = static_cast<CAutomation*>(list->Index(i));
            if (automation == nullptr || static_cast<CAudioEffect*>(automation->effect) != effect)
                continue;
            LogFmtA("Deleting automation %i from track %i", i, t);
            track->Lock();
            list->RemoveByIndex(i);
            track->Unlock();
            delete automation->envelope;
            delete automation;
        }
    }
}

bool CEffectChain::Remove(int index, bool notify, bool deleteIt)
{
    CAudioEffect* effect = GetEffect(index, true);
    if (index < 0 || index >= NumEffects())
        return false;
    if (effect)
    {
        try
        {
            effect->SetEffectChain(nullptr);
        }
        catch (const std::exception& e)
        {
            LogFmtA("Exception {%s} caught in DeleteEffect.", e.what());
        }
        catch (...)
        {
            Log("Unknown Exception caught in DeleteEffect.");
        }
    }
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer && notify)
        mixer->SendNotification(kMixerEffectRemoving, effect);
    if (mixer && effect)
        RemoveAutomationOf(mixer, effect);

    LockChain();
    if (index < NumEffects() && mEffects[static_cast<size_t>(index)] == effect)
        mEffects.erase(mEffects.begin() + index);
    UnlockChain();

    if (effect == nullptr)
        return true;
    if (!effect->IsBuiltInEffect())
    {
        if (mixer && notify)
            mixer->SendNotification(kMixerPluginRemovedNotDeleted, effect);
        if (!deleteIt)
            return true;
    }
    EffectsFactory::GetInstance()->DeleteEffect(effect);
    return true;
}

void CEffectChain::RemoveAllEffects(bool notify, bool deleteIt)
{
    const int count = NumEffects();
    for (int i = 0; i < count; ++i)
        Remove(0, notify, deleteIt);
    LockChain();
    mEffects.clear();
    UnlockChain();
}

CAudioEffect* CEffectChain::Detach(int index)
{
    LockChain();
    CAudioEffect* effect = nullptr;
    if (index >= 0 && index < NumEffects())
    {
        effect = mEffects[static_cast<size_t>(index)];
        mEffects.erase(mEffects.begin() + index);
        if (effect)
            effect->SetEffectChain(nullptr);
    }
    UnlockChain();
    return effect;
}

CAudioEffect* CEffectChain::GetEffect(int index, bool lock)
{
    if (lock)
        LockChain();
    CAudioEffect* effect = index >= 0 && index < NumEffects() ? mEffects[static_cast<size_t>(index)] : nullptr;
    if (lock)
        UnlockChain();
    return effect;
}

CAudioEffect* CEffectChain::GetEffectByID(int id, bool lock)
{
    if (lock)
        LockChain();
    CAudioEffect* found = nullptr;
    for (CAudioEffect* effect : mEffects)
        if (effect && effect->ID() == id)
        {
            found = effect;
            break;
        }
    if (lock)
        UnlockChain();
    return found;
}

int CEffectChain::GetEffectsIndex(CAudioEffect* effect)
{
    LockChain();
    const auto it = std::find(mEffects.begin(), mEffects.end(), effect);
    const int index = it == mEffects.end() ? -1 : static_cast<int>(it - mEffects.begin());
    UnlockChain();
    return index;
}

int CEffectChain::GetEffectIndexFromEffectID(int id)
{
    LockChain();
    int index = -1;
    for (int i = 0; i < NumEffects(); ++i)
        if (mEffects[static_cast<size_t>(i)] && mEffects[static_cast<size_t>(i)]->ID() == id)
        {
            index = i;
            break;
        }
    UnlockChain();
    return index;
}

bool CEffectChain::Swap(int a, int b)
{
    if (a < 0 || b < 0 || a >= NumEffects() || b >= NumEffects())
        return false;
    LockChain();
    if (mEffects[static_cast<size_t>(a)] && mEffects[static_cast<size_t>(b)])
        std::swap(mEffects[static_cast<size_t>(a)], mEffects[static_cast<size_t>(b)]);
    UnlockChain();
    EffectSwapInfo info{this, a, b};
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->SendNotification(kMixerEffectsSwapped, &info);
    return true;
}

bool CEffectChain::CopyChain(CEffectChain* source)
{
    if (source == nullptr || source == this)
        return false;
    const int count = NumEffects();
    for (int i = 0; i < count; ++i)
        Remove(0, true, true);
    LockChain();
    mEffects.clear();
    mLastSelectedChain = source->GetLastSelectedChain();
    for (int i = 0; i < source->NumEffects(); ++i)
    {
        CAudioEffect* from = source->GetEffect(i, true);
        if (from == nullptr)
            continue;
        const GUID guid = from->GetEffectGUID();
        const GUID preset = from->GetLastPreset();
        CAudioEffectV2* fromV2 = asV2(from);
        const VirtualInstrumentSettings settings = fromV2 ? fromV2->GetInstrumentSettings() : VirtualInstrumentSettings{};
        int size = 0;
        void* block = from->RetrieveCurrentSettings(size);
        const bool instrument = fromV2 && fromV2->IsVirtualInstrument();

        CAudioEffect* copy = EffectsFactory::GetInstance()->LoadEffect(guid, instrument);
        if (copy == nullptr)
            continue;
        copy->LoadPreset(preset);
        copy->SetLastPreset(preset);
        CAudioEffectV2* copyV2 = asV2(copy);
        if (copyV2)
            copyV2->SetInstrumentSettings(settings);
        if (block && size != 0)
            copy->RestoreSettings(block, size);

        CAudioEffectV3* fromV3 = asV3(from);
        CAudioEffectV3* copyV3 = asV3(copy);
        if (copyV2 && copyV2->IsVirtualInstrument() && fromV3 && fromV3->GetNumOutputBussesAvailable() > 0)
        {
            const int busses = std::min(copyV3 ? copyV3->GetNumOutputBussesAvailable() : 0, 256);
            for (int bus = 0; bus < busses; ++bus)
                if (fromV3->GetDisabledOutput(bus))
                    copyV3->DeleteOutputBus(bus, true);
        }
        if (copyV3 && fromV3)
        {
            if (CPCMTrack* sideChain = fromV3->GetSideChainTrack())
            {
                CPCMMixer* mixer = GetCurrentMixer();
                copyV3->SetSideChain(sideChain, fromV3->GetSideChainType(), mixer ? mixer->GetTickCount() : 0.0);
            }
            copyV3->SetUseMIDIOutput(fromV3->UsingMIDIOutput());
        }
        mEffects.push_back(copy);
        copy->SetEffectChain(this);
        copy->setActive(from->isActive());
    }
    UnlockChain();
    return true;
}

// --- State ---------------------------------------------------------------------------

void CEffectChain::SetIsActive(bool active)
{
    if (active == mActive)
        return;
    LockChain();
    mActive = active;
    UnlockChain();
}

bool CEffectChain::IsAnythingActive()
{
    if (!mActive)
        return false;
    LockChain();
    bool any = false;
    for (CAudioEffect* effect : mEffects)
        if (effect && effect->isActive())
        {
            any = true;
            break;
        }
    UnlockChain();
    return any;
}

int CEffectChain::GetIsEffectChainDone()
{
    if (!mActive)
        return 1;
    LockChain();
    int done = 1;
    for (CAudioEffect* effect : mEffects)
        if (effect && effect->isActive() && !effect->IsDone())
        {
            done = 0;
            break;
        }
    UnlockChain();
    return done;
}

bool CEffectChain::ChainWantsMIDI()
{
    LockChain();
    bool wants = false;
    for (CAudioEffect* effect : mEffects)
        if (CAudioEffectV3* v3 = majorVersion(effect) > 2 ? dynamic_cast<CAudioEffectV3*>(effect) : nullptr)
            if (v3->GetWantMIDI() || v3->IsVirtualInstrument())
            {
                wants = true;
                break;
            }
    UnlockChain();
    return wants;
}

// Runs the controllers that exist; the mix pass never makes one (that would
// allocate and register with the mixer's observers under the chain lock).
void CEffectChain::ProcessEffectAudioControl(int frames, int thread)
{
    LockChain();
    for (CAudioEffect* effect : mEffects)
        if (CAudioEffectV2* v2 = asV2(effect))
            if (CEffectAudioControl* control = v2->GetEffectAudioController(false))
                control->Process(frames, thread);
    UnlockChain();
}

void CEffectChain::SkipBuffer(int frames, double time, int)
{
    LockChain();
    for (CAudioEffect* effect : mEffects)
        if (CAudioEffectV3* v3 = majorVersion(effect) > 2 ? dynamic_cast<CAudioEffectV3*>(effect) : nullptr)
            v3->SkipBuffer(frames, time);
    UnlockChain();
}

void CEffectChain::ZeroAllMetering()
{
    LockChain();
    for (CAudioEffect* effect : mEffects)
        if (CAudioEffectV2* v2 = asV2(effect))
            v2->ZeroMetering();
    UnlockChain();
    ZeroMetering();
}

void CEffectChain::GetTooltipText(char* out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    out[0] = 0;
    int left = size - 1;
    LockChain();
    for (int i = 0; i < NumEffects(); ++i)
    {
        CAudioEffect* effect = mEffects[static_cast<size_t>(i)];
        std::string piece = effect && effect->GetEffectName() ? std::string(effect->GetEffectName()).substr(0, 255) : "";
        if (i + 1 < NumEffects())
            piece += '\r';
        if (static_cast<int>(piece.size()) >= left)
            break;
        std::strcat(out, piece.c_str());
        left -= static_cast<int>(piece.size());
    }
    UnlockChain();
}

// --- Persistence -----------------------------------------------------------------------

bool CEffectChain::SaveInternal(CRIFF* riff, CMyArrayList* automation, CMyList* windows, DWORD formType)
{
    if (riff == nullptr || !riff->WriteListChunkHeader(formType) || !riff->Descend())
        return false;
    bool result = true;
    if (NumEffects() > 0)
    {
        LogFmtA("CEffectChain::SaveInternal %i effects found in chain.", NumEffects());
        CPCMMixer* mixer = GetCurrentMixer();
        if (mixer)
            mixer->Lock();
        for (CAudioEffect* effect : mEffects)
        {
            if (effect == nullptr)
                continue;
            LogFmtA("Saving effect %s in chain.", effect->GetEffectName());
            int size = 0;
            void* settings = effect->RetrieveCurrentSettings(size);
            if (settings == nullptr || size < 0)
                size = 0;
            std::vector<unsigned char> record(kRecordFixed + static_cast<size_t>(size), 0);
            put<double>(record, 0, kRecordVersion);
            put<GUID>(record, kOffGUID, effect->GetEffectGUID());
            put<std::int32_t>(record, kOffActive, effect->isActive() ? 1 : 0);
            put<GUID>(record, kOffPreset, effect->GetLastPreset());
            CAudioEffectV2* v2 = asV2(effect);
            if (v2 && v2->IsVirtualInstrument())
            {
                const VirtualInstrumentSettings s = v2->GetInstrumentSettings();
                std::memcpy(record.data() + kOffInstrument, &s, kInstrumentSettingsStoredSize);
            }
            std::int32_t envelopes = 0;
            for (int i = 0; automation && i < automation->NumNodes(); ++i)
            {
                auto* a = static_cast<CAutomation*>(automation->Index(i));
                if (a && a->effect == v2 && v2 && a->envelope)
                    ++envelopes;
            }
            put<std::int32_t>(record, kOffEnvelopeCount, envelopes);
            // An open editor gives its position; otherwise the remembered one.
            std::int32_t x = -1, y = -1, fromWindow = 0;
            HWND window = nullptr;
            if (windows)
                window = static_cast<HWND>(
                    windows->ElemBySortValue(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(effect))));
            RECT rect{};
            if (window && GetWindowRect(window, &rect) && effect->HasGUI())
            {
                x = rect.left;
                y = rect.top;
                fromWindow = 1;
            }
            else if (!window && effect->HasGUI())
            {
                x = effect->GetWindowX();
                y = effect->GetWindowY();
            }
            put<std::int32_t>(record, kOffWindowFlag, fromWindow);
            put<std::int32_t>(record, kOffWindowX, x);
            put<std::int32_t>(record, kOffWindowY, y);
            std::strncpy(reinterpret_cast<char*>(record.data() + kOffName),
                         effect->GetEffectName() ? effect->GetEffectName() : "", kNameSize - 1);
            put<std::int32_t>(record, kOffSettingsSize, size);
            if (size > 0)
                std::memcpy(record.data() + kRecordHeader, settings, static_cast<size_t>(size));
            if (!riff->WriteSubChunk(kEfxD, record.data(), static_cast<DWORD>(record.size())))
                result = false;
            if (envelopes)
            {
                LogFmtA("Saving %i automation envelopes.", envelopes);
                for (int i = 0; i < automation->NumNodes(); ++i)
                {
                    auto* a = static_cast<CAutomation*>(automation->Index(i));
                    if (a && a->effect == v2 && a->envelope &&
                        !a->envelope->Save(riff, static_cast<int>(a->parameter), kTEnv))
                        result = false;
                }
            }
        }
        if (mixer)
            mixer->Unlock();
    }
    riff->Ascend();
    return result;
}

bool CEffectChain::LoadInternal(CRIFF* riff, CMyArrayList* automation, AutomationEffectType type,
                                CMegaList* windows, DWORD formType, bool instrument, CPCMTrack* track)
{
    RemoveAllEffects(true, true);
    if (riff == nullptr || !riff->SeekToChunk(FOURCC_LIST, 0, 0))
        return false;
    if (currentChunkID(riff) != FOURCC_LIST)
        return false;
    if (!riff->Descend())
    {
        riff->SeekToNextChunk();
        return true;
    }
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    if (master.chunkID != FOURCC_LIST || master.formType != formType)
        return false;

    bool more = sub.chunkID != 0;
    while (more)
    {
        riff->GetCurrentChunkInfo(&master, &sub);
        if (sub.chunkID == kEfxD)
        {
            const size_t size = sub.chunkSize;
            // A record that cannot be read whole ends the load; its size is
            // checked against the stream before any memory is taken for it.
            CRefObj* stream = riff->GetRefObj();
            if (size > static_cast<size_t>(INT32_MAX) || stream == nullptr ||
                riff->GetCurrentSubChunkOffset() + 8 + static_cast<std::int64_t>(size) > stream->Size())
                break;
            std::vector<unsigned char> record(std::max(size, kRecordFixed), 0);
            if (riff->ReadCurrentSubChunk(record.data(), static_cast<int>(size)) < static_cast<int>(size))
                break;
            LoadRecord(riff, record, size, automation, type, windows, instrument, track);
        }
        more = riff->SeekToNextChunk() != 0;
    }
    riff->Ascend();
    riff->SeekToNextChunk();
    return true;
}

bool CEffectChain::LoadRecord(CRIFF* riff, const std::vector<unsigned char>& record, size_t size,
                              CMyArrayList* automation, AutomationEffectType type, CMegaList* windows,
                              bool instrument, CPCMTrack* track)
{
    const double version = get<double>(record, 0);
    if (version == 1.0)
    {
        const std::int32_t n = get<std::int32_t>(record, kV1OffSettingsSize);
        // The stored size must fit the chunk, or the block would be read past it.
        if (n < 0 || static_cast<size_t>(n) > (size > kV1Header ? size - kV1Header : 0))
        {
            LogFmtA("CEffectChain: skipping an effect record whose settings size %d exceeds its chunk.", n);
            return false;
        }
        CAudioEffect* effect = EffectsFactory::GetInstance()->LoadEffect(get<GUID>(record, kV1OffGUID), instrument);
        if (effect == nullptr)
            return false;
        const GUID preset = get<GUID>(record, kV1OffPreset);
        effect->LoadPreset(preset);
        if (n != 0)
            effect->RestoreSettings(const_cast<unsigned char*>(record.data() + kV1Header), n);
        effect->setActive(get<std::int32_t>(record, kV1OffActive) != 0);
        effect->SetLastPreset(preset);
        Insert(effect);
        return true;
    }
    if (version != 2.0 && version != 3.0 && version != kRecordVersion)
        return false;

    const std::int32_t n = get<std::int32_t>(record, kOffSettingsSize);
    if (n < 0 || static_cast<size_t>(n) > (size > kRecordHeader ? size - kRecordHeader : 0))
    {
        LogFmtA("CEffectChain: skipping an effect record whose settings size %d exceeds its chunk.", n);
        return false;
    }
    const GUID guid = get<GUID>(record, kOffGUID);
    CAudioEffect* effect = EffectsFactory::GetInstance()->LoadEffect(guid, instrument);
    if (effect == nullptr)
    {
        std::int32_t tail;
        std::memcpy(&tail, guid.Data4, sizeof(tail));
        LogFmtA("Failed to load effect: %d-%d-%d-%d NOT FOUND.", static_cast<int>(guid.Data1), guid.Data2,
                guid.Data3, tail);
        return false;
    }
    const GUID preset = get<GUID>(record, kOffPreset);
    if (!IsNullGUID(preset))
        effect->LoadPreset(preset);
    if (n != 0)
        effect->RestoreSettings(const_cast<unsigned char*>(record.data() + kRecordHeader), n);
    if (CAudioEffectV3* v3 = asV3(effect))
    {
        if (v3->IsVirtualInstrument())
        {
            VirtualInstrumentSettings s;
            std::memcpy(static_cast<void*>(&s), record.data() + kOffInstrument, kInstrumentSettingsStoredSize);
            if (version < kRecordVersion && guid == kKyGM)
                s.volume *= 0.5;
            v3->SetInstrumentSettings(s);
        }
        v3->SetPCMTrack(track);
    }
    effect->setActive(get<std::int32_t>(record, kOffActive) != 0);
    effect->SetLastPreset(preset);
    Insert(effect);

    const std::int32_t x = get<std::int32_t>(record, kOffWindowX);
    const std::int32_t y = get<std::int32_t>(record, kOffWindowY);
    if (windows && get<std::int32_t>(record, kOffWindowFlag) != 0)
        windows->AppendToTail(effect, get<double>(record, kOffWindowX));
    else if (version >= 3.0)
        effect->SetWindowPosition(x, y);

    ReadEnvelopes(riff, automation, get<std::int32_t>(record, kOffEnvelopeCount), effect, type);
    return true;
}

bool CEffectChain::LoadAutomation(CRIFF* riff, CMyArrayList* automation, int count, CAudioEffectV2* effect,
                                  AutomationEffectType type)
{
    if (count == 0)
        return false;
    ReadEnvelopes(riff, automation, count, effect, type);
    return true;
}

bool CEffectChain::ReadEnvelopes(CRIFF* riff, CMyArrayList* automation, int count, CAudioEffect* effect,
                                 AutomationEffectType type)
{
    CAudioEffectV2* v2 = asV2(effect);
    CPCMMixer* mixer = GetCurrentMixer();
    for (int i = 0; i < count; ++i)
    {
        // Each envelope is the chunk right after the record or the previous
        // envelope; a count larger than the chunks present stops here instead
        // of taking envelopes that belong to later records.
        if (i > 0 || currentChunkID(riff) != kTEnv)
        {
            if (!riff->SeekToNextChunk())
                return false;
            if (currentChunkID(riff) != kTEnv)
            {
                riff->SeekToPreviousChunk();
                return false;
            }
        }
        auto* record = new CAutomation();
        record->effect = v2;
        record->type = type;
        record->envelope = new CTrackEnvelope(v2 ? v2->GetAutoParameterMin(0) : 0.0,
                                              v2 ? v2->GetAutoParameterMax(0) : 1.0, 0.0);
        unsigned int parameter = 0;
        const bool loaded = record->envelope->Load(riff, parameter, kTEnv, 0);
        record->parameter = parameter;
        if (v2)
        {
            const int p = static_cast<int>(parameter);
            record->envelope->SetStartValue(mixer ? mixer->GetDefaultAutomationValue(v2, parameter) : 0.0);
            record->envelope->SetMinValue(v2->GetAutoParameterMin(p));
            record->envelope->SetMaxValue(v2->GetAutoParameterMax(p));
        }
        if (loaded && automation && v2 && parameter < static_cast<unsigned>(v2->GetNumAutoParameters()))
            automation->AppendToTail(record, 0);
        else
        {
            delete record->envelope;
            delete record;
        }
        if (!loaded)
            return false; // stop at the first envelope that fails
    }
    return true;
}
