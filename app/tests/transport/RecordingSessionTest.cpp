// Recordings through the engine's real recording path (capture devices are
// stand-ins fed with a ramp): a take holds exactly what came in, too-short
// takes go with their files, every loop pass becomes a take on the lane its
// recording mode gives (earlier passes muted in Takes and Replace), passes
// still queued at stop are finished and kept, and a start that cannot name
// or create every file is refused without leaving a file behind.
#include "../../../tonehub/tests/recording/RecordingTestSupport.h"
#include "RecordingSession.h"
#include "RecordingFakes.h"
#include "TransportTestSupport.h"
#include "TestEnv.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/RecordWriteThread.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "utilities/FileSystemHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace transport;
using transporttest::FakeEngine;
using transporttest::FakeProject;
using namespace recordingfakes;

namespace
{
class Recording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rectest::InstallRecordWriteLinks();
        setup = rectest::MixerSetup();
        mixer = std::make_unique<rectest::StandInInputMixer>(&setup);
        mixer->InitRecording(&setup);
        char pattern[] = "/tmp/pvtransport-rec-XXXXXX";
        folder = mkdtemp(pattern);
        project.folder = folder.string() + "/takes/";
        // Peak files of the recordings (their length while they grow) go here.
        SetTempSndPath((folder.string() + "/peaks").c_str());
        bar = std::make_unique<CMixMasterBar>(engine, transportProject, mixer.get());
        session = std::make_unique<RecordingSession>(*mixer, *bar, project, transportProject.undo);
    }
    void TearDown() override
    {
        bar->SetRecordingSession(nullptr);
        session.reset();
        bar.reset();
        mixer->EndRecording();
        tracks.clear();
        mixer.reset();
        rectest::RemoveRecordWriteLinks();
        SetTempSndPath(nullptr);
        chmod(project.folder.c_str(), 0755);
        fs::remove_all(folder);
    }

    FakeRecordingTrack& Track(int device = 0)
    {
        tracks.push_back(std::make_unique<FakeRecordingTrack>());
        FakeRecordingTrack& t = *tracks.back();
        mixer->AddTrack();
        const int number = mixer->GetNumberOfTracks() - 1;
        EXPECT_TRUE(mixer->ArmTrack(number, device, 2));
        t.engine = mixer->GetTrack(number);
        t.index = static_cast<int>(tracks.size()) - 1;
        project.tracks.push_back(&t);
        return t;
    }

    void ArmMidi(FakeMidiTrack& keys)
    {
        mixer->AddMidiTrack();
        ASSERT_TRUE(mixer->ArmTrack(mixer->GetNumberOfTracks() - 1, -1, -1));
        keys.engine = mixer->GetTrack(mixer->GetNumberOfTracks() - 1);
        project.midiTracks.push_back(&keys);
    }

    // What the first mix pass of the playback that a recording starts does.
    bool Start(const RecordingPreferences& prefs = {}, double at = 0.0)
    {
        transportProject.indicator = at;
        if (!session->StartRecording(prefs, at, base))
            return false;
        mixer->StartSynchronizedRecording();
        return true;
    }

    // Feeds frames of the ramp from frame `first` in blocks of 441.
    void Feed(int first, int frames)
    {
        WAVEFORMATEX format = rectest::Pcm16(2);
        for (int done = 0; done < frames;)
        {
            const int n = std::min(441, frames - done);
            std::vector<std::int16_t> data = rectest::Ramp(first + done, n);
            bufferType block{};
            block.format = &format;
            block.byteLength = static_cast<DWORD>(data.size() * 2);
            block.data = data.data();
            mixer->Lock();
            mixer->WriteIncomingBuffer(&block, 0, ArmedSourceInputDevice);
            mixer->Unlock();
            done += n;
        }
    }

    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> files;
        if (fs::exists(project.folder))
            for (const auto& e : fs::directory_iterator(project.folder))
                files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    static void ExpectRamp(const std::string& path, int first, int frames)
    {
        const auto samples = rectest::ReadWavSamples(path);
        ASSERT_EQ(samples.size(), static_cast<size_t>(frames) * 2) << path;
        for (int i = 0; i < frames; ++i)
        {
            ASSERT_EQ(samples[2 * i], rectest::RampSample(first + i, 0)) << path << " frame " << i;
            ASSERT_EQ(samples[2 * i + 1], rectest::RampSample(first + i, 1)) << path << " frame " << i;
        }
    }

    _tInitMixer setup{};
    std::unique_ptr<rectest::StandInInputMixer> mixer;
    fs::path folder;
    FakeEngine engine;
    FakeProject transportProject;
    FakeRecordingProject project;
    std::unique_ptr<CMixMasterBar> bar;
    std::unique_ptr<RecordingSession> session;
    std::vector<std::unique_ptr<FakeRecordingTrack>> tracks;
    const WAVEFORMATEX base = rectest::Pcm16(2);
};
} // namespace

