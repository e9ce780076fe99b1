#include "MidiClipRecord.h"
#include "MidiClipTestSupport.h"

#include "ByteStreams.h"
#include "fileutil/CRefObj.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Reads the 'CpMD' record of the first clip list of a file the fixture
// script wrote; false when the list or a 664-byte record is missing.
bool ReadRecord(const std::vector<unsigned char>& bytes, MIDIClipSaveLoad& record)
{
    auto* stream = new CByteViewStream(bytes.data(), bytes.size());
    CRIFF riff;
    _chunkInfo info{};
    bool ok = riff.Open(stream, &info) != 0 && riff.SeekToChunk(FOURCC_LIST, 0, 0) != 0 && riff.Descend() != 0;
    _chunkInfo master{};
    _subChunk sub{};
    if (ok)
    {
        riff.GetCurrentChunkInfo(&master, &sub);
        ok = master.formType == FOURCC_MIDI_CLIP_LIST && riff.SeekToChunk(FOURCC_MIDI_CLIP, 0, 0) != 0;
    }
    if (ok)
    {
        riff.GetCurrentChunkInfo(&master, &sub);
        std::memset(&record, 0, sizeof record);
        ok = sub.chunkSize == sizeof record &&
             riff.ReadCurrentSubChunk(&record, sizeof record) == static_cast<int>(sizeof record);
    }
    riff.Close();
    DeleteRefObject(&stream);
    return ok;
}

TMIDIClipState Apply(const std::string& json, std::string& drumMapName)
{
    miditest::TempDir dir;
    const std::string path = dir / "clip.riff";
    miditest::RunCommand(miditest::FixtureScript() + " write '" + path + "' '" + json + "'");
    MIDIClipSaveLoad record;
    EXPECT_TRUE(ReadRecord(miditest::ReadBytes(path), record)) << json;
    TMIDIClipState state;
    std::memset(&state, 0, sizeof state);
    TMidiClipRecordDefaults defaults;
    defaults.colourIndex = 4;
    defaults.useTrackColour = false;
    ApplyMidiClipRecord(record, defaults, state, drumMapName);
    return state;
}

const char* const kFullRecord =
    R"("name":"Drums","laneIndex":2,"selected":1,"locked":1,"groupKey":77,"placement":2,"slotId":5,)"
    R"("perfTriggerMode":1,"perfSnapInterval":6,"perfUseGlobalSnap":0,"perfControlMode":2,"playOnce":1,)"
    R"("snapLevel":7,"scale":10,"drumMapName":"Kit A","drumMapOn":1,"editorViewMode":2,"colourIndex":12,)"
    R"("useTrackColour":0,"pianoRollSetting":3,"viewALarge":[1,2.5,3.5,4.5,5.5],"viewBLarge":[1,6,7,8,9],)"
    R"("viewCLarge":[0,1,1,10,11],"viewASmall":[1,12,13],"viewCSmall":[1,14,15])";
} // namespace

