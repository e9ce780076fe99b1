#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiController.h"
#include "tonehub/midi/MidiControllerList.h"

#include "MidiTestSupport.h"
#include "fileutil/Log.h"
#include "support/RiffFiles.h"
#include "utilities/CMyList.h"

#include <cstring>

namespace
{
using Pair = std::pair<std::uint32_t, std::int64_t>;
constexpr DWORD kForm = MakeChunkID('T', 'E', 'S', 'T');

std::vector<Pair> contents(CMyList& list)
{
    std::vector<Pair> out;
    for (int i = 0; i < list.NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list.Index(i, &frame)));
        out.emplace_back(message, frame);
    }
    return out;
}

class MidiSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer = miditest::makeMixer(48000);
        mixer->SetMidiChase(true);
        mixer->SetMidiClipEndSustain(true);
        LogInit(logDir.file("engine.log").c_str(), false);
    }
    void TearDown() override { LogDeinit(); }

    // Reads one block of `ms` milliseconds (frames at 48 kHz) from the read position.
    std::vector<Pair> block(CMidiSound& sound, double ms)
    {
        CMyList out;
        sound.Read(0.0, ms, static_cast<int>(ms * 48.0), &out, nullptr);
        return contents(out);
    }

    std::unique_ptr<miditest::TestMixer> mixer;
    pvtest::TempDir logDir;
    pvtest::TempDir files;
};
} // namespace

TEST_F(MidiSoundTest, BlocksCarryEachEventAtItsFrame)
{
    CMidiSound sound;
    sound.AddMidiNote(60, 0, 100, 0, 5.0, 15.0, 0);
    sound.AddController(7, 90, 12.5, 0, 0, 0);
    sound.SetVirtualLength(1000.0, 1, 0);
    sound.Load(0.0);
    const std::vector<Pair> first = block(sound, 10.0);
    const std::vector<Pair> expectedFirst = {{0x643C90, 240}};
    EXPECT_EQ(first, expectedFirst);
    const std::vector<Pair> second = block(sound, 10.0);
    const std::vector<Pair> expectedSecond = {{0x5A07B0, 120}, {0x003C80, 240}};
    EXPECT_EQ(second, expectedSecond);
    EXPECT_FALSE(sound.IsNotePlaying(0, 60));
}

TEST_F(MidiSoundTest, NoteStartingAndEndingOnOneFrameIsDropped)
{
    CMidiSound sound;
    sound.AddMidiNote(64, 1, 90, 0, 2.0, 2.001, 0);
    sound.AddMidiNote(65, 1, 90, 0, 3.0, 20.0, 0);
    sound.SetVirtualLength(1000.0, 1, 0);
    sound.Load(0.0);
    const std::vector<Pair> expected = {{0x5A4191, 144}};
    EXPECT_EQ(block(sound, 10.0), expected);
}

TEST_F(MidiSoundTest, TransposeClampsAndItsNoteOffFollows)
{
    CMidiSound sound;
    sound.ObeyKeyMap(false);
    sound.AddMidiNote(120, 0, 100, 0, 1.0, 5.0, 0);
    sound.SetVirtualLength(1000.0, 1, 0);
    sound.SetTranspose(12, false);
    sound.Load(0.0);
    const std::vector<Pair> out = block(sound, 10.0);
    const std::vector<Pair> expected = {{0x647F90, 48}, {0x007F80, 240}};
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(sound.IsNotePlaying(0, 127));
}

TEST_F(MidiSoundTest, StopBeginsTheNextBlockWithAllNotesOffAndChannelIsForced)
{
    CMidiSound sound;
    sound.AddMidiNote(60, 0, 100, 0, 15.0, 500.0, 0);
    sound.SetVirtualLength(1000.0, 1, 0);
    sound.SetMIDIChannel(3);
    sound.Load(0.0);
    block(sound, 10.0);
    sound.Stop();
    const std::vector<Pair> out = block(sound, 10.0);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), Pair(0x7BB3, 0));
    EXPECT_EQ(out.back(), Pair(0x643C93, 240));
}

TEST_F(MidiSoundTest, LoopWrapEndsNotesAndRestatesControllersAndHeldNotes)
{
    CMidiSound sound;
    sound.AddController(10, 30, 0.0, 0, 0, 0);
    sound.AddMidiNote(60, 0, 100, 0, 0.0, 100.0, 0); // held across the loop's start
    sound.AddMidiNote(62, 0, 100, 0, 5.0, 15.0, 0);
    sound.SetVirtualLength(100000.0, 1, 0);
    sound.SetLoopStart(2.0);
    sound.SetLoopEnd(10.0);
    sound.Load(0.0);
    // 12 ms from 0: events before 10 ms, the wrap at 10 ms, then from 2 ms again.
    const std::vector<Pair> out = block(sound, 12.0);
    const std::vector<Pair> expected = {
        {0x1E0AB0, 0}, {0x643C90, 0}, {0x643E90, 240},              // pass one
        {0x003E80, 480}, {0x003C80, 480},                           // its notes end at the wrap
        {0x1E0AB0, 480}, {0x643C90, 480},                           // restated at the loop start
    };
    EXPECT_EQ(out, expected);
    EXPECT_DOUBLE_EQ(sound.GetLoopOffset(), 8.0);
}