TEST_F(Recording, SingleTakeHoldsTheSourceAndJoinsOneUndoSet)
{
    FakeRecordingTrack& track = Track();
    track.name = "Lead Vox";
    SetNextUniqueFileID(6);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(fs::is_directory(project.folder)); // the folder was made
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 1);
    ASSERT_EQ(track.recordingClips.size(), 1u);
    Feed(0, 8820);
    // The recording timer grows the clip to what the write thread has written.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do
        EXPECT_FALSE(session->RecordingTimerTick());
    while (track.grownTo < 199.0 && std::chrono::steady_clock::now() < until);
    // Peaks count whole milliseconds.
    EXPECT_NEAR(track.grownTo, 200.0, 1.0);
    ASSERT_TRUE(session->StopRecording(0));
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 0);

    ASSERT_EQ(track.takes.size(), 1u);
    EXPECT_NEAR(track.takes[0].length, 200.0, 0.5);
    EXPECT_FALSE(track.takes[0].muted);
    ASSERT_EQ(project.recorded.size(), 1u);
    EXPECT_EQ(fs::path(project.recorded[0]).filename(), "01 Lead Vox [7].wav");
    ExpectRamp(project.recorded[0], 0, 8820);
}

TEST_F(Recording, RecordedLengthAndTheProjectEndFollowTheRecording)
{
    Track();
    bar->SetRecordingSession(session.get());
    transportProject.length = 1000.0;
    EXPECT_EQ(bar->GetRecordedLength(), 0);
    EXPECT_EQ(bar->GetProjectEndWithRecording(), 1000);
    ASSERT_TRUE(Start({}, 900.0));
    Feed(0, 22050);
    if (RecordWriteThread* thread = mixer->GetRecordWriteThread())
        thread->FlushEvents();
    const int recorded = bar->GetRecordedLength();
    EXPECT_NEAR(recorded, 500, 1);
    // Past the project's end: the recording's end counts.
    EXPECT_EQ(bar->GetProjectEndWithRecording(), 900 + recorded);
    ASSERT_TRUE(session->StopRecording(0));
    EXPECT_EQ(bar->GetRecordedLength(), 0);
    transportProject.length = 5000.0;
    EXPECT_EQ(bar->GetProjectEndWithRecording(), 5000);
    bar->SetRecordingSession(nullptr);
}

TEST_F(Recording, BlocksInAnotherFormatThanTheFileAreRefused)
{
    Track();
    ASSERT_TRUE(Start());
    Feed(0, 4410);
    // 48 kHz float from the same device: writing it would make the take longer than what was recorded.
    WAVEFORMATEX other = enginetest::waveFormat(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32);
    std::vector<float> silence(2 * 480, 0.25f);
    bufferType block{};
    block.format = &other;
    block.byteLength = static_cast<DWORD>(silence.size() * sizeof(float));
    block.data = silence.data();
    mixer->Lock();
    mixer->WriteIncomingBuffer(&block, 0, ArmedSourceInputDevice);
    mixer->Unlock();
    Feed(4410, 4410);
    ASSERT_TRUE(session->StopRecording(0));
    ASSERT_EQ(project.recorded.size(), 1u);
    ExpectRamp(project.recorded[0], 0, 8820);
}

TEST_F(Recording, RecordButtonStartsAndEndsWithTheProjectMessages)
{
    FakeRecordingTrack& track = Track();
    bar->SetRecordingSession(session.get());
    ASSERT_TRUE(bar->OnRecordButton({}, base));
    mixer->StartSynchronizedRecording();
    EXPECT_EQ(transportProject.Count(MN_START_RECORDING), 1);
    EXPECT_TRUE(bar->IsRecording());
    Feed(0, 4410);
    EXPECT_TRUE(engine.playing); // the recording started playback
    EXPECT_FALSE(bar->OnRecordButton({}, base));
    EXPECT_FALSE(engine.playing); // and the stop ends it
    EXPECT_EQ(transportProject.Count(MN_STOP_RECORDING), 1);
    EXPECT_FALSE(bar->IsRecording());
    EXPECT_EQ(track.takes.size(), 1u);
    // Nothing runs: nothing to end.
    EXPECT_FALSE(bar->EndRecordingIfActive(0));
    EXPECT_EQ(transportProject.Count(MN_STOP_RECORDING), 1);
    bar->SetRecordingSession(nullptr);
}

