// The instrument output track: binding to an instrument's output bus, the
// state record and its undo, deletion (the instrument deletes the bus) and
// restoration (the bus is made again at its index), and the chunk "FIOT".
#include "InstrumentOutputTrack.h"
#include "MixTrackHeaders.h"
#include "TrackEffectEdits.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "CProject.h"
#include "SaveLoad.h"
#include "FXSendTrackRecord.h"
#include "UndoSets.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
constexpr double kInstrumentOutputVersion = 1.4;

std::set<CPCMTrack*>& BussesInUse()
{
    static std::set<CPCMTrack*> busses;
    return busses;
}

CEffectChain* InstrumentChainOf(CPCMAudTrack* parent)
{
    return parent != nullptr ? parent->GetEffectChainByType(1) : nullptr;
}
} // namespace

bool CInstrumentOutputTrack::SupportsCommand(bool baseAnswer, int id)
{
    if (baseAnswer)
    {
        static const int refused[] = {11, 12, 13, 17, 29, 12000, 12001, 12007, 14068, 14069, 14070, 14071};
        return std::find(std::begin(refused), std::end(refused), id) == std::end(refused);
    }
    return id == 15000;
}

int CInstrumentOutputTrack::FindBus(CAudioEffectV3* effect, CPCMTrack* bus)
{
    if (effect == nullptr || bus == nullptr)
        return -1;
    for (int i = 0; i < effect->GetNumSubTracks(); ++i)
        if (effect->GetSubTrack(i) == bus)
            return i;
    return -1;
}

bool CInstrumentOutputTrack::IsBusInUse(CPCMTrack* bus)
{
    return bus != nullptr && BussesInUse().count(bus) != 0;
}

// ---- construction ----

CInstrumentOutputTrack::CInstrumentOutputTrack(CPCMTrack* bus, CAudioEffectV3* effect, CPCMAudTrack* owner, int index)
    : CPCMAudTrack(kTrackInstrumentOutput, true)
{
    midiInputTrackIndex = -1;
    CreateTrackGui();
    Bind(bus, effect, owner, index);
    RetargetAutomationLanes();
    SetHeight(100, true);
    if (Tracks().project != nullptr)
        Tracks().project->AddObserver(this);
    SnapshotState();
}

CInstrumentOutputTrack::CInstrumentOutputTrack(LoadingTag) : CPCMAudTrack(kTrackInstrumentOutput, true)
{
    midiInputTrackIndex = -1;
    CreateTrackGui();
    SetHeight(100, true);
    if (Tracks().project != nullptr)
        Tracks().project->AddObserver(this);
}

// Two tracks on one bus would delete each other's bus: a copy stays unbound.
CInstrumentOutputTrack::CInstrumentOutputTrack(const CInstrumentOutputTrack& source)
    : CPCMAudTrack(source), kept(source.kept)
{
    kind = kTrackInstrumentOutput;
    volumeLocked = source.volumeLocked;
    panLocked = source.panLocked;
    CreateTrackGui();
    SnapshotState();
}

CInstrumentOutputTrack::~CInstrumentOutputTrack()
{
    LogFmtA("Deleting Instrument output track %s", name);
    // The instrument owns the bus.
    Unbind();
}

void CInstrumentOutputTrack::Bind(CPCMTrack* bus, CAudioEffectV3* effect, CPCMAudTrack* owner, int index)
{
    instrument = effect;
    parent = owner;
    busIndex = index;
    engineTrack = bus;
    engineTrackID = bus != nullptr ? static_cast<std::int32_t>(bus->GetTrackID()) : 0;
    if (bus == nullptr)
        return;
    BussesInUse().insert(bus);
    if (owner != nullptr && owner->GetEngineTrack() != nullptr && !bus->IsSource(owner->GetEngineTrack()))
        bus->AddSource(owner->GetEngineTrack());
    if (volumeSlider != nullptr)
        bus->AddObserver(volumeSlider);
    handVolume = bus->GetVolume();
    handPan = bus->GetPan();
}

