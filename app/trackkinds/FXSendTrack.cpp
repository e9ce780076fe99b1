// The send track: construction, default names and their renumbering on copy,
// its command table, deletion (the feeding tracks drop their sends) and
// restoration, and its chunk "FXSD".
#include "FXSendTrack.h"
#include "MixTrackHeaders.h"
#include "TrackEffectEdits.h"

#include "FXSendTrackRecord.h"
#include "IAutomationLane.h"
#include "TrackNotices.h"
#include "TrackServices.h"

#include "CProject.h"
#include "SaveLoad.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/LanguageStrings.h"

#include <cctype>
#include <cstring>

namespace
{
constexpr double kFXSendVersion = 1.4;

std::string Trimmed(const std::string& text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}
} // namespace

// ---- names ----

int CountTracksOfKind(int kind)
{
    ITrackList* list = Tracks().trackList;
    if (list == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < list->GetTrackCount(); ++i)
        if (CTrack* t = list->GetTrack(i); t != nullptr && t->GetKind() == kind)
            ++n;
    return n;
}

std::string FormatDefaultName(const char* formatKey, const char* fallback, int number)
{
    char format[256] = {};
    LoadCheckedFormat(formatKey, "d", fallback, format, sizeof format);
    char out[256] = {};
    std::snprintf(out, sizeof out, format, number);
    return out;
}

int DefaultNameNumber(const char* name, const char* formatKey, const char* fallback)
{
    if (name == nullptr)
        return 0;
    char format[256] = {};
    LoadCheckedFormat(formatKey, "d", fallback, format, sizeof format);
    const std::string text = format;
    const std::size_t at = text.find('%');
    const std::string prefix = Trimmed(text.substr(0, at));
    const std::string given = name;
    if (given.size() < prefix.size() || !juce::String(given.substr(0, prefix.size())).equalsIgnoreCase(juce::String(prefix)))
        return 0;
    // What follows the number in the format (a suffix) must end the name as well.
    std::string rest = given.substr(prefix.size());
    if (at != std::string::npos)
    {
        const std::string suffix = Trimmed(text.substr(std::min(text.size(), at + 2)));
        if (!suffix.empty())
        {
            if (rest.size() < suffix.size() || rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
                return 0;
            rest.resize(rest.size() - suffix.size());
        }
    }
    rest = Trimmed(rest);
    if (rest.empty() || rest.size() > 9)
        return 0;
    for (char c : rest)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    const int number = std::atoi(rest.c_str());
    return number > 0 ? number : 0;
}

std::string CFXSendTrack::DefaultName(int number)
{
    return FormatDefaultName("DEF_FXSend_Name", "Send %d", number);
}

bool CFXSendTrack::IsDefaultName(const char* name)
{
    return DefaultNameNumber(name, "DEF_FXSend_Name", "Send %d") > 0;
}

bool CFXSendTrack::SupportsCommand(bool baseAnswer, int id)
{
    if (baseAnswer)
        return id != 12 && id != 13 && id != 14068 && id != 14070 && id != 14071;
    return id == 15 || id == 16 || id == 17 || id == 30 || id == 14021 || id == 14022 || id == 15000;
}

// ---- construction ----

CFXSendTrack::CFXSendTrack() : CPCMAudTrack(kTrackSend, true)
{
    SetName(DefaultName(CountTracksOfKind(kTrackSend) + 1).c_str(), false);
    CPCMMixer* mixer = GetCurrentMixer();
    SetUpBusTrack(*this, "DEF_FXSend_ICON", mixer != nullptr ? mixer->AddFXSend() : nullptr, 100);
}

CFXSendTrack::CFXSendTrack(LoadingTag) : CPCMAudTrack(kTrackSend, true)
{
    SetName(DefaultName(CountTracksOfKind(kTrackSend) + 1).c_str(), false);
    SetUpBusTrack(*this, "DEF_FXSend_ICON", nullptr, 100);
}

// A default-named copy takes the next default name; any other name stays.
CFXSendTrack::CFXSendTrack(const CFXSendTrack& source) : CPCMAudTrack(source)
{
    CPCMMixer* mixer = GetCurrentMixer();
    SetUpBusTrackCopy(*this, source, mixer != nullptr ? mixer->AddFXSend() : nullptr);
    if (IsDefaultName(source.name))
        SetName(DefaultName(CountTracksOfKind(kTrackSend) + 1).c_str(), false);
    SnapshotState();
}

CFXSendTrack::~CFXSendTrack() = default;

bool CFXSendTrack::IsCommandAvailable(int commandID)
{
    return SupportsCommand(CPCMAudTrack::IsCommandAvailable(commandID), commandID);
}

// ---- deletion ----

void CFXSendTrack::OnDelete(bool withUndo)
{
    ITrackProjectServices* services = Tracks().projectServices;
    if (services == nullptr || !services->IsLoading())
        SnapshotState();
    CPCMAudTrack::OnDelete(withUndo);
    // The tracks that feed this send drop their sends, their send lanes and
    // any routing into the send's bus (their own undo records).
    DeleteEngineBus(*this, [this, withUndo] {
        SendTrackGoneNotice notice{this, withUndo};
        if (Tracks().project != nullptr)
            Tracks().project->SendNotification(1098, &notice);
    });
    ObserveProject(*this, false);
}

void CFXSendTrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    CPCMMixer* mixer = GetCurrentMixer();
    if (RebindEngineBus(*this, mixer != nullptr ? mixer->AddFXSend() : nullptr))
        ApplySettings(snapshot);
    ObserveProject(*this, true);
    RetargetAutomationLanes();
}