TEST_F(Recording, CountInSkipsTheMeasuresBeforeTheStart)
{
    // 120 BPM 4/4: a start at 2000 ms (measure 2) with one measure counted
    // in begins the take 2000.5 ms of input later.
    Track();
    RecordingPreferences prefs;
    prefs.recordCountIn = true;
    prefs.recordCountInMeasures = 1;
    ASSERT_TRUE(Start(prefs, 2000.0));
    EXPECT_NEAR(mixer->GetLeadInTime(), 2000.5, 1e-6);
    Feed(0, 88200 + 4410);
    ASSERT_TRUE(session->StopRecording(0));
    ASSERT_EQ(project.recorded.size(), 1u);
    // 2000.5 ms of 44.1 kHz input are 88,222 frames.
    ExpectRamp(project.recorded[0], 88222, 88200 + 4410 - 88222);
}

TEST_F(Recording, OggAndFlacTakesAreReadableByTheRealTools)
{
    struct Case
    {
        int type;
        const char* check;
    } cases[] = {{kRecordOgg, "ogginfo"}, {kRecordFlac, "flac -t"}};
    for (const auto& c : cases)
    {
        project.tracks.clear();
        Track();
        RecordingPreferences prefs;
        prefs.recordingFileType = c.type;
        prefs.flacCompression = 8;
        ASSERT_TRUE(Start(prefs));
        Feed(0, 44100);
        ASSERT_TRUE(session->StopRecording(0));
        // The file is kept whether or not the engine could load it back as a clip.
        const auto files = FilesInFolder();
        ASSERT_EQ(files.size(), 1u);
        const std::string path = project.folder + files[0];
        EXPECT_EQ(fs::path(path).extension(), c.type == kRecordOgg ? ".ogg" : ".flac");
        EXPECT_EQ(std::system((std::string(c.check) + " '" + path + "' >/dev/null 2>&1").c_str()), 0) << path;
        char command[1024];
        std::snprintf(command, sizeof command, "soxi -s '%s' 2>/dev/null", path.c_str());
        std::string samples;
        if (FILE* pipe = popen(command, "r"))
        {
            char line[64] = {};
            if (std::fgets(line, sizeof line, pipe))
                samples = line;
            pclose(pipe);
        }
        EXPECT_EQ(std::atoi(samples.c_str()), 44100) << path;
        if (c.type == kRecordFlac)
        {
            // Lossless: the decoded samples are the source's.
            const std::string wav = folder.string() + "/decoded.wav";
            ASSERT_EQ(std::system(("flac -s -d -f -o '" + wav + "' '" + path + "'").c_str()), 0);
            ExpectRamp(wav, 0, 44100);
            fs::remove(wav);
        }
        fs::remove(path);
        project.recorded.clear();
    }
}

TEST_F(Recording, MidiInputBecomesAClipWithTheNotesPlayed)
{
    FakeMidiTrack keys;
    ArmMidi(keys);
    ASSERT_TRUE(Start());
    auto cycle = [&](int frames, std::vector<std::pair<std::uint32_t, int>> events) {
        CMyList* list = mixer->GetBufferMidiEvents();
        list->RemoveAll();
        for (const auto& [message, offset] : events)
            list->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)), offset);
        mixer->Lock();
        mixer->WriteIncomingMidi(frames);
        mixer->Unlock();
        list->RemoveAll();
    };
    cycle(4410, {{0x00643C90, 0}, {0x00003C90, 2205}, {0x00503E90, 3000}}); // C on and off (velocity 0), D on
    cycle(4410, {{0x00003E80, 100}});
    ASSERT_TRUE(session->StopRecording(0));
    ASSERT_EQ(keys.takes.size(), 1u);
    CMidiSound* sound = keys.takes[0].first;
    std::vector<int> notesOn;
    for (int i = 0; i < sound->GetMidiEventList()->NumNodes(); ++i)
        if (_tMIDIEvent* e = sound->GetMidiEventByIndex(i); e && (e->message & 0xF0) == 0x90 && ((e->message >> 16) & 0x7F) > 0)
            notesOn.push_back(static_cast<int>((e->message >> 8) & 0x7F));
    EXPECT_EQ(notesOn, (std::vector<int>{60, 62}));
    EXPECT_NEAR(sound->GetMediaLength(), 200.0, 1.0);
    project.midiTracks.clear();
}

TEST_F(Recording, MidiRecordingWithoutNotesIsDropped)
{
    FakeMidiTrack keys;
    ArmMidi(keys);
    ASSERT_TRUE(Start());
    mixer->Lock();
    mixer->GetBufferMidiEvents()->RemoveAll();
    mixer->WriteIncomingMidi(4410);
    mixer->Unlock();
    ASSERT_TRUE(session->StopRecording(0));
    EXPECT_TRUE(keys.takes.empty());
    EXPECT_EQ(keys.removed, 1);
    project.midiTracks.clear();
}