TEST(MidiClipRecord, Version10TakesEveryField)
{
    std::string drum;
    const TMIDIClipState s = Apply(std::string("{\"version\":10.0,") + kFullRecord + "}", drum);
    EXPECT_STREQ(s.name, "Drums");
    EXPECT_EQ(s.laneIndex, 2);
    EXPECT_TRUE(s.selected);
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.groupKey, 77u);
    EXPECT_EQ(s.placement, 2);
    EXPECT_EQ(s.slotId, 5);
    EXPECT_EQ(s.perfTriggerMode, 1);
    EXPECT_EQ(s.perfSnapInterval, 6);
    EXPECT_FALSE(s.perfUseGlobalSnap);
    EXPECT_EQ(s.perfControlMode, 2);
    EXPECT_EQ(s.perfLoop, 0);
    EXPECT_EQ(s.snapLevel, 7);
    EXPECT_EQ(s.scale, 10);
    EXPECT_EQ(drum, "Kit A");
    EXPECT_TRUE(s.drumMapOn);
    EXPECT_EQ(s.editorViewMode, 2);
    EXPECT_EQ(s.colourIndex, 12);
    EXPECT_FALSE(s.useTrackColour);
    EXPECT_EQ(s.pianoRollSetting, 3);
    EXPECT_EQ(s.viewA.large.flag, 1);
    EXPECT_DOUBLE_EQ(s.viewA.large.value[3], 5.5);
    EXPECT_DOUBLE_EQ(s.viewB.large.value[0], 6.0);
    EXPECT_DOUBLE_EQ(s.viewC.large.value[3], 11.0);
    EXPECT_EQ(s.viewA.small.flag, 1);
    EXPECT_DOUBLE_EQ(s.viewA.small.value[1], 13.0);
    EXPECT_DOUBLE_EQ(s.viewC.small.value[0], 14.0);
    // viewB's small block is never stored: the clip keeps its own.
    const TMidiViewPair defaults = DefaultMidiViewPair();
    EXPECT_EQ(std::memcmp(&s.viewB.small, &defaults.small, sizeof defaults.small), 0);
}

TEST(MidiClipRecord, Version9ZeroesSmallBlocksAndKeepsTheClipColour)
{
    std::string drum;
    const TMIDIClipState s = Apply(std::string("{\"version\":9.0,") + kFullRecord + "}", drum);
    EXPECT_DOUBLE_EQ(s.viewA.large.value[0], 2.5);
    EXPECT_EQ(s.viewA.small.flag, 0);
    EXPECT_DOUBLE_EQ(s.viewA.small.value[0], 0.0);
    EXPECT_DOUBLE_EQ(s.viewC.small.value[1], 0.0);
    EXPECT_EQ(s.colourIndex, 4);
    EXPECT_FALSE(s.useTrackColour);
    EXPECT_EQ(s.pianoRollSetting, 0);
    EXPECT_EQ(s.placement, 2);
}

TEST(MidiClipRecord, Version69IgnoresLaterFields)
{
    std::string drum = "left over";
    const TMIDIClipState s = Apply(std::string("{\"version\":6.9,") + kFullRecord + "}", drum);
    EXPECT_STREQ(s.name, "Drums");
    EXPECT_EQ(s.laneIndex, 2);
    EXPECT_EQ(s.placement, 1);
    EXPECT_EQ(s.slotId, 0);
    EXPECT_EQ(s.perfSnapInterval, 10);
    EXPECT_EQ(s.perfLoop, 1);
    EXPECT_EQ(s.snapLevel, 11);
    EXPECT_EQ(s.editorViewMode, 0);
    EXPECT_EQ(s.scale, 0);
    EXPECT_FALSE(s.drumMapOn);
    EXPECT_TRUE(drum.empty());
    const TMidiViewPair zero{};
    EXPECT_EQ(std::memcmp(&s.viewA, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&s.viewB, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&s.viewC, &zero, sizeof zero), 0);
}

TEST(MidiClipRecord, TextFieldsStayInsideTheirBytes)
{
    // A 300-byte name is cut to 255 bytes; a cut never splits a UTF-8 sequence.
    char field[260];
    const std::string longName(300, 'x');
    CopyTextField(field, sizeof field, 255, longName.c_str());
    EXPECT_EQ(ReadTextField(field, sizeof field, 255).size(), 255u);
    const std::string accented = std::string(254, 'a') + "\xC3\xA9";
    CopyTextField(field, sizeof field, 255, accented.c_str());
    EXPECT_EQ(ReadTextField(field, sizeof field, 255), std::string(254, 'a'));
    // A 64-byte drum map name fills its field without a terminating zero.
    char drum[64];
    CopyTextField(drum, sizeof drum, sizeof drum, std::string(70, 'k').c_str());
    EXPECT_EQ(ReadTextField(drum, sizeof drum, sizeof drum), std::string(64, 'k'));
}
