// The MIDI track's "TrkM" chunk against records written by an independent
// Python writer (midi_track_fixtures.py) at each version gate, projects saved
// on another machine whose MIDI devices do not exist here, truncated and
// oversized records, templates, and a save -> load -> save round trip that
// must give the same bytes.
#include "MidiTrackTestSupport.h"

#include "CLane.h"
#include "CMIDIClip.h"
#include "TrackChunkRecord.h"

#include "text/GuiUtilities.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/KeyText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using miditest::MidiWorld;

namespace
{

std::vector<std::uint8_t> Saved(CMIDITrack& track, bool asTemplate = false)
{
    bool ok = false;
    std::vector<std::uint8_t> bytes =
        mixkinds::MemoryRiff::Write([&](CRIFF& riff) { ok = track.SaveAs(&riff, asTemplate); });
    return ok ? bytes : std::vector<std::uint8_t>{};
}

struct ChunkWorld : MidiWorld
{
    ChunkWorld() { TrackLoadErrorLog() = &errors; }
    ~ChunkWorld() { TrackLoadErrorLog() = nullptr; }
    bool Load(const std::vector<std::uint8_t>& bytes, CMIDITrack*& out)
    {
        mixkinds::MemoryRiff reader(bytes);
        out = &AddMidi();
        return reader.opened && out->Load(&reader.reader);
    }
    TrackLoadErrorList errors;
};
} // namespace

TEST(MidiTrackChunk, VersionGates)
{
    const std::uint32_t offPalette = 0x00123457;
    for (const double version : {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6})
    {
        SCOPED_TRACE(version);
        ChunkWorld w;
        char json[2048];
        std::snprintf(json, sizeof json,
                      R"({"version": %.1f, "name": "Keys", "volume": 0.5, "pan": 0.25, "trackID": 88000,
                          "colour": %u, "inputChannel": 6, "engineDevice": 1, "inputDevice": 2,
                          "deviceName": "Wind Controller", "gainDb": 6.0, "peqOn": 1, "scaleSnap": 1,
                          "recordQuantize": 11, "carried": 7, "presetCategory": "Pianos", "presetName": "Grand",
                          "presetSource": 5, "presetLocation": 3, "chooserSplit": 0.4, "swap": 1,
                          "laneCount": 2, "lanes": [[3, 0], [12, 1]], "recordMode": 1, "hiddenInMixer": 1})",
                      version, offPalette);
        CMIDITrack* t = nullptr;
        ASSERT_TRUE(w.Load(miditest::MidiFixture(json), t));
        EXPECT_STREQ("Keys", t->GetName());
        EXPECT_DOUBLE_EQ(0.5, t->GetVolume());
        EXPECT_DOUBLE_EQ(0.25, t->GetPan());
        EXPECT_EQ(version >= 1.3, t->GetTrackID() == 88000u);
        EXPECT_EQ(version >= 1.1 ? 6 : -1, t->GetInputChannel());
        // 1.2 finds the device by name; before it the engine's device at 548 holds.
        EXPECT_EQ(version >= 1.2 ? 2 : 1, t->GetInputDevice());
        const TMIDITrackState s = t->CaptureState();
        EXPECT_EQ(version >= 1.5 ? offPalette : (GetNearestPaletteColour(offPalette) & 0xFFFFFFu), s.track.colour);
        EXPECT_EQ(version >= 1.4, s.track.peqActive);
        EXPECT_NEAR(version >= 1.4 ? 0.7 : 0.5, s.track.gain, 1e-6);
        EXPECT_EQ(version >= 1.4 ? false : true, s.track.peqLowShelf && s.track.peqHighShelf);
        EXPECT_EQ(version >= 1.5, t->scaleSnap);
        EXPECT_EQ(version >= 1.5, s.track.channels.swap);
        EXPECT_EQ(11, t->recordQuantize);
        EXPECT_EQ(7, t->carriedValue);
        EXPECT_STREQ("Pianos", t->presetCategory);
        EXPECT_STREQ("Grand", t->presetName);
        EXPECT_EQ(5, t->presetSourceKind);
        EXPECT_EQ(3, t->presetLocationKind);
        EXPECT_DOUBLE_EQ(0.4, t->chooserSplit);
        EXPECT_EQ(1, t->GetRecordMode());
        EXPECT_TRUE(s.track.hiddenInMixer);
        ASSERT_EQ(2, t->GetLaneCount());
        EXPECT_EQ(3, t->GetLane(0)->midiChannel);
        EXPECT_EQ(12, t->GetLane(1)->midiChannel);
        EXPECT_TRUE(w.errors.Messages().empty());
    }
}

