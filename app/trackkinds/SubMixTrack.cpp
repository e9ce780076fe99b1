// The submix track: construction, names and renumbering on copy, children
// (refused children change nothing), the vocoder test, deletion and
// restoration, and its chunk "FSMD".
#include "SubMixTrack.h"
#include "MixTrackHeaders.h"
#include "TrackEffectEdits.h"

#include "FXSendTrack.h"
#include "FXSendTrackRecord.h"
#include "IAutomationLane.h"
#include "AudioTrackServices.h"
#include "TrackNotices.h"
#include "TrackRoutingUndo.h"
#include "TrackServices.h"

#include "CProject.h"
#include "SaveLoad.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <cstring>

namespace
{
constexpr double kSubMixVersion = 1.4;

int IndexIn(CPCMMixer* mixer, CPCMTrack* engine, bool output)
{
    if (mixer == nullptr || engine == nullptr)
        return -1;
    const int n = output ? mixer->GetNumberOfOutputBusses() : mixer->GetNumberOfSubMixTracks();
    for (int i = 0; i < n; ++i)
        if ((output ? mixer->GetOutputBus(i) : mixer->GetSubMixTrack(i)) == engine)
            return i;
    return -1;
}

bool IsZero(const GUID& g)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&g);
    for (std::size_t i = 0; i < sizeof g; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
} // namespace

std::string CSubMixTrack::DefaultName(int number)
{
    return FormatDefaultName("DEF_SubMix_Name", "Submix %d", number);
}

bool CSubMixTrack::IsDefaultName(const char* name)
{
    return DefaultNameNumber(name, "DEF_SubMix_Name", "Submix %d") > 0;
}

bool CSubMixTrack::AcceptsChildTrack(const CTrack* child)
{
    return child != nullptr &&
           (child->GetKind() == kTrackAudio || child->GetKind() == kTrackMIDI || child->GetKind() == kTrackSubmix);
}

bool CSubMixTrack::SupportsCommand(bool baseAnswer, int id)
{
    if (baseAnswer)
        return id != 13 && id != 14068 && id != 14070 && id != 14071;
    return id == 15 || id == 16 || id == 17 || id == 30 || id == 14021 || id == 14022 || id == 15000;
}

// ---- construction ----

CSubMixTrack::CSubMixTrack() : CPCMAudTrack(kTrackSubmix, true)
{
    SetName(DefaultName(CountTracksOfKind(kTrackSubmix) + 1).c_str(), false);
    CPCMMixer* mixer = GetCurrentMixer();
    SetUpBusTrack(*this, "DEF_SubMix_ICON", mixer != nullptr ? mixer->AddSubMixTrack() : nullptr, 100);
}

CSubMixTrack::CSubMixTrack(LoadingTag) : CPCMAudTrack(kTrackSubmix, true)
{
    SetName(DefaultName(CountTracksOfKind(kTrackSubmix) + 1).c_str(), false);
    SetUpBusTrack(*this, "DEF_SubMix_ICON", nullptr, 100);
}

// A default-named copy takes the next default name; any other name stays.
CSubMixTrack::CSubMixTrack(const CSubMixTrack& source) : CPCMAudTrack(source)
{
    CPCMMixer* mixer = GetCurrentMixer();
    SetUpBusTrackCopy(*this, source, mixer != nullptr ? mixer->AddSubMixTrack() : nullptr);
    if (IsDefaultName(source.name))
        SetName(DefaultName(CountTracksOfKind(kTrackSubmix) + 1).c_str(), false);
    SnapshotState();
}

CSubMixTrack::~CSubMixTrack()
{
    Log("Deleting Submix track");
}

bool CSubMixTrack::IsCommandAvailable(int commandID)
{
    return SupportsCommand(CPCMAudTrack::IsCommandAvailable(commandID), commandID);
}

// ---- children ----

std::vector<CTrack*> CSubMixTrack::GetChildren() const
{
    std::vector<CTrack*> children;
    ITrackList* list = Tracks().trackList;
    if (list == nullptr)
        return children;
    for (int i = 0; i < list->GetTrackCount(); ++i)
        if (CTrack* t = list->GetTrack(i); t != nullptr && list->GetParentTrack(t) == this)
            children.push_back(t);
    return children;
}

bool CSubMixTrack::IsVocoder() const
{
    const std::vector<CTrack*> children = GetChildren();
    if (children.size() != 2)
        return false;
    EffectsFactory* factory = EffectsFactory::GetInstance();
    int midi = 0;
    for (CTrack* child : children)
    {
        if (child->GetKind() == kTrackMIDI)
        {
            if (++midi > 1 || factory == nullptr)
                return false;
            const GUID vocoder = factory->FindEffect(kVocoderName);
            if (IsZero(vocoder))
                return false;
            CEffectChain* chain = child->GetEffectChain();
            bool found = false;
            for (int i = 0; chain != nullptr && i < chain->NumEffects() && !found; ++i)
                if (CAudioEffect* effect = chain->GetEffect(i))
                {
                    const GUID g = effect->GetEffectGUID();
                    found = std::memcmp(&g, &vocoder, sizeof g) == 0;
                }
            if (!found)
                return false;
        }
        else if (child->GetKind() != kTrackAudio)
            return false;
    }
    return midi == 1;
}