TEST_F(Recording, TooShortTakesGoWithTheirFiles)
{
    struct Case
    {
        int frames;
        bool kept;
    } cases[] = {{661, false}, {882, true}}; // 15 ms, 20 ms
    for (const auto& c : cases)
    {
        FakeRecordingTrack& track = Track();
        ASSERT_TRUE(Start());
        Feed(0, c.frames);
        ASSERT_TRUE(session->StopRecording(0));
        EXPECT_EQ(track.takes.size(), c.kept ? 1u : 0u) << c.frames;
        EXPECT_EQ(track.removed, c.kept ? 0 : 1) << c.frames;
        EXPECT_EQ(FilesInFolder().size(), c.kept ? 1u : 0u) << c.frames;
        for (const auto& f : FilesInFolder())
            fs::remove(fs::path(project.folder) / f);
        project.tracks.clear();
        track.engine = nullptr;
    }
}

TEST_F(Recording, LoopPassesBecomeTakesByRecordingMode)
{
    struct Case
    {
        int mode;
        std::vector<int> lanes;
        std::vector<bool> muted;
    } cases[] = {
        {0, {0, 1, 2, 3}, {true, true, true, false}},    // Takes
        {1, {0, 1, 2, 3}, {false, false, false, false}}, // Overdub
        {2, {0, 0, 0, 0}, {true, true, true, false}},    // Replace
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        project.tracks.clear();
        FakeRecordingTrack& track = Track();
        track.mode = c.mode;
        bar->SetLoopRegion(0.0, 100.0, true); // 4410 frames a pass
        ASSERT_TRUE(Start());
        // Three whole passes, then a fourth that the stop ends.
        for (int pass = 0; pass < 4; ++pass)
        {
            ASSERT_TRUE(session->WaitForPreparedPasses(5000));
            Feed(pass * 4410, pass < 3 ? 4410 : 3087);
            session->FinishQueuedPasses();
        }
        EXPECT_EQ(session->MissedPassCount(), 0);
        ASSERT_TRUE(session->StopRecording(0));
        bar->SetLoopRegion(0.0, 0.0, false);

        ASSERT_EQ(track.takes.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(track.takes[i].lane, c.lanes[i]) << i;
            // The last pass is finished by the stop, unmuted.
            EXPECT_EQ(track.takes[i].muted, c.muted[i]) << i;
            EXPECT_NEAR(track.takes[i].length, i < 3 ? 100.0 : 70.0, 0.5) << i;
        }
        ASSERT_EQ(project.recorded.size(), 4u);
        for (int i = 0; i < 4; ++i)
            ExpectRamp(project.recorded[i], i * 4410, i < 3 ? 4410 : 3087);
        // The prepared next file is gone.
        EXPECT_EQ(FilesInFolder().size(), 4u);
        for (const auto& f : FilesInFolder())
            fs::remove(fs::path(project.folder) / f);
        project.recorded.clear();
        track.engine = nullptr;
    }
}

TEST_F(Recording, PassesStillQueuedAtStopAreFinishedAndKept)
{
    FakeRecordingTrack& track = Track();
    bar->SetLoopRegion(0.0, 100.0, true);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(session->WaitForPreparedPasses(5000));
    Feed(0, 4410);
    ASSERT_TRUE(session->WaitForPreparedPasses(5000));
    Feed(4410, 4410);
    Feed(8820, 1000);
    // No asynchronous update ran: two passes wait in the queue.
    ASSERT_TRUE(session->StopRecording(0));
    ASSERT_EQ(track.takes.size(), 3u);
    ASSERT_EQ(project.recorded.size(), 3u);
    ExpectRamp(project.recorded[0], 0, 4410);
    ExpectRamp(project.recorded[1], 4410, 4410);
    ExpectRamp(project.recorded[2], 8820, 1000);
    EXPECT_EQ(FilesInFolder().size(), 3u);
}