TEST(MidiTrackChunk, LanesWithoutRecordsAndOutOfRangeValues)
{
    ChunkWorld w;
    CMIDITrack* t = nullptr;
    // No "LanI" records: the older count makes the lanes.
    ASSERT_TRUE(w.Load(miditest::MidiFixture(R"({"laneCount": 0, "oldLaneCount": 3, "inputChannel": 99,
                                                  "lanes": [], "recordQuantize": 13, "chooserSplit": 0.0})"),
                       t));
    EXPECT_EQ(3, t->GetLaneCount());
    EXPECT_EQ(-1, t->GetInputChannel());
    EXPECT_EQ(0, t->recordQuantize);
    EXPECT_DOUBLE_EQ(0.55, t->chooserSplit);
}

TEST(MidiTrackChunk, DevicesOfAnotherMachineLoadDisarmedWithOneErrorAndKeepTheirNames)
{
    ChunkWorld w;
    const std::string windows = R"({"name": "Lead", "engineArmed": 1, "inputDevice": 4, "engineDevice": 4,
                                    "inputChannel": 2, "deviceName": "USB MIDI Interface [Windows]"})";
    CMIDITrack* a = nullptr;
    CMIDITrack* b = nullptr;
    ASSERT_TRUE(w.Load(miditest::MidiFixture(windows), a));
    ASSERT_TRUE(w.Load(miditest::MidiFixture(windows), b));
    for (CMIDITrack* t : {a, b})
    {
        EXPECT_FALSE(t->IsArmed());
        EXPECT_EQ(-1, t->GetInputDevice());
        EXPECT_EQ(2, t->GetInputChannel());
    }
    ASSERT_EQ(1u, w.errors.Messages().size());
    EXPECT_EQ(LoadKeyText("ErrorLog_ProjectLoad_CouldNotArm"), w.errors.Messages()[0]);
    EXPECT_TRUE(w.midiInputs.armCalls.empty());

    const juce::var dump = miditest::DumpMidi(Saved(*a));
    EXPECT_EQ(juce::String("USB MIDI Interface [Windows]"), dump["fields"]["deviceName"].toString());

    // A device the user switched off loads disarmed too.
    ChunkWorld off;
    MidiArm().disabledDevices = {"Drum Pads"};
    CMIDITrack* c = nullptr;
    ASSERT_TRUE(off.Load(miditest::MidiFixture(R"({"engineArmed": 1, "inputDevice": 1, "deviceName": "Drum Pads"})"), c));
    EXPECT_FALSE(c->IsArmed());
    EXPECT_EQ(1u, off.errors.Messages().size());

    // A device found by name at another index arms there.
    ChunkWorld here;
    CMIDITrack* d = nullptr;
    ASSERT_TRUE(here.Load(miditest::MidiFixture(R"({"engineArmed": 1, "inputDevice": 0, "inputChannel": 9,
                                                    "deviceName": "Wind Controller"})"),
                          d));
    EXPECT_TRUE(d->IsArmed());
    EXPECT_EQ(2, d->GetInputDevice());
    ASSERT_FALSE(here.midiInputs.armCalls.empty());
    EXPECT_EQ(std::make_pair(2, 9), here.midiInputs.armCalls.back());
    EXPECT_TRUE(here.errors.Messages().empty());
}

