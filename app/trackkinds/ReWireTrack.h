// The ReWire track: the audio of a ReWire device as a clipless audio-path
// track. This system has no ReWire: a project's ReWire track loads as a
// placeholder that names its device, reports the missing device once in the
// load error list, and writes its chunk run ("REWI" and the sub-chunks after
// it) back unchanged, so that saving loses nothing. Message thread only.
#pragma once

#include "CPCMAudTrack.h"
#include "FXSendTrackRecord.h"

#include "fileutil/CRIFF.h"

#include <string>
#include <vector>

class CReWireTrack : public CPCMAudTrack
{
public:
    // The project loader's track (no device).
    CReWireTrack();
    CReWireTrack(const CReWireTrack& source);
    ~CReWireTrack() override;

    CTrack* Clone() const override { return new CReWireTrack(*this); }
    // An added-effect undo record per effect of the chain (a duplicate's undo).
    void AddEffectsUndo() override;
    void CreateTrackGui() override;
    // The header's controls as this kind shows them (after the header is built).
    void ArrangeHeader();
    bool IsCommandAvailable(int commandID) override;
    bool HasClipBody() const override { return false; }
    bool Chill(bool) override { return false; }
    int Bounce(int) override { return 0; }

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

    static bool SupportsCommand(bool baseAnswer, int commandID);
    // "%s (%s)": the device name and the localised "DEF_ReWire_Name".
    static std::string TrackNameFor(const std::string& deviceName);

    const std::string& GetDeviceName() const { return deviceName; }
    // The stored record's fields this build shows (name, device, volume, pan).
    bool IsPlaceholder() const { return !kept.empty(); }

private:
    std::string deviceName;
    std::vector<TKeptChunk> kept;
};