TEST_F(Recording, RefusedStartsLeaveNothingBehind)
{
    // A second track that cannot get a file name refuses the start; the first
    // track's file is removed again. The folder leaves room for the first
    // track's number "01" but not for the second's nine digits.
    const std::string takes = project.folder;
    const std::string deep = folder.string() + "/";
    project.folder = deep + std::string(MAX_PATH - 1 - 17 - 5 - deep.size() - 1, 'd') + "/";
    ASSERT_EQ(project.folder.size(), static_cast<size_t>(MAX_PATH - 1 - 17 - 5));
    Track();
    FakeRecordingTrack& second = Track();
    second.index = 999999998;
    EXPECT_FALSE(session->StartRecording({}, 0.0, base));
    EXPECT_EQ(project.messages.back(), "Err_RecordFileProblem");
    EXPECT_TRUE(FilesInFolder().empty());
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 0);
    EXPECT_FALSE(mixer->Recording());
    project.folder = takes;

    // An unknown file type.
    second.index = 1;
    RecordingPreferences prefs;
    prefs.recordingFileType = 3;
    EXPECT_FALSE(session->StartRecording(prefs, 0.0, base));
    EXPECT_EQ(project.messages.back(), "Err_RecordFileProblem");

    // A folder that cannot be written.
    fs::create_directories(project.folder);
    chmod(project.folder.c_str(), 0555);
    if (access(project.folder.c_str(), W_OK) != 0) // root can write anyway
    {
        EXPECT_FALSE(session->StartRecording({}, 0.0, base));
        EXPECT_EQ(project.messages.back(), "Err_RecordFileProblem");
        EXPECT_TRUE(FilesInFolder().empty());
    }
    chmod(project.folder.c_str(), 0755);

    // No folder at all.
    project.folder = "";
    EXPECT_FALSE(session->StartRecording({}, 0.0, base));
    EXPECT_EQ(project.messages.back(), "RecFolderMissing_Body");

    // No track at all: nothing to record, and nothing is said.
    project.folder = folder.string() + "/takes/";
    project.tracks.clear();
    const std::size_t said = project.messages.size();
    EXPECT_FALSE(session->StartRecording({}, 0.0, base));
    EXPECT_EQ(said, project.messages.size());

    // Punch ends before the start, no loop.
    Track();
    bar->SetPunchRange(0.0, 500.0);
    EXPECT_FALSE(session->StartRecording({}, 1000.0, base));
    EXPECT_EQ(project.messages.back(), "RecordAfterPunchIn_Body");
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 0);
}

TEST_F(Recording, WavTakeStopsFiveSecondsBeforeTheSizeLimitAndStaysReadable)
{
    FakeRecordingTrack& track = Track();
    // 16-bit stereo at 44.1 kHz is 176,400 bytes a second: this limit leaves
    // room for 100 ms before the five seconds of margin.
    session->SetWavByteLimit(176400ull * 5 + 17640);
    bar->SetRecordingSession(session.get());
    ASSERT_TRUE(bar->OnRecordButton({}, base));
    mixer->StartSynchronizedRecording();
    Feed(0, 2205); // 50 ms: below the guard
    EXPECT_FALSE(session->RecordingTimerTick());
    EXPECT_TRUE(session->IsRecording());
    Feed(2205, 4410); // 150 ms in all: past it
    bool stopped = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stopped && std::chrono::steady_clock::now() < until)
        stopped = session->RecordingTimerTick();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(session->IsRecording());
    EXPECT_FALSE(bar->IsRecording());
    EXPECT_EQ(mixer->Recording(), 0);
    ASSERT_EQ(project.messages.size(), 1u);
    EXPECT_STREQ(project.messages[0].c_str(), "RecordingTooLarge_Body");
    EXPECT_EQ(transportProject.Count(MN_STOP_RECORDING), 1);
    // The take is kept whole, and the file's sizes agree with its data.
    ASSERT_EQ(track.takes.size(), 1u);
    ASSERT_EQ(project.recorded.size(), 1u);
    ExpectRamp(project.recorded[0], 0, 6615);
    EXPECT_EQ(pvtest::capture("soxi -s '" + project.recorded[0] + "' 2>/dev/null"), "6615\n");
    const std::string bytes = pvtest::readFile(project.recorded[0]);
    ASSERT_GE(bytes.size(), 8u);
    std::uint32_t riff = 0;
    std::memcpy(&riff, bytes.data() + 4, 4);
    EXPECT_EQ(riff + 8u, bytes.size());
    bar->SetRecordingSession(nullptr);
}