TEST(MidiTrackChunk, ShortLongAndDamagedRecords)
{
    {
        ChunkWorld w;
        CMIDITrack* t = nullptr;
        ASSERT_TRUE(w.Load(miditest::MidiFixture(R"({"size": 2200, "name": "Short", "scaleSnap": 1})"), t));
        EXPECT_STREQ("Short", t->GetName());
        EXPECT_FALSE(t->scaleSnap); // past 2200 bytes
    }
    {
        ChunkWorld w;
        CMIDITrack* t = nullptr;
        ASSERT_TRUE(w.Load(miditest::MidiFixture(R"({"size": 3000, "version": 1.7, "name": "Long"})"), t));
        EXPECT_STREQ("Long", t->GetName());
    }
    // Counts far past what the file holds, one at a time: the records present
    // load; envelopes that are not there make the load fail.
    const std::pair<const char*, bool> counts[] = {
        {R"({"laneCount": 2000000000, "lanes": [[1, 0], [2, 0]]})", true},
        {R"({"sendCount": 2000000000, "sends": [[0, 0, 0.5, 3]]})", true},
        {R"({"clipCount": 2000000000})", true},
        {R"({"automationLaneCount": -5})", true},
        {R"({"sendEnvelopeCount": -3})", true},
        {R"({"sendEnvelopeCount": 2000000000})", false},
    };
    for (const auto& [json, loads] : counts)
    {
        SCOPED_TRACE(json);
        ChunkWorld w;
        CMIDITrack* t = nullptr;
        EXPECT_EQ(loads, w.Load(miditest::MidiFixture(json), t));
        if (loads && std::string(json).find("laneCount") != std::string::npos)
            EXPECT_EQ(2, t->GetLaneCount());
    }
    {
        ChunkWorld w;
        CMIDITrack* t = nullptr;
        EXPECT_FALSE(w.Load(miditest::MidiFixture(R"({"size": 7})"), t));
        EXPECT_FALSE(w.Load(miditest::MidiFixture(R"({"version": 0.5})"), t));
    }
    const std::vector<std::uint8_t> whole =
        miditest::MidiFixture(R"({"laneCount": 3, "lanes": [[1, 1], [2, 0], [-1, 1]], "sends": [[1, 0, 0.5, 0]]})");
    ASSERT_FALSE(whole.empty());
    for (std::size_t cut = 12; cut < whole.size(); cut += 41)
    {
        std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::uint32_t size = static_cast<std::uint32_t>(cut - 8);
        std::memcpy(part.data() + 4, &size, 4);
        ChunkWorld w;
        CMIDITrack* t = nullptr;
        w.Load(part, t);
    }
}