TEST_F(MidiSoundTest, ClipChunksRoundTripAndBadEventsAreSkipped)
{
    CMidiSound sound;
    sound.SetAbsoluteOffset(1500.0);
    sound.SetVirtualLength(4000.0, 1, 0);
    sound.SetTranspose(-3, false);
    sound.ForceSoundTempo(90.0);
    sound.SetSoundMeterNumerator(3);
    sound.SetSoundMeterDenominator(8);
    sound.SetMusicalScale(palScaleMinor);
    sound.AddMidiNote(60, 2, 100, 64, 10.0, 20.0, 0);
    sound.AddController(131, 8192, 30.0, 2, 0, 0);
    const std::string path = files.file("clip.riff");
    enginetest::writeRiff(path, kForm, [&](CRIFF& riff) { ASSERT_TRUE(sound.Save(&riff)); });

    // A record with a data byte above 0x7F goes in before loading.
    std::string bytes = pvtest::readFile(path);
    const size_t events = bytes.find("CleM");
    ASSERT_NE(events, std::string::npos);
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + events + 4, 4);
    EXPECT_EQ(size, 3u * 16u);
    const std::uint32_t bad = 0x00FF3C90;
    std::memcpy(bytes.data() + events + 8 + 16 + 8, &bad, 4); // the second event: the note-off
    pvtest::writeFile(path, bytes);
    EXPECT_EQ(bytes.find("ClhM") != std::string::npos, true);
    std::uint32_t headerSize = 0;
    std::memcpy(&headerSize, bytes.data() + bytes.find("ClhM") + 4, 4);
    EXPECT_EQ(headerSize, 168u);

    CMidiSound loaded;
    bool ok = false;
    enginetest::readRiff(path, [&](CRIFF& riff) { ok = loaded.Load(&riff); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded.AbsoluteOffset(), 1500.0);
    EXPECT_EQ(loaded.Length(0, 0.0, 0), 4000.0);
    EXPECT_EQ(loaded.GetTranspose(), -3);
    EXPECT_EQ(loaded.GetSoundTempo(), 90.0);
    EXPECT_EQ(loaded.GetSoundMeterNumerator(), 3);
    EXPECT_EQ(loaded.GetSoundMeterDenominator(), 8);
    EXPECT_FALSE(loaded.GetSoundIsMajor());
    const std::string log = pvtest::readFile(logDir.file("engine.log"));
    EXPECT_NE(log.find("Error: Bad MIDI data found: " + std::to_string(static_cast<int>(bad))), std::string::npos);
    // The note lost its note-off: the full rebuild ends it at the last event time.
    ASSERT_EQ(loaded.GetMidiNoteList()->NumNodes(), 1);
    MidiNote* note = loaded.GetMidiNoteList()->Index(0);
    EXPECT_EQ(note->GetNoteStartTime(), 10.0);
    EXPECT_EQ(note->GetNoteEndTime(), 30.0);
    EXPECT_EQ(note->GetNoteOffVelocity(), 127);
    ASSERT_NE(loaded.GetMidiControllerList(131), nullptr);
    EXPECT_EQ(loaded.GetMidiControllerList(131)->GetController(0)->GetControllerValue(), 8192u);

    // A header of the wrong size is refused.
    std::vector<unsigned char> shortHeader(160, 0);
    const double one = 1.0;
    std::memcpy(shortHeader.data(), &one, 8);
    enginetest::writeRiff(files.file("short.riff"), kForm, [&](CRIFF& riff) {
        riff.WriteSubChunk(FOURCC_MIDI_HEADER_CLIP, shortHeader.data(), 160);
    });
    CMidiSound refused;
    enginetest::readRiff(files.file("short.riff"), [&](CRIFF& riff) { ok = refused.Load(&riff); });
    EXPECT_FALSE(ok);
}

TEST_F(MidiSoundTest, CopiesKeepNoteIdsAndSectionsTakeTheirWindow)
{
    for (int notes : {10, 51}) // 20 and 102 events: both ways of copying
    {
        CMidiSound source;
        for (int i = 0; i < notes; ++i)
            source.AddMidiNote(40 + i % 40, 0, 100, 0, i * 10.0, i * 10.0 + 5.0, 1000 + i);
        source.SetVirtualLength(1000.0, 1, 0);
        CMidiSound copy(source);
        ASSERT_EQ(copy.GetMidiNoteList()->NumNodes(), notes);
        for (int i = 0; i < notes; ++i)
            EXPECT_NE(copy.GetNoteByID(static_cast<std::uint32_t>(1000 + i)), nullptr) << notes << " " << i;
        EXPECT_EQ(copy.GetMidiEventList()->NumNodes(), 2 * notes);

        std::unique_ptr<CAudioAtom> section(source.Copy(100.0, 300.0));
        auto* part = dynamic_cast<CMidiSound*>(section.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetVirtualTimeStart(), 100.0);
        EXPECT_EQ(part->Length(0, 0.0, 0), 200.0);
    }
}

TEST_F(MidiSoundTest, EditsKeepNotesAndControllersInStep)
{
    CMidiSound sound;
    MidiNote* note = sound.AddMidiNote(60, 0, 100, 0, 10.0, 20.0, 0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(sound.HighestNote(), 60);
    EXPECT_EQ(sound.AddMidiNote(128, 0, 100, 0, 10.0, 20.0, 0), nullptr);
    const std::int32_t index = sound.AddController(64, 127, 5.0, 1, 0, 0);
    EXPECT_EQ(index, 0);
    std::uint32_t value = 0;
    EXPECT_TRUE(sound.GetLastControllerValue(64, 1, &value));
    EXPECT_EQ(value, 127u);
    EXPECT_EQ(sound.AddController(132, 1, 0.0, 0, 0, 0), -1);
    EXPECT_TRUE(sound.RemoveController(64, 0));
    EXPECT_FALSE(sound.GetLastControllerValue(64, 1, &value));
    EXPECT_TRUE(sound.RemoveMidiNote(note));
    EXPECT_FALSE(sound.HasMIDIEvents());
    EXPECT_EQ(sound.AddMidiEvent(0xF8, 0.0, true, nullptr), -1);
}
