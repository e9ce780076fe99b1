// The ReWire track on a system without ReWire: the "REWI" record is read for
// its device name and shown fields, the missing device is reported once per
// name, and the record with the sub-chunks that follow it (up to the next
// track chunk) is kept as read and written back unchanged.
#include "ReWireTrack.h"
#include "MixTrackHeaders.h"
#include "TrackEffectEdits.h"

#include "FXSendTrackRecord.h"
#include "TrackServices.h"

#include "ProjectFile.h"
#include "SaveLoad.h"
#include "text/GuiUtilities.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "utilities/LanguageStrings.h"

#include <cstdio>


bool CReWireTrack::SupportsCommand(bool baseAnswer, int id)
{
    if (baseAnswer)
        return id != 11 && id != 12 && id != 13 && id != 14068 && id != 14069 && id != 14070 && id != 14071;
    return id == 30 || id == 15000;
}

std::string CReWireTrack::TrackNameFor(const std::string& device)
{
    char suffix[256] = {};
    MyLoadString("DEF_ReWire_Name", suffix, sizeof suffix);
    char name[256] = {};
    std::snprintf(name, sizeof name, "%s (%s)", device.c_str(), suffix);
    return name;
}

CReWireTrack::CReWireTrack() : CPCMAudTrack(kTrackRewire, true)
{
    std::snprintf(imageName, sizeof imageName, "%s", "_rewire_logo.png");
    const std::vector<juce::Colour>& palette = TrackColourPalette();
    colour = palette.size() > 13 ? palette[13] : (palette.empty() ? juce::Colour(0x00000000u) : palette[0]);
    CreateTrackGui();
    SetHeight(100, true);
    midiInputTrackIndex = -1;
}

CReWireTrack::CReWireTrack(const CReWireTrack& source)
    : CPCMAudTrack(source), deviceName(source.deviceName), kept(source.kept)
{
    kind = kTrackRewire;
    CreateTrackGui();
}

CReWireTrack::~CReWireTrack() = default;

bool CReWireTrack::IsCommandAvailable(int commandID)
{
    return SupportsCommand(CPCMAudTrack::IsCommandAvailable(commandID), commandID);
}

bool CReWireTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    if (riff == nullptr || riff->SeekToChunk(FOURCC_REWIRE_TRACK, 0, 0) == 0)
    {
        Log("CReWireTrack::Load failed to find FOURCC_REWIRE_TRACK -  returning false!");
        return false;
    }
    if (!ReadChunkRun(riff, FOURCC_REWIRE_TRACK, kept))
    {
        Log("CReWireTrack::Load failed on FOURCC_REWIRE_TRACK (readSize != subChunk.chunkSize) -  returning false!");
        return false;
    }
    TrackChunkRecord record;
    record.ReadBytes(kept.front().data.data(), kept.front().data.size(), static_cast<std::size_t>(kReWireLayout.size));
    const TMixRecord r = DecodeMixRecord(kReWireLayout, record);
    if (r.version >= 1.1 && r.trackID > 0)
    {
        trackID = static_cast<std::uint32_t>(r.trackID);
        RaiseTrackIDCounter(trackID);
    }
    deviceName = record.GetText(644, 64);
    SetName(r.name.c_str(), false);
    handVolume = r.volume;
    handPan = r.pan;
    // No ReWire here: the device is missing, reported once per device text.
    char format[512] = {};
    LoadCheckedFormat("ErrorLog_ReWireDevice", "s", "The ReWire device \"%s\" is not available.", format,
                      sizeof format);
    char text[1024] = {};
    std::snprintf(text, sizeof text, format, deviceName.c_str());
    LogFmtA("Load error: %s", text);
    if (ITrackLoadErrorLog* log = TrackLoadErrorLog())
        log->AddMessage(text);
    return true;
}

bool CReWireTrack::Save(CRIFF* riff)
{
    LogFmtA("CReWireTrack::Save track %s (%s)", name, deviceName.c_str());
    if (SaveLoad::Save(riff))
    {
        Log("Project Save cancelled.");
        return false;
    }
    if (kept.empty())
    {
        Log("CReWireTrack::Save failed on WriteSubChunk(FOURCC_REWIRE_TRACK- returning false!");
        return false;
    }
    if (!WriteChunkRun(riff, kept))
    {
        Log("CReWireTrack::Save failed on WriteSubChunk(FOURCC_REWIRE_TRACK- returning false!");
        return false;
    }
    return true;
}

void CReWireTrack::AddEffectsUndo() { RecordEffectUndos(*this); }

void CReWireTrack::CreateTrackGui()
{
    CPCMAudTrack::CreateTrackGui();
    ArrangeHeader();
}

void CReWireTrack::ArrangeHeader()
{
    mixheader::HideRecordingControls(*this, false);
    mixheader::RightAlignEffectsRow(*this);
    mixheader::RefreshHeader(*this);
}