TEST_F(Recording, TimedRecordingEndsByItselfThroughTheBar)
{
    FakeRecordingTrack& track = Track();
    bar->SetRecordingSession(session.get());
    RecordingPreferences prefs;
    prefs.recordTimerOn = true;
    prefs.recordTimerMs = 150.0;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(bar->OnRecordButton(prefs, base));
    mixer->StartSynchronizedRecording();
    Feed(0, 4410);
    bool stopped = false;
    double at = 0.0;
    while (!stopped && at < 5000.0)
    {
        stopped = session->RecordingTimerTick();
        at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    ASSERT_TRUE(stopped);
    EXPECT_GE(at, 150.0);
    EXPECT_FALSE(bar->IsRecording());
    EXPECT_EQ(transportProject.Count(MN_STOP_RECORDING), 1);
    EXPECT_TRUE(project.messages.empty());
    EXPECT_EQ(track.takes.size(), 1u);

    // Off: the same time passes without an end.
    project.tracks.clear();
    Track();
    prefs.recordTimerOn = false;
    ASSERT_TRUE(bar->OnRecordButton(prefs, base));
    mixer->StartSynchronizedRecording();
    const auto again = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - again < std::chrono::milliseconds(200))
        ASSERT_FALSE(session->RecordingTimerTick());
    EXPECT_TRUE(bar->IsRecording());
    EXPECT_FALSE(bar->OnRecordButton(prefs, base));
    bar->SetRecordingSession(nullptr);
}

TEST_F(Recording, NothingArmedArmsTheCurrentTrackForThisRecordingOnly)
{
    struct Case
    {
        const char* name;
        bool isCurrent;
        bool frozen;
        bool canArm;
        bool records;
        bool saysNothingArmed;
    } cases[] = {
        {"current track, armable", true, false, true, true, false},
        {"no current track", false, false, true, false, false},
        {"current track frozen", true, true, true, false, false},
        {"current track without an input", true, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeRecordingTrack& track = Track(); // the engine track is armed; the track is not
        CPCMTrack* engineTrack = track.engine;
        track.engine = nullptr;
        track.armable = c.canArm ? engineTrack : nullptr;
        track.frozen = c.frozen;
        project.current = c.isCurrent ? &track : nullptr;
        project.messages.clear();
        const bool started = Start();
        EXPECT_EQ(started, c.records);
        EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), started ? 1 : 0);
        if (started)
        {
            EXPECT_EQ(track.arms, 1);
            EXPECT_EQ(track.recordingClips.size(), 1u);
            Feed(0, 4410);
            ASSERT_TRUE(session->StopRecording(0));
            EXPECT_EQ(track.takes.size(), 1u);
        }
        else
        {
            // Without a current track, or with a frozen one, the start stops without a word.
            EXPECT_EQ(project.messages, c.saysNothingArmed ? std::vector<std::string>{"Record_ErrorNothingArmedBody"}
                                                           : std::vector<std::string>{});
            EXPECT_TRUE(FilesInFolder().empty());
        }
        // Armed for this recording only: unarmed again afterwards.
        EXPECT_FALSE(track.IsArmedForArrangement());
        EXPECT_EQ(track.disarms, track.arms);
        project.tracks.clear();
        project.current = nullptr;
        if (fs::exists(project.folder))
            for (const auto& e : fs::directory_iterator(project.folder))
                fs::remove(e.path());
    }
}

// --- Cells of the performance panel -------------------------------------------------------

namespace
{
std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }
} // namespace

TEST_F(Recording, CellRecordsAloneIntoItsOwnTakeWithTheStartAndStopMessages)
{
    bar->SetRecordingSession(session.get());
    FakeRecordingTrack& track = Track();
    project.tracks.clear(); // armed for the panel, not the arrangement
    FakeRecordingSlot slot;
    slot.track = &track;
    ASSERT_TRUE(bar->StartSlotRecording(slot, 0.0, {}, base));
    EXPECT_TRUE(bar->IsRecording());
    EXPECT_TRUE(bar->GetPunchSection().IsLocked());
    EXPECT_EQ(bar->SlotRecordingCount(), 1);
    EXPECT_EQ(slot.clipName, "Vox");
    ASSERT_NE(slot.recordingSound, nullptr);
    EXPECT_EQ(static_cast<CPCMSound*>(slot.recordingSound)->GetTrackID(), static_cast<int>(track.engine->GetTrackID()));
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 1);
    EXPECT_FALSE(bar->StartSlotRecording(slot, 0.0, {}, base)) << "the cell records already";
    EXPECT_EQ(bar->SlotRecordingCount(), 1);

    Feed(0, 4410);
    bar->DrainEngineEvents();
    EXPECT_EQ(transportProject.Count(MN_START_PP_RECORDING), 1);
    CAudioAtom* recorded = slot.recordingSound;
    ASSERT_TRUE(bar->StopSlotRecording(slot));
    bar->DrainEngineEvents();
    EXPECT_EQ(transportProject.Count(MN_STOP_PP_RECORDING), 1);
    EXPECT_EQ(transportProject.Count(MN_STOP_RECORDING), 0);
    EXPECT_FALSE(bar->IsRecording());
    EXPECT_FALSE(bar->GetPunchSection().IsLocked());
    EXPECT_EQ(mixer->Recording(), 0) << "the last cell ends the engine's recording";
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 0);
    EXPECT_EQ(slot.kept, recorded);
    EXPECT_NEAR(slot.keptLength, 100.0, 0.5);
    ASSERT_EQ(project.recorded.size(), 1u);
    EXPECT_EQ(FileName(project.recorded[0]).rfind("01 Vox [", 0), 0u) << project.recorded[0];
    ExpectRamp(project.recorded[0], 0, 4410);
    EXPECT_FALSE(bar->StopSlotRecording(slot)) << "nothing records";
    EXPECT_TRUE(track.takes.empty()) << "the cell's take is not the track's";
}