TEST(MidiTrackChunk, SaveLoadSaveGivesTheSameBytes)
{
    std::vector<std::uint8_t> first;
    {
        ChunkWorld w;
        CMIDITrack& t = w.AddMidi();
        t.SetName("Strings", false);
        t.SetVolume(0.8, false);
        t.SetPan(-0.4, false);
        t.InsertLane(false, false, -1, false, -1, false, false);
        t.SetLaneChannel(1, 10, false);
        t.midiInputChannel = 5;
        ASSERT_TRUE(t.ArmTrack(1, 5));
        t.SetRecordQuantizeByCommand(14077);
        t.SetScaleSnap(true, false);
        t.SetRecordMode(2);
        t.carriedValue = 99;
        std::snprintf(t.presetCategory, sizeof t.presetCategory, "%s", "Orchestral");
        std::snprintf(t.presetName, sizeof t.presetName, "%s", "Ensemble");
        first = Saved(t);
        ASSERT_GT(first.size(), 2464u);
    }
    ChunkWorld w;
    CMIDITrack* loaded = nullptr;
    ASSERT_TRUE(w.Load(first, loaded));
    EXPECT_STREQ("Strings", loaded->GetName());
    EXPECT_TRUE(loaded->IsArmed());
    EXPECT_EQ(1, loaded->GetInputDevice());
    EXPECT_EQ(5, loaded->GetInputChannel());
    EXPECT_EQ(14, loaded->recordQuantize);
    EXPECT_TRUE(loaded->scaleSnap);
    EXPECT_EQ(2, loaded->GetLaneCount());
    EXPECT_EQ(10, loaded->GetLane(1)->midiChannel);
    const std::vector<std::uint8_t> second = Saved(*loaded);
    ASSERT_EQ(first.size(), second.size());
    const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(differ.first == first.end()) << "first difference at byte " << (differ.first - first.begin());

    // The independent reader sees the table's layout.
    const juce::var dump = miditest::DumpMidi(first);
    const juce::var fields = dump["fields"];
    EXPECT_DOUBLE_EQ(1.6, static_cast<double>(fields["version"]));
    EXPECT_EQ(juce::String("Strings"), fields["name"].toString());
    EXPECT_EQ(juce::String("Strings"), fields["name"].toString());
    EXPECT_EQ(juce::String("Drum Pads"), fields["deviceName"].toString());
    EXPECT_EQ(1, static_cast<int>(fields["inputDevice"]));
    EXPECT_EQ(5, static_cast<int>(fields["inputChannel"]));
    EXPECT_EQ(14, static_cast<int>(fields["recordQuantize"]));
    EXPECT_EQ(1, static_cast<int>(fields["scaleSnap"]));
    EXPECT_EQ(2, static_cast<int>(fields["recordMode"]));
    EXPECT_EQ(99, static_cast<int>(fields["carried"]));
    EXPECT_EQ(2, static_cast<int>(fields["laneCount"]));
    EXPECT_EQ(juce::String("Orchestral"), fields["presetCategory"].toString());
    EXPECT_TRUE(static_cast<bool>(fields["zeroTail"]));
    const juce::var lanes = dump["lanes"];
    ASSERT_EQ(2, lanes.size());
    EXPECT_EQ(-1, static_cast<int>(lanes[0][0]));
    EXPECT_EQ(10, static_cast<int>(lanes[1][0]));
    const juce::var chunks = dump["chunks"];
    ASSERT_GE(chunks.size(), 6);
    EXPECT_EQ(juce::String("TrkM"), chunks[0][0].toString());
    EXPECT_EQ(2464, static_cast<int>(chunks[0][1]));
    EXPECT_EQ(juce::String("LIST:EfxL"), chunks[3][0].toString());
    EXPECT_EQ(juce::String("LIST:EisL"), chunks[4][0].toString());
    EXPECT_EQ(juce::String("LIST:Eifx"), chunks[5][0].toString());
}

TEST(MidiTrackChunk, TemplatesWriteNoClipsAndNoFreeze)
{
    ChunkWorld w;
    CMIDITrack& t = w.AddMidi();
    auto* clip = new CMIDIClip();
    clip->IncrementRefCount();
    ASSERT_TRUE(t.AddClip(clip, 0.0, false, 0));
    DeleteMyObject(clip);
    t.frozen = true;
    std::snprintf(t.frozenFilePath, sizeof t.frozenFilePath, "%s", "/media/Frozen Track 2.wav");
    const juce::var templ = miditest::DumpMidi(Saved(t, true));
    EXPECT_EQ(0, static_cast<int>(templ["fields"]["clipCount"]));
    EXPECT_EQ(0, static_cast<int>(templ["fields"]["frozen"]));
    EXPECT_EQ(juce::String(), templ["fields"]["frozenPath"].toString());
    t.frozen = false;
    const juce::var full = miditest::DumpMidi(Saved(t, false));
    EXPECT_EQ(1, static_cast<int>(full["fields"]["clipCount"]));
    const juce::var chunks = full["chunks"];
    bool clipList = false;
    for (int i = 0; i < chunks.size(); ++i)
        clipList = clipList || chunks[i][0].toString() == "LIST:ClpM";
    EXPECT_TRUE(clipList);
}