void CInstrumentOutputTrack::Unbind()
{
    if (engineTrack != nullptr)
    {
        BussesInUse().erase(engineTrack);
        if (volumeSlider != nullptr)
            engineTrack->RemoveObserver(volumeSlider);
    }
    engineTrack = nullptr;
    instrument = nullptr;
    parent = nullptr;
}

bool CInstrumentOutputTrack::IsCommandAvailable(int commandID)
{
    return SupportsCommand(CPCMAudTrack::IsCommandAvailable(commandID), commandID);
}

void CInstrumentOutputTrack::Notify(int message, void* data, Observable* from)
{
    // 1116: the instrument leaves its chain; its busses go with it.
    if (message == 1116 && data != nullptr && data == instrument)
    {
        Unbind();
        return;
    }
    CPCMAudTrack::Notify(message, data, from);
}

// ---- state and undo ----

void CInstrumentOutputTrack::CaptureOutputState(TInstrumentOutputState& state) const
{
    state = TInstrumentOutputState{};
    CaptureSettings(state.settings);
    if (parent != nullptr)
    {
        state.parentID = static_cast<std::int32_t>(parent->GetTrackID());
        state.effectID = instrument != nullptr ? instrument->ID() : 0;
        state.busIndex = busIndex >= 0 ? busIndex : FindBus(instrument, engineTrack);
    }
}

void CInstrumentOutputTrack::SnapshotState()
{
    CPCMAudTrack::SnapshotState();
    CaptureOutputState(before);
}

bool CInstrumentOutputTrack::AddStateUndo(bool newSet, const char* undoKey, int force)
{
    if (engineTrack == nullptr)
        return false;
    TInstrumentOutputState after;
    CaptureOutputState(after);
    return PushTrackStateUndo<CInstrumentOutputTrackUndo>(trackID, before, after, newSet, undoKey, force);
}

// ---- deletion ----

void CInstrumentOutputTrack::OnDelete(bool withUndo)
{
    ITrackProjectServices* services = Tracks().projectServices;
    if (services == nullptr || !services->IsLoading())
        SnapshotState();
    CPCMAudTrack::OnDelete(withUndo);
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr)
            lane->AttachEnvelope(nullptr);
    CAudioEffectV3* effect = instrument;
    CPCMTrack* bus = engineTrack;
    const int index = FindBus(effect, bus);
    Unbind();
    if (effect != nullptr && index >= 0)
        effect->DeleteOutputBus(index, true);
    if (mixer != nullptr)
        mixer->Unlock();
    if (Tracks().project != nullptr)
        Tracks().project->RemoveObserver(this);
}

void CInstrumentOutputTrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    auto* owner = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(static_cast<std::uint32_t>(before.parentID)));
    CEffectChain* chain = InstrumentChainOf(owner);
    auto* effect = chain != nullptr ? dynamic_cast<CAudioEffectV3*>(chain->GetEffectByID(before.effectID)) : nullptr;
    if (Tracks().project != nullptr)
        Tracks().project->AddObserver(this);
    if (effect == nullptr)
        return;
    CPCMTrack* bus = effect->GetSubTrack(before.busIndex);
    if (bus == nullptr)
    {
        CPCMMixer* mixer = GetCurrentMixer();
        if (mixer != nullptr)
            mixer->Lock();
        bus = effect->AddOutputBus(before.busIndex);
        if (mixer != nullptr)
            mixer->Unlock();
    }
    if (bus == nullptr)
        return;
    const std::int32_t keptID = engineTrackID;
    Bind(bus, effect, owner, before.busIndex);
    if (keptID != 0)
    {
        bus->ForcePCMTrackID(static_cast<std::uint32_t>(keptID));
        engineTrackID = keptID;
    }
    ApplySettings(before.settings);
    RetargetAutomationLanes();
}