TEST_F(Recording, CellsRecordAlongsideTheArrangementAndEndWithIt)
{
    bar->SetRecordingSession(session.get());
    FakeRecordingTrack& arranged = Track();
    FakeRecordingTrack& first = Track();
    FakeRecordingTrack& second = Track();
    project.tracks = {&arranged};
    second.name = "Pad";
    ASSERT_TRUE(Start());
    Feed(0, 4410);
    FakeRecordingSlot cellA, cellB;
    cellA.track = &first;
    cellB.track = &second;
    ASSERT_TRUE(bar->StartSlotRecording(cellA, 100.0, {}, base));
    ASSERT_TRUE(bar->StartSlotRecording(cellB, 100.0, {}, base));
    EXPECT_EQ(bar->SlotRecordingCount(), 2);
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 3);
    Feed(4410, 4410);
    ASSERT_TRUE(bar->StopSlotRecording(cellA));
    EXPECT_TRUE(bar->IsRecording());
    EXPECT_NE(mixer->Recording(), 0) << "the arrangement and the other cell record on";
    Feed(8820, 4410);
    ASSERT_TRUE(bar->EndRecordingIfActive(0));
    EXPECT_FALSE(bar->IsRecording());
    EXPECT_EQ(bar->SlotRecordingCount(), 0);
    EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), 0);
    bar->DrainEngineEvents();
    EXPECT_EQ(transportProject.Count(MN_START_PP_RECORDING), 0) << "not the first recording";
    EXPECT_EQ(transportProject.Count(MN_STOP_PP_RECORDING), 0) << "the arrangement's end tells";

    ASSERT_EQ(arranged.takes.size(), 1u);
    ASSERT_NE(cellA.kept, nullptr);
    ASSERT_NE(cellB.kept, nullptr) << "a cell still recording is finished with the arrangement";
    ASSERT_EQ(project.recorded.size(), 3u);
    for (const std::string& path : project.recorded)
    {
        const std::string name = FileName(path);
        if (name.rfind("01 Vox", 0) == 0)
            ExpectRamp(path, 0, 13230);
        else if (name.rfind("02 Vox", 0) == 0)
            ExpectRamp(path, 4410, 4410);
        else
        {
            EXPECT_EQ(name.rfind("03 Pad", 0), 0u) << name;
            ExpectRamp(path, 4410, 8820);
        }
    }
}