// ---- the "FXSD" chunk ----

bool CFXSendTrack::Save(CRIFF* riff)
{
    if (!BeginTrackSave(riff, "CFXSendTrack", *this))
        return false;
    TMixRecord r;
    r.version = kFXSendVersion;
    CaptureMixRecord(*this, r);
    TrackChunkWriter b(FOURCC_FXSEND_TRACK, static_cast<std::size_t>(kFXSendLayout.size), r.version);
    EncodeMixRecord(kFXSendLayout, r, b);
    CPCMMixer* mixer = GetCurrentMixer();
    b.PutI32(560, GetSendNumber());
    // The destination: the master output (0) or an output bus (3).
    CPCMTrack* destination = engineTrack != nullptr ? engineTrack->GetDestination() : nullptr;
    if (mixer != nullptr && destination != nullptr && destination == mixer->GetOutputPCMTrack())
        Log("Save: main out");
    else if (mixer != nullptr && destination != nullptr && destination->IsOutputBus())
    {
        Log("Save: output bus");
        for (int i = 0; i < mixer->GetNumberOfOutputBusses(); ++i)
            if (mixer->GetOutputBus(i) == destination)
            {
                b.PutI32(628, 3);
                b.PutI32(632, i);
            }
    }
    if (!b.Write(riff))
    {
        Log("CFXSendTrack::Save failed on WriteSubChunk(FOURCC_FXSEND_TRACK- returning false!");
        return false;
    }
    return WriteFlaggedEnvelopes(riff, engineTrack, r, 0, 4, "CFXSendTrack") &&
           WriteChainAndLanes(*this, riff, "CFXSendTrack");
}

bool CFXSendTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    TrackChunkRecord b;
    if (!ReadMixRecord(riff, FOURCC_FXSEND_TRACK, kFXSendLayout, b, "CFXSendTrack", "FOURCC_FXSEND_TRACK"))
        return false;
    const TMixRecord r = DecodeMixRecord(kFXSendLayout, b);
    TakeTrackID(*this, r, 1.1);
    CPCMMixer* mixer = GetCurrentMixer();
    const int number = b.GetI32(560);
    CPCMTrack* send = mixer != nullptr && number >= 0 && number < mixer->GetNumberOfFXSends() ? mixer->GetFXSend(number)
                                                                                              : nullptr;
    if (send == nullptr)
    {
        LogFmtA("CFXSendTrack::Load failed to find pcmTrack ptr for %d send track #-  returning false!", number);
        return false;
    }
    BindEngineBus(*this, send);
    LogFmtA("Loading send: %s", r.name.c_str());
    if (!ReadFlaggedEnvelopes(riff, engineTrack, r, 0, 4, "CFXSendTrack"))
        return false;
    ApplyFirstLane(*this, r);
    if (!ReadTrackEffects(riff, engineTrack))
    {
        Log("CFXSendTrack::Load failed to load track effects chain -  returning false!");
        return false;
    }
    ApplyMixRecord(*this, r, 1.3, 1.4, 1.4);
    const int destinationKind = b.GetI32(628);
    LogFmtA("Loading Type: %i", destinationKind);
    if (destinationKind == 0)
    {
        Log("Loading: main out");
        engineTrack->SetDestination(mixer->GetOutputPCMTrack(), false);
    }
    else if (destinationKind == 3)
    {
        Log("Loading: output bus");
        const int bus = b.GetI32(632);
        if (bus >= 0 && bus < mixer->GetNumberOfOutputBusses())
        {
            Log("Loading: it should exist");
            CPCMTrack* output = mixer->GetOutputBus(bus);
            if (output != nullptr && output->GetTrackBuffer() != nullptr)
                engineTrack->SetDestination(output, true);
        }
    }
    FinishTrackLoad(*this, riff, r);
    return true;
}

void CFXSendTrack::AddEffectsUndo() { RecordEffectUndos(*this); }

void CFXSendTrack::CreateTrackGui()
{
    CPCMAudTrack::CreateTrackGui();
    ArrangeHeader();
}

void CFXSendTrack::ArrangeHeader()
{
    mixheader::HideRecordingControls(*this, true);
    mixheader::RightAlignEffectsRow(*this);
    mixheader::RefreshHeader(*this);
}