// ---- the "FIOT" chunk ----

bool CInstrumentOutputTrack::Save(CRIFF* riff)
{
    if (!BeginTrackSave(riff, "CInstrumentOutputTrack", *this))
        return false;
    // A track this build could not bind writes its chunks back as they were read.
    if (!IsBound() && !kept.empty())
        return WriteChunkRun(riff, kept);
    TMixRecord r;
    r.version = kInstrumentOutputVersion;
    CaptureMixRecord(*this, r);
    TrackChunkWriter b(FOURCC_INSTRUMENT_OUTPUT_TRACK, static_cast<std::size_t>(kInstrumentOutputLayout.size),
                       r.version);
    EncodeMixRecord(kInstrumentOutputLayout, r, b);
    b.PutI32(628, 4);
    if (parent != nullptr)
    {
        b.PutFlag(640, true);
        b.PutI32(644, parent->GetTrackNumber());
        b.PutI32(700, static_cast<std::int32_t>(parent->GetTrackID()));
        if (instrument != nullptr)
        {
            const GUID guid = instrument->GetEffectGUID();
            b.PutBytes(648, &guid, 16);
            b.PutI32(664, instrument->ID());
            int index = FindBus(instrument, engineTrack);
            if (index < 0)
            {
                Log("ERROR: Could not find matching instrument sub-track!");
                index = 0;
            }
            b.PutI32(668, index);
        }
    }
    if (!b.Write(riff))
    {
        Log("CInstrumentOutputTrack::Save failed on WriteSubChunk(FOURCC_INSTRUMENT_OUTPUT_TRACK- returning false!");
        return false;
    }
    // A lost send is lost data: the save fails.
    if (!WriteSendRecords(riff, engineTrack))
    {
        Log("CInstrumentOutputTrack::Save failed on writing a send - returning false!");
        return false;
    }
    if (!WriteFlaggedEnvelopes(riff, engineTrack, r, 0, 4, "CInstrumentOutputTrack"))
        return false;
    if (!WriteSendEnvelopes(riff, engineTrack))
    {
        Log("CInstrumentOutputTrack::Save failed on writing send automation - returning false!");
        return false;
    }
    return WriteChainAndLanes(*this, riff, "CInstrumentOutputTrack");
}

