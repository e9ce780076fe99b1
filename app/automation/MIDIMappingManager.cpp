#include "MIDIMappingManager.h"
#include "StoredFields.h"

#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/EffectsFactory.h"
#include "utilities/CSmartLock.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
std::atomic<MIDIMappingManager*> gInstance{nullptr};

// The kind of a short message for matching: 0 when not handled.
int MessageKind(std::uint32_t message)
{
    const int status = static_cast<int>(message & 0xF0);
    const int velocity = static_cast<int>((message >> 16) & 0xFF);
    if (status == 0x90)
        return velocity > 0 ? kMidiNoteOn : kMidiNoteOff;
    if (status == 0x80)
        return kMidiNoteOff;
    if (status == 0xB0)
        return kMidiController;
    return 0;
}

constexpr int kModifierShift = 4;
constexpr int kModifierCtrl = 8;
constexpr int kModifierAlt = 16;

// Reads the current chunk's first `size` bytes (zeros past a shorter chunk).
bool ReadChunkHead(CRIFF* riff, BYTE* out, int size)
{
    std::memset(out, 0, static_cast<size_t>(size));
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    const int want = static_cast<int>(std::min<DWORD>(sub.chunkSize, static_cast<DWORD>(size)));
    if (want < 8)
        return false;
    return riff->ReadCurrentSubChunk(out, want) >= want;
}
} // namespace

MIDIMappingManager::MIDIMappingManager(IMidiMappingProvider* provider_) : provider(provider_) {}

MIDIMappingManager::~MIDIMappingManager()
{
    cancelPendingUpdate();
    MIDIMappingManager* self = this;
    if (gInstance.compare_exchange_strong(self, nullptr) && GetMidiMappingService() == this)
        SetMidiMappingService(nullptr);
    CSmartLock guard(&lock);
    learnTarget = nullptr;
    children.clear();
    learnableControls.clear();
}

MIDIMappingManager* MIDIMappingManager::GetInstance() { return gInstance.load(); }

void MIDIMappingManager::Install(MIDIMappingManager* manager)
{
    gInstance.store(manager);
    SetMidiMappingService(manager);
}

// ---- learn mode -------------------------------------------------------------

void MIDIMappingManager::SetLearnMode(bool on, bool silently)
{
    if (!on)
        SetLearnTarget(nullptr);
    learnMode = on;
    if (on)
        GetGlobalUndoManager().NextUndoSet();
    if (!silently)
    {
        std::vector<TRegisteredControl> controls;
        {
            CSmartLock guard(&lock);
            controls = learnableControls;
        }
        for (const TRegisteredControl& entry : controls)
            entry.control->SetLearnHighlight(on ? 1 : 0);
    }
    if (provider != nullptr)
        provider->RefreshLearnButton();
}

void MIDIMappingManager::SetLearnTarget(IMappedMIDIControl* mapping)
{
    if (mapping == learnTarget)
        return;
    learnTarget = mapping;
    TellControlsMappingChanged();
}

void MIDIMappingManager::TellControlsMappingChanged()
{
    std::vector<TRegisteredControl> controls;
    {
        CSmartLock guard(&lock);
        controls = learnableControls;
    }
    for (const TRegisteredControl& entry : controls)
        entry.control->OnMappingChanged();
}

// ---- MIDI input (MIDI thread) --------------------------------------------------

bool MIDIMappingManager::OnMIDIInput(std::uint32_t message, int device)
{
    CSmartLock guard(&lock);
    if (!learnMode)
    {
        const int kind = MessageKind(message);
        if (kind == 0)
            return false;
        const int channel = static_cast<int>(message & 0x0F);
        const int data1 = static_cast<int>((message >> 8) & 0xFF);
        const int data2 = static_cast<int>((message >> 16) & 0xFF);
        bool matched = false;
        for (const auto& child : children)
        {
            if (child->MatchesMIDIMessage(kind, device, channel, data1, data2))
            {
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }

    const std::uint64_t item =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(device)) << 32) | (message & 0xFFFFFFu);
    // A controller that moves on before the queue is drained keeps one entry
    // with its latest value while learning.
    bool merged = false;
    if (learnMode && (message & 0xF0) == 0xB0)
    {
        const std::uint64_t key = item & ~static_cast<std::uint64_t>(0xFF0000);
        for (std::uint64_t& queued : queue)
        {
            if ((queued & ~static_cast<std::uint64_t>(0xFF0000)) == key)
            {
                queued = item;
                merged = true;
                break;
            }
        }
    }
    if (!merged)
    {
        if (queue.size() >= kMappingQueueLimit)
        {
            if (!overflowLogged)
                Log("MIDIMappingManager::OnMIDIInput - queue full, dropping MIDI messages");
            overflowLogged = true;
            return true;
        }
        queue.push_back(item);
    }
    pending = true;
    triggerAsyncUpdate();
    return true;
}