TEST_F(Recording, RefusedCellStartsLeaveNothingBehindAndOthersRecording)
{
    bar->SetRecordingSession(session.get());
    struct Case
    {
        const char* name;
        bool withArrangement;
        bool unarmed;
        bool noTrack;
        std::string folder; // empty: the fixture's
        int fileType;
        const char* message; // null: none
    };
    const std::string notAFolder = folder.string() + "/plain-file";
    std::ofstream(notAFolder) << "x";
    const Case cases[] = {
        {"unarmed track", false, true, false, "", kRecordWav, nullptr},
        {"no track", false, false, true, "", kRecordWav, nullptr},
        {"no folder", false, false, false, "-", kRecordWav, "RecFolderMissing_Body"},
        {"folder is a file", true, false, false, notAFolder + "/takes/", kRecordWav, "RecFolderMissing_Body"},
        {"unknown file type", false, false, false, "", 3, "Err_RecordFileProblem"},
        {"unarmed beside the arrangement", true, true, false, "", kRecordWav, nullptr},
    };
    const std::string takes = project.folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        project.folder = takes;
        project.messages.clear();
        project.recorded.clear();
        tracks.clear();
        project.tracks.clear();
        FakeRecordingTrack* arranged = nullptr;
        if (c.withArrangement)
        {
            arranged = &Track();
            ASSERT_TRUE(Start());
            Feed(0, 882);
        }
        tracks.push_back(std::make_unique<FakeRecordingTrack>());
        FakeRecordingTrack& cellTrack = *tracks.back();
        mixer->AddTrack();
        const int number = mixer->GetNumberOfTracks() - 1;
        if (!c.unarmed)
            ASSERT_TRUE(mixer->ArmTrack(number, 0, 2));
        cellTrack.engine = mixer->GetTrack(number);
        FakeRecordingSlot slot;
        slot.track = c.noTrack ? nullptr : &cellTrack;
        if (!c.folder.empty())
            project.folder = c.folder == "-" ? "" : c.folder;
        RecordingPreferences prefs;
        prefs.recordingFileType = c.fileType;
        const int freeze = transportProject.undo.GetUndoSetFreezeCount();

        EXPECT_FALSE(bar->StartSlotRecording(slot, 0.0, prefs, base));
        EXPECT_EQ(slot.recordingSound, nullptr);
        EXPECT_EQ(bar->SlotRecordingCount(), 0);
        EXPECT_EQ(transportProject.undo.GetUndoSetFreezeCount(), freeze);
        if (c.message)
        {
            ASSERT_FALSE(project.messages.empty());
            EXPECT_EQ(project.messages.back(), c.message);
        }
        else
            EXPECT_TRUE(project.messages.empty());
        EXPECT_EQ(bar->IsRecording(), c.withArrangement);
        EXPECT_EQ(mixer->Recording() != 0, c.withArrangement);
        project.folder = takes;
        if (arranged)
        {
            Feed(882, 882);
            ASSERT_TRUE(bar->EndRecordingIfActive(0));
            ASSERT_EQ(project.recorded.size(), 1u);
            ExpectRamp(project.recorded[0], 0, 1764);
            fs::remove(project.recorded[0]);
        }
        EXPECT_TRUE(FilesInFolder().empty());
        cellTrack.engine = nullptr;
    }
    project.tracks.clear();
}

TEST_F(Recording, CellEndsKeepOnlyWhatIsLongEnoughOrHoldsNotes)
{
    bar->SetRecordingSession(session.get());
    // Audio: 15 ms goes with its file, 20 ms stays.
    for (const int frames : {661, 882})
    {
        SCOPED_TRACE(frames);
        FakeRecordingTrack& track = Track();
        project.tracks.clear();
        FakeRecordingSlot slot;
        slot.track = &track;
        ASSERT_TRUE(bar->StartSlotRecording(slot, 0.0, {}, base));
        Feed(0, frames);
        EXPECT_EQ(bar->StopSlotRecording(slot), frames == 882);
        EXPECT_EQ(slot.removed, frames == 882 ? 0 : 1);
        EXPECT_EQ(slot.kept != nullptr, frames == 882);
        EXPECT_EQ(FilesInFolder().size(), frames == 882 ? 1u : 0u);
        for (const auto& f : FilesInFolder())
            fs::remove(fs::path(project.folder) / f);
        track.engine = nullptr;
    }
    // MIDI: the notes played become the cell's clip; without notes it gets none.
    for (const bool notes : {true, false})
    {
        SCOPED_TRACE(notes);
        FakeMidiTrack keys;
        ArmMidi(keys);
        project.midiTracks.clear();
        FakeRecordingSlot slot;
        slot.track = &keys;
        ASSERT_TRUE(bar->StartSlotRecording(slot, 0.0, {}, base));
        EXPECT_EQ(slot.clipName, "01 Keys");
        mixer->StartSynchronizedRecording();
        CMyList* list = mixer->GetBufferMidiEvents();
        list->RemoveAll();
        if (notes)
        {
            list->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x00643C90)), 0);
            list->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x00003C80)), 2205);
        }
        mixer->Lock();
        mixer->WriteIncomingMidi(4410);
        mixer->Unlock();
        list->RemoveAll();
        EXPECT_EQ(bar->StopSlotRecording(slot), notes);
        EXPECT_FALSE(bar->IsRecording());
        if (!notes)
        {
            EXPECT_EQ(slot.kept, nullptr);
            EXPECT_EQ(slot.removed, 1);
            continue;
        }
        auto* sound = static_cast<CMidiSound*>(slot.kept);
        ASSERT_NE(sound, nullptr);
        std::vector<int> notesOn;
        for (int i = 0; i < sound->GetMidiEventList()->NumNodes(); ++i)
            if (_tMIDIEvent* e = sound->GetMidiEventByIndex(i);
                e && (e->message & 0xF0) == 0x90 && ((e->message >> 16) & 0x7F) > 0)
                notesOn.push_back(static_cast<int>((e->message >> 8) & 0x7F));
        EXPECT_EQ(notesOn, std::vector<int>{60});
        EXPECT_NEAR(slot.keptLength, 100.0, 1.0);
    }
}