bool CInstrumentOutputTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    // The run is read first, so that an unbound track can write it back.
    std::vector<TKeptChunk> run;
    std::int64_t start = -1;
    if (riff != nullptr && riff->SeekToChunk(FOURCC_INSTRUMENT_OUTPUT_TRACK, 0, 0) != 0)
    {
        start = riff->GetCurrentSubChunkOffset();
        ReadChunkRun(riff, FOURCC_INSTRUMENT_OUTPUT_TRACK, run);
        riff->SeekToChunkAtOffset(start);
    }
    TrackChunkRecord b;
    if (!ReadMixRecord(riff, FOURCC_INSTRUMENT_OUTPUT_TRACK, kInstrumentOutputLayout, b, "CInstrumentOutputTrack",
                       "FOURCC_INSTRUMENT_OUTPUT_TRACK"))
        return false;
    const TMixRecord r = DecodeMixRecord(kInstrumentOutputLayout, b);
    Unbind();
    TakeTrackID(*this, r, 1.1);
    // Binding: the parent MIDI track, its instrument by id (by chain index
    // before 1.4) with the stored GUID, and a bus of it no other track holds.
    CTrack* found = nullptr;
    if (r.version >= 1.2)
        found = CTrack::FindByTrackID(static_cast<std::uint32_t>(b.GetI32(700)));
    else if (ITrackList* list = Tracks().trackList)
        found = list->GetTrack(b.GetI32(644));
    auto* owner = found != nullptr && found->GetKind() == kTrackMIDI ? dynamic_cast<CPCMAudTrack*>(found) : nullptr;
    CEffectChain* chain = InstrumentChainOf(owner);
    CAudioEffectV3* effect = nullptr;
    if (chain != nullptr)
    {
        const int stored = b.GetI32(664);
        CAudioEffect* candidate = nullptr;
        if (r.version >= 1.4)
            candidate = chain->NumEffects() > 0 ? chain->GetEffectByID(stored) : nullptr;
        else if (stored >= 0 && stored < chain->NumEffects())
            candidate = chain->GetEffect(stored);
        effect = dynamic_cast<CAudioEffectV3*>(candidate);
        if (effect == nullptr)
            Log("Error: could not get effect for saved instrument output track!");
    }
    if (effect != nullptr)
    {
        GUID stored{};
        b.GetBytes(648, &stored, 16);
        const GUID guid = effect->GetEffectGUID();
        if (std::memcmp(&stored, &guid, 16) != 0)
            effect = nullptr;
    }
    if (effect != nullptr)
    {
        int index = b.GetI32(668);
        if (index < 0)
        {
            LogFmtA("ERROR: This project was saved with an invalid instrument output bus number %i.", index);
            index = 0;
        }
        CPCMTrack* bus = nullptr;
        if (index >= effect->GetNumSubTracks())
            LogFmtA("Error: effect's child track count=%d and the saveData bus num =%d", effect->GetNumSubTracks(),
                    index);
        else if (effect->GetSubTracks() == nullptr)
            Log("Error: Could not get subtracks");
        else if (IsBusInUse(effect->GetSubTrack(index)))
            Log("Error: instrument output track already in use!");
        else
            bus = effect->GetSubTrack(index);
        if (bus != nullptr)
            Bind(bus, effect, owner, index);
    }
    if (engineTrack == nullptr)
    {
        // Unbound: reported once per name; its chunks are kept for the next save.
        char format[512] = {};
        LoadCheckedFormat("ErrorLog_InstrumentOutputTrack", "s", "The instrument output track \"%s\" was not found.",
                          format, sizeof format);
        char text[1024] = {};
        std::snprintf(text, sizeof text, format, r.name.c_str());
        LogFmtA("Load error: %s", text);
        if (ITrackLoadErrorLog* log = TrackLoadErrorLog())
            log->AddMessage(text);
        kept = std::move(run);
        SetName(r.name.c_str(), false);
        return true;
    }
    kept.clear();
    ReadSendRecords(riff, engineTrack, r.sendRecordCount);
    if (!ReadFlaggedEnvelopes(riff, engineTrack, r, 0, 4, "CInstrumentOutputTrack"))
        return false;
    if (!ReadSendEnvelopes(riff, engineTrack, r.sendEnvelopeCount))
    {
        Log("CInstrumentOutputTrack::Load failed to load fx send automation - returning false!");
        return false;
    }
    ApplyFirstLane(*this, r);
    if (owner != nullptr)
        if (IAudioTrackProject* project = AudioTracks().project)
            project->SetParentTrack(this, owner);
    if (!ReadTrackEffects(riff, engineTrack))
    {
        Log("CInstrumentOutputTrack::Load failed to load track effects chain -  returning false!");
        return false;
    }
    // Exact colours from 1.4 on, as the send record keeps them.
    ApplyMixRecord(*this, r, 1.3, 99.0, 1.4);
    if (owner != nullptr && owner->IsFrozen())
        frozen = true;
    FinishTrackLoad(*this, riff, r);
    return true;
}

void CInstrumentOutputTrack::AddEffectsUndo() { RecordEffectUndos(*this); }

void CInstrumentOutputTrack::CreateTrackGui()
{
    CPCMAudTrack::CreateTrackGui();
    ArrangeHeader();
}

void CInstrumentOutputTrack::ArrangeHeader()
{
    mixheader::HideRecordingControls(*this, true);
    mixheader::RightAlignEffectsRow(*this);
    mixheader::RefreshHeader(*this);
}