std::size_t MIDIMappingManager::GetQueuedCount() const
{
    CSmartLock guard(&lock);
    return queue.size();
}

// ---- acting on the queue (message thread) ------------------------------------------

void MIDIMappingManager::handleAsyncUpdate()
{
    std::vector<std::uint64_t> items;
    {
        CSmartLock guard(&lock);
        if (!pending)
            return;
        pending = false;
        overflowLogged = false;
        items.swap(queue);
    }
    for (const std::uint64_t item : items)
        ProcessQueuedMessage(static_cast<std::uint32_t>(item & 0xFFFFFFFFu),
                             static_cast<int>(static_cast<std::uint32_t>(item >> 32)));
}

bool MIDIMappingManager::ProcessQueuedMessage(std::uint32_t message, int device)
{
    const int kind = MessageKind(message);
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>((message >> 8) & 0xFF);
    const int data2 = static_cast<int>((message >> 16) & 0xFF);
    if (!learnMode)
        return kind != 0 && ProcessMIDIMessage(kind, device, channel, data1, data2);

    if (kind == kMidiNoteOff)
        return true;
    if (kind == 0)
        return false;
    if (learnTarget != nullptr)
    {
        NewUndoSet("UNDO_MIDILearn");
        learnTarget->LearnMIDIMessage(kind, device, channel, data1, learnTarget->GetCurrentValue(), true, data2);
        learnTarget->MarkChanged();
        TellControlsMappingChanged();
    }
    return true;
}

bool MIDIMappingManager::ProcessMIDIMessage(int kind, int device, int channel, int data1, int data2)
{
    CSmartLock guard(&lock);
    bool taken = false;
    for (const auto& child : children)
        taken = child->ProcessMIDIMessage(kind, device, channel, data1, data2) || taken;
    return taken;
}

bool MIDIMappingManager::MatchesKey(int key, bool down, bool repeat, int modifiers)
{
    if ((modifiers & (kModifierShift | kModifierCtrl | kModifierAlt)) != 0)
        return false;
    if (!learnMode)
    {
        CSmartLock guard(&lock);
        bool taken = false;
        for (const auto& child : children)
            taken = child->MatchesKey(key, down, repeat) || taken;
        return taken;
    }
    if (!down || learnTarget == nullptr)
        return false;
    NewUndoSet("UNDO_MIDILearn");
    if (!learnTarget->AcceptsKeyMapping())
        return false;
    learnTarget->LearnKey(key, true);
    learnTarget->MarkChanged();
    TellControlsMappingChanged();
    return true;
}

// ---- mappings ------------------------------------------------------------------

void MIDIMappingManager::AddControl(IMappedMIDIControl* mapping)
{
    if (mapping == nullptr)
        return;
    CSmartLock guard(&lock);
    children.emplace_back(mapping);
}

void MIDIMappingManager::RemoveAllControls()
{
    CSmartLock guard(&lock);
    learnTarget = nullptr;
    children.clear();
}

int MIDIMappingManager::GetControlCount() const
{
    CSmartLock guard(&lock);
    return static_cast<int>(children.size());
}

IMappedMIDIControl* MIDIMappingManager::GetControl(int index) const
{
    CSmartLock guard(&lock);
    if (index < 0 || index >= static_cast<int>(children.size()))
        return nullptr;
    return children[static_cast<size_t>(index)].get();
}