bool CSubMixTrack::AddChildTrack(CTrack* child, int position, bool withUndo)
{
    // A refused child changes nothing: neither its routing nor the undo list.
    if (!AcceptsChildTrack(child) || child == this)
        return false;
    auto* audio = dynamic_cast<CPCMAudTrack*>(child);
    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    if (audio == nullptr || audio->GetEngineTrack() == nullptr || engineTrack == nullptr || mixer == nullptr)
        return false;
    if (position < 0)
        position = static_cast<int>(GetChildren().size());
    CPCMTrack* previous = audio->GetEngineTrack()->GetDestination();
    CTrack* previousOwner = nullptr;
    if (previous != nullptr && previous != mixer->GetOutputPCMTrack() && project != nullptr)
        previousOwner = project->FindTrackByEngineTrack(previous);
    if (previous != engineTrack)
    {
        mixer->Lock();
        audio->GetEngineTrack()->SetDestination(engineTrack, true);
        mixer->Unlock();
    }
    if (withUndo)
        TrackUndoManager().AddUndoNode(new CTrackDestinationUndo(child, previousOwner, this));
    if (project != nullptr)
        project->SetParentTrack(child, this);
    if (ITrackMixerStrip* strip = audio->GetMixerTrack())
        strip->Refresh();
    return true;
}

bool CSubMixTrack::RemoveChildTrack(CTrack* child, bool withUndo)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(child);
    CPCMMixer* mixer = GetCurrentMixer();
    if (audio == nullptr || mixer == nullptr || engineTrack == nullptr || engineTrack == mixer->GetOutputPCMTrack())
        return false;
    if (audio->GetEngineTrack() != nullptr)
    {
        mixer->Lock();
        audio->GetEngineTrack()->SetDestination(mixer->GetOutputPCMTrack(), true);
        mixer->Unlock();
    }
    if (withUndo)
        TrackUndoManager().AddUndoNode(new CTrackDestinationUndo(child, this, nullptr));
    if (IAudioTrackProject* project = AudioTracks().project)
        project->SetParentTrack(child, nullptr);
    return true;
}

void CSubMixTrack::SendSubmixNotification(bool withUndo, std::uint8_t& flag)
{
    flag = 0;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    SubMixGoneNotice notice{this, withUndo, true};
    if (Tracks().project != nullptr)
        Tracks().project->SendNotification(1099, &notice);
    if (mixer != nullptr)
        mixer->Unlock();
}

// ---- deletion ----

void CSubMixTrack::OnDelete(bool withUndo)
{
    ITrackProjectServices* services = Tracks().projectServices;
    if (services == nullptr || !services->IsLoading())
        SnapshotState();
    CPCMAudTrack::OnDelete(withUndo);
    if (engineTrack != nullptr)
        LogFmtA("Deleting SubMix, buffer is %i", IndexIn(GetCurrentMixer(), engineTrack, false));
    else
        Log("CSubMixTrack::OnDelete() - SubMix does not have a PCMTrack!");
    DeleteEngineBus(*this, nullptr);
    ObserveProject(*this, false);
}

void CSubMixTrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    CPCMMixer* mixer = GetCurrentMixer();
    if (RebindEngineBus(*this, mixer != nullptr ? mixer->AddSubMixTrack() : nullptr))
        ApplySettings(snapshot);
    ObserveProject(*this, true);
    RetargetAutomationLanes();
}

// ---- the "FSMD" chunk ----