IMappedMIDIControl* MIDIMappingManager::FindOrCreateEffectMapping(CAudioEffect* effect, CTrack* track, bool create)
{
    if (provider == nullptr)
        return nullptr;
    std::unique_ptr<IMappedMIDIControl> probe(provider->CreateEffectMapping(effect, track));
    if (!probe)
        return nullptr;
    CSmartLock guard(&lock);
    for (const auto& child : children)
        if (child->IsSameMapping(*probe))
            return child.get();
    if (!create)
        return nullptr;
    children.push_back(std::move(probe));
    return children.back().get();
}

IMappedMIDIControl* MIDIMappingManager::GetMIDILearnSurface()
{
    CSmartLock guard(&lock);
    for (const auto& child : children)
        if (child->GetMappingKind() == kMappingSurface && child->IsControlSurface())
            return child.get();
    if (provider == nullptr)
        return nullptr;
    IMappedMIDIControl* surface = provider->CreateMIDILearnSurface();
    if (surface != nullptr)
        children.emplace_back(surface);
    return surface;
}

// ---- project file ----------------------------------------------------------------

bool MIDIMappingManager::WriteMappingHeader(CRIFF* riff, int kind, std::int32_t effectID, std::int32_t trackID)
{
    BYTE record[kMappingRecordSize] = {};
    WriteStored<double>(record, kMappingChunkVersion);
    WriteStored<std::int32_t>(record + 8, kind);
    WriteStored<std::int32_t>(record + 12, effectID);
    WriteStored<std::int32_t>(record + 16, trackID);
    return riff->WriteSubChunk(kMappingChunkID, record, kMappingRecordSize) != 0;
}

bool MIDIMappingManager::Save(CRIFF* riff)
{
    if (riff == nullptr)
        return false;
    CSmartLock guard(&lock);
    BYTE header[kMappingHeaderSize] = {};
    WriteStored<double>(header, kMappingChunkVersion);
    WriteStored<std::int32_t>(header + 8, static_cast<std::int32_t>(children.size()) - 1);
    if (!riff->WriteSubChunk(kMappingHeaderChunkID, header, kMappingHeaderSize))
        return false;

    bool written = true;
    for (const auto& child : children)
    {
        switch (child->GetMappingKind())
        {
        case kMappingSurface:
            if (!child->IsControlSurface())
            {
                Log("MIDIMappingManager::Save -> mapped control was not control surface");
                break;
            }
            written = WriteMappingHeader(riff, kMappingSurface, 0, 0) && child->Save(riff) && written;
            break;
        case kMappingEffect:
        {
            CAudioEffect* effect = child->GetMappedEffect();
            auto* track = dynamic_cast<CPCMAudTrack*>(child->GetMappedTrack());
            if (effect == nullptr || track == nullptr)
            {
                LogFmtA("MIDIMappingManager::Save -> Bad data - either mTrack=%x or mEffect = %x",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(child->GetMappedTrack())),
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(effect)));
                break;
            }
            if (child->CountParameterMappings() < 1)
            {
                const char* trackName = track->GetName();
                const char* effectName = effect->GetEffectName();
                LogFmtA("MIDIMappingManager::Save: no controllers for mTrack=%x (%s), mEffect = %x (%s)",
                        static_cast<unsigned>(track->GetTrackID()), trackName != nullptr ? trackName : "null",
                        static_cast<unsigned>(effect->ID()), effectName != nullptr ? effectName : "null");
                break;
            }
            written = WriteMappingHeader(riff, kMappingEffect, effect->ID(),
                                         static_cast<std::int32_t>(track->GetTrackID())) &&
                      child->Save(riff) && written;
            break;
        }
        case kMappingPerformancePanel:
            written = WriteMappingHeader(riff, kMappingPerformancePanel, 0, 0) && child->Save(riff) && written;
            break;
        default:
            break;
        }
    }
    return written;
}

bool MIDIMappingManager::LoadOneMapping(CRIFF* riff, const BYTE* record, bool& result)
{
    const int kind = ReadStored<std::int32_t>(record + 8);
    const std::int32_t effectID = ReadStored<std::int32_t>(record + 12);
    const std::int32_t trackID = ReadStored<std::int32_t>(record + 16);
    if (ReadStored<double>(record) != kMappingChunkVersion)
    {
        if (provider != nullptr)
            provider->SkipMappingData(riff, kind);
        return false;
    }
    switch (kind)
    {
    case kMappingSurface:
        if (IMappedMIDIControl* surface = GetMIDILearnSurface())
            result = surface->Load(riff);
        else if (provider != nullptr)
            provider->SkipMappingData(riff, kind);
        return true;
    case kMappingEffect:
    {
        EffectsFactory* factory = EffectsFactory::GetInstance();
        CAudioEffect* effect = factory != nullptr ? factory->FindByID(effectID) : nullptr;
        CTrack* track = effect != nullptr ? CTrack::FindByTrackID(static_cast<std::uint32_t>(trackID)) : nullptr;
        if (effect == nullptr)
            LogFmtA("Failed to load mapping for effect iD: %d (probably b/c effect does not exist)", effectID);
        if (effect == nullptr || track == nullptr || provider == nullptr)
        {
            if (effect == nullptr)
                result = false;
            if (provider != nullptr)
                provider->SkipMappingData(riff, kind);
            return true;
        }
        std::unique_ptr<IMappedMIDIControl> mapping(provider->CreateEffectMapping(effect, track));
        if (!mapping)
        {
            provider->SkipMappingData(riff, kind);
            return true;
        }
        IMappedMIDIControl* held = nullptr;
        {
            CSmartLock guard(&lock);
            for (const auto& child : children)
                if (child->IsSameMapping(*mapping))
                    held = child.get();
        }
        if (held != nullptr)
            held->Load(riff);
        else if (mapping->Load(riff))
            AddControl(mapping.release());
        result = true;
        return true;
    }
    case kMappingPerformancePanel:
        if (provider != nullptr)
            provider->LoadPerformancePanelMappings(riff);
        result = true;
        return true;
    default:
        if (provider != nullptr)
            provider->SkipMappingData(riff, kind);
        return false;
    }
}

bool MIDIMappingManager::Load(CRIFF* riff)
{
    if (riff == nullptr || !riff->SeekToChunk(kMappingHeaderChunkID, 0, 1))
        return false;
    BYTE header[kMappingHeaderSize];
    if (!ReadChunkHead(riff, header, kMappingHeaderSize) || ReadStored<double>(header) != kMappingChunkVersion)
        return false;
    riff->SeekToNextChunk();

    // The stored count is one less than the mappings written, and skipped
    // mappings leave it wrong: read every "MLSD" that follows instead.
    bool result = false;
    while (CurrentChunkIs(riff, kMappingChunkID))
    {
        BYTE record[kMappingRecordSize];
        const bool readable = ReadChunkHead(riff, record, kMappingRecordSize);
        const std::int64_t before = riff->GetCurrentSubChunkOffset();
        if (!riff->SeekToNextChunk())
            break;
        if (readable)
            LoadOneMapping(riff, record, result);
        else if (provider != nullptr)
            provider->SkipMappingData(riff, 0);
        if (riff->GetCurrentSubChunkOffset() <= before)
            break;
    }

    CSmartLock guard(&lock);
    for (const auto& child : children)
        child->ResolveMIDIInputDevice();
    return result;
}

// ---- learnable controls ------------------------------------------------------------

void MIDIMappingManager::SelectMapping(MidiLearnControl* control)
{
    if (provider == nullptr || !learnMode)
        return;
    SetLearnTarget(provider->FindMappingForControl(control, true));
}

void MIDIMappingManager::ShowUnlearnMenu(MidiLearnControl* control)
{
    if (provider != nullptr)
        provider->ShowUnlearnMenu(control);
}

void MIDIMappingManager::PaintMappingOverlay(MidiLearnControl* control, juce::Graphics& g,
                                             juce::Rectangle<int> area)
{
    if (provider != nullptr)
        provider->PaintMappingOverlay(control, g, area);
}