bool CSubMixTrack::Save(CRIFF* riff)
{
    if (!BeginTrackSave(riff, "CSubMixTrack", *this))
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    TMixRecord r;
    r.version = kSubMixVersion;
    CaptureMixRecord(*this, r);
    TrackChunkWriter b(FOURCC_SUBMIX_TRACK, static_cast<std::size_t>(kSubMixLayout.size), r.version);
    EncodeMixRecord(kSubMixLayout, r, b);
    b.PutI32(560, IndexIn(mixer, engineTrack, false));
    CPCMTrack* destination = engineTrack != nullptr ? engineTrack->GetDestination() : nullptr;
    if (mixer != nullptr && destination != nullptr && destination != mixer->GetOutputPCMTrack())
    {
        if (destination->IsOutputBus())
        {
            b.PutI32(636, 3);
            b.PutI32(640, IndexIn(mixer, destination, true));
        }
        else if (destination->IsSubmixTrack())
        {
            b.PutI32(636, 2);
            b.PutI32(640, IndexIn(mixer, destination, false));
        }
        else if (destination->IsSendTrack())
        {
            b.PutI32(636, 5);
            for (int i = 0; i < mixer->GetNumberOfFXSends(); ++i)
                if (mixer->GetFXSend(i) == destination)
                    b.PutI32(640, i);
        }
    }
    b.PutI32(648, 1);
    if (ITrackList* list = Tracks().trackList)
        if (CTrack* parent = list->GetParentTrack(this))
        {
            b.PutU8(692, 1);
            b.PutI32(696, static_cast<std::int32_t>(parent->GetTrackID()));
        }
    if (!b.Write(riff))
    {
        Log("CSubMixTrack::Save failed on WriteSubChunk(FOURCC_SUBMIX_TRACK- returning false!");
        return false;
    }
    // A lost send is lost data: the save fails.
    if (!WriteSendRecords(riff, engineTrack))
    {
        Log("CSubMixTrack::Save failed on writing a send - returning false!");
        return false;
    }
    if (!WriteFlaggedEnvelopes(riff, engineTrack, r, 0, 2, "CSubMixTrack"))
        return false;
    if (!WriteSendEnvelopes(riff, engineTrack))
    {
        Log("CAudioTrack::Save failed on writing send automation - returning false!");
        return false;
    }
    return WriteFlaggedEnvelopes(riff, engineTrack, r, 2, 4, "CSubMixTrack") &&
           WriteChainAndLanes(*this, riff, "CSubMixTrack");
}

bool CSubMixTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    TrackChunkRecord b;
    if (!ReadMixRecord(riff, FOURCC_SUBMIX_TRACK, kSubMixLayout, b, "CSubMixTrack", "FOURCC_SUBMIX_TRACK"))
        return false;
    const TMixRecord r = DecodeMixRecord(kSubMixLayout, b);
    TakeTrackID(*this, r, 1.1);
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return false;
    const int number = b.GetI32(560);
    CPCMTrack* bus = number >= 0 && number < mixer->GetNumberOfSubMixTracks() ? mixer->GetSubMixTrack(number) : nullptr;
    if (bus == nullptr)
    {
        mixer->AddSubMixTrack();
        bus = mixer->GetNumberOfSubMixTracks() > 0 ? mixer->GetSubMixTrack(mixer->GetNumberOfSubMixTracks() - 1) : nullptr;
    }
    if (bus == nullptr)
    {
        LogFmtA("CSubMixTrack::Load failed to link to submix track #%i!", number);
        return false;
    }
    BindEngineBus(*this, bus);
    ReadSendRecords(riff, engineTrack, r.sendRecordCount);
    if (!ReadFlaggedEnvelopes(riff, engineTrack, r, 0, 2, "CSubMixTrack"))
        return false;
    if (!ReadSendEnvelopes(riff, engineTrack, r.sendEnvelopeCount))
    {
        Log("CAudioTrack::Load failed to load fx send automation - returning false!");
        return false;
    }
    if (!ReadFlaggedEnvelopes(riff, engineTrack, r, 2, 4, "CSubMixTrack"))
        return false;
    ApplyFirstLane(*this, r);
    if (b.GetU8(692) != 0)
        if (CTrack* parent = CTrack::FindByTrackID(static_cast<std::uint32_t>(b.GetI32(696))))
            if (IAudioTrackProject* project = AudioTracks().project)
                project->SetParentTrack(this, parent);
    if (!ReadTrackEffects(riff, engineTrack))
    {
        Log("CSubMixTrack::Load failed to load track effects chain -  returning false!");
        return false;
    }
    ApplyMixRecord(*this, r, 1.3, 1.4, 1.4);
    const int destinationKind = b.GetI32(636);
    const int destinationNumber = b.GetI32(640);
    CPCMTrack* destination = nullptr;
    if (destinationKind == 0)
        destination = mixer->GetOutputPCMTrack();
    else if (destinationKind == 3 && destinationNumber >= 0 && destinationNumber < mixer->GetNumberOfOutputBusses())
        destination = mixer->GetOutputBus(destinationNumber);
    else if (destinationKind == 2 && destinationNumber >= 0 && destinationNumber < mixer->GetNumberOfSubMixTracks())
        destination = mixer->GetSubMixTrack(destinationNumber);
    else if (destinationKind != 2 && destinationKind != 3 && destinationNumber >= 0 &&
             destinationNumber < mixer->GetNumberOfFXSends())
        destination = mixer->GetFXSend(destinationNumber);
    if (destination != nullptr && destination != engineTrack && destination->GetTrackBuffer() != nullptr)
        engineTrack->SetDestination(destination, false);
    FinishTrackLoad(*this, riff, r);
    return true;
}

void CSubMixTrack::AddEffectsUndo() { RecordEffectUndos(*this); }

void CSubMixTrack::CreateTrackGui()
{
    CPCMAudTrack::CreateTrackGui();
    ArrangeHeaderButtons();
}

void CSubMixTrack::ArrangeHeaderButtons()
{
    mixheader::HideRecordingControls(*this, true);
    mixheader::RightAlignEffectsRow(*this);
    mixheader::RefreshHeader(*this);
}