void MIDIMappingManager::RegisterControl(MidiLearnControl* control, int kind, int target)
{
    if (control == nullptr)
        return;
    CSmartLock guard(&lock);
    for (TRegisteredControl& entry : learnableControls)
    {
        if (entry.control == control)
        {
            entry.kind = kind;
            entry.target = target;
            return;
        }
    }
    learnableControls.push_back({control, kind, target});
}

void MIDIMappingManager::UnregisterControl(MidiLearnControl* control)
{
    CSmartLock guard(&lock);
    learnableControls.erase(std::remove_if(learnableControls.begin(), learnableControls.end(),
                                           [control](const TRegisteredControl& e) { return e.control == control; }),
                            learnableControls.end());
}

int MIDIMappingManager::GetRegisteredControlCount() const
{
    CSmartLock guard(&lock);
    return static_cast<int>(learnableControls.size());
}

// ---- effect parameter mappings (undo records) -------------------------------------------

void* MIDIMappingManager::FindEffect(int effectId)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    return factory != nullptr ? factory->FindByID(effectId) : nullptr;
}

void MIDIMappingManager::RemoveParamControl(void* effect, int trackId, int parameterIndex)
{
    CTrack* track = CTrack::FindByTrackID(static_cast<std::uint32_t>(trackId));
    if (IMappedMIDIControl* mapping = FindOrCreateEffectMapping(static_cast<CAudioEffect*>(effect), track, false))
        mapping->RemoveParamControl(parameterIndex);
}

void MIDIMappingManager::RemoveControlWithID(void* effect, int trackId, const juce::Uuid& id)
{
    CTrack* track = CTrack::FindByTrackID(static_cast<std::uint32_t>(trackId));
    if (IMappedMIDIControl* mapping = FindOrCreateEffectMapping(static_cast<CAudioEffect*>(effect), track, false))
        mapping->RemoveControlWithID(id);
}

void* MIDIMappingManager::AddParamControl(void* effect, int trackId, const TEffectMappingState& state,
                                          const juce::Uuid& id)
{
    CTrack* track = CTrack::FindByTrackID(static_cast<std::uint32_t>(trackId));
    IMappedMIDIControl* mapping = FindOrCreateEffectMapping(static_cast<CAudioEffect*>(effect), track, true);
    return mapping != nullptr ? mapping->AddParamControl(state, id) : nullptr;
}

// ---- the tracks' side of effect mappings ------------------------------------------------

int MIDIMappingManager::CountEffectParameterMappings(CAudioEffect* effect, CTrack* track)
{
    if (effect == nullptr)
        return -1;
    IMappedMIDIControl* mapping = FindOrCreateEffectMapping(effect, track, true);
    return mapping != nullptr ? mapping->CountParameterMappings() : -1;
}

void MIDIMappingManager::RemoveEffectParameterMapping(CAudioEffect* effect, CTrack* track, int index, bool withUndo)
{
    IMappedMIDIControl* mapping = effect != nullptr ? FindOrCreateEffectMapping(effect, track, false) : nullptr;
    TEffectMappingState state;
    juce::Uuid id;
    if (mapping == nullptr || !mapping->GetParamMapping(index, state, id))
        return;
    if (withUndo)
    {
        CEffectMappingUndo record(CEffectMappingUndo::kMappingRemoved, static_cast<int>(effect->ID()),
                                  track != nullptr ? static_cast<int>(track->GetTrackID()) : 0, &state, id);
        GetGlobalUndoManager().AddUndoNode(record);
    }
    mapping->RemoveControlWithID(id);
    TellControlsMappingChanged();
}

void MIDIMappingManager::RemoveEffectMapping(CAudioEffect* effect, CTrack* track)
{
    if (effect == nullptr || provider == nullptr)
        return;
    std::unique_ptr<IMappedMIDIControl> probe(provider->CreateEffectMapping(effect, track));
    if (!probe)
        return;
    {
        CSmartLock guard(&lock);
        for (auto it = children.begin(); it != children.end(); ++it)
            if ((*it)->IsSameMapping(*probe))
            {
                if (learnTarget == it->get())
                    learnTarget = nullptr;
                children.erase(it);
                break;
            }
    }
    TellControlsMappingChanged();
}
