// Recording through the arrangement window's transport bar over the program's
// model on the null device: the record button records the armed audio track
// into a WAV file (checked with soxi), the track gets a clip of it, undo takes
// the whole recording away and redo brings it back; with nothing armed the
// current track is armed for the recording and disarmed after it; a MIDI
// track armed on a port of the test's own records the notes sent to it.
#include "../../transport/gui/TransportGuiSupport.h"
#include "../../../../tonehub/tests/support/EngineTestSupport.h"

#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CAudioTrack.h"
#include "CMIDIClip.h"
#include "CMIDITrack.h"
#include "CProject.h"
#include "ProgramModel.h"
#include "ProgramRecording.h"
#include "ProjectEditor.h"
#include "ProjectFile.h"
#include "ProjectWindowInstall.h"
#include "ProjectWindowTransport.h"
#include "TrackViews.h"
#include "TestEnv.h"

#include "platform/audio/pcm.h"
#include "platform/midiin.h"
#include "text/GuiUtilities.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

std::string Soxi(const std::string& option, const std::string& path)
{
    std::string out = pvtest::capture("soxi " + option + " '" + path + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Message boxes answered at once, kept by their text.
class Boxes : public GuiMessageBoxRunner
{
public:
    Boxes() { SetGuiMessageBoxRunner(this); }
    ~Boxes() override { SetGuiMessageBoxRunner(nullptr); }
    int ShowModal(HINSTANCE, HWND, const char*, const char* text, UINT, bool&) override
    {
        texts.push_back(text != nullptr ? text : "");
        return 1;
    }
    std::vector<std::string> texts;
};

bool EngineStarted()
{
    static const bool started = SoundEngineStartup(nullptr, false, nullptr, nullptr) == 1;
    return started;
}

// The program's pieces in the order the start-up makes them, with an audio
// track and a MIDI track and the recording folder in the test's folder.
struct RecordingWorld
{
    RecordingWorld()
    {
        setenv("PALAVEEN_AUDIO", "null", 1);
        savedMode = pv::audio::GetNullDeviceMode();
        pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Always);
        toolkitReady = transportgui::PrepareToolkit();
        engineReady = EngineStarted();
        dir = fs::temp_directory_path() / ("pv-program-recording-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "takes");

        _tInitMixer setup = enginetest::mixerSetup16(44100, 1024);
        mixer = std::make_unique<CPCMMixer>(&setup);
        mixer->InitRecording(&setup);
        project = std::make_unique<CProject>();
        project->FilePreferences().bSaveProjectBackup = false;
        project->FilePreferences().defaultProjectFolder = dir.string();
        InstallTrackViews();
        model = std::make_unique<CProgramModel>(*project, mixer.get(), undo);
        audio = dynamic_cast<CAudioTrack*>(model->Editor().AddAudioTrack(0, false));
        midi = dynamic_cast<CMIDITrack*>(model->Editor().AddMIDITrack(1, false));
        if (audio != nullptr)
            audio->SetName("Lead: Vox", false);
        project->Document().settings.recordingFolder = (dir / "takes").string() + "/";

        ProjectWindowServices services;
        services.mixer = mixer.get();
        services.editor = &model->Editor();
        services.markers = model->RulerMarkers();
        services.undo = &undo;
        services.loopRange = &model->LoopRange();
        services.punchRange = &model->PunchRange();
        services.handleCommand = [](int) { return true; };
        panes = &InstallProjectWindowPanes(*project, model->AllTracks(), services);
        initialized = project->Initialize(1280, 700);
        window.setSize(1280, 700);
        window.addAndMakeVisible(*project);
        deviceOpen = mixer->SetMixerDriverType(kMixerDriverMME, 0, 40.0, false, 0, true) && mixer->IsOpen() != 0;
        undo.NextUndoSet();
    }

    ~RecordingWorld()
    {
        mixer->Stop(0);
        window.removeChildComponent(project.get());
        model->AllTracks().SetContainers(nullptr, nullptr);
        project->SetWindowPanes(nullptr);
        model.reset();
        project.reset();
        mixer->Close();
        mixer.reset();
        pv::audio::SetNullDeviceMode(savedMode);
        fs::remove_all(dir);
    }

    ProjectWindowTransport& Transport() { return *GetProjectWindowTransport(*panes); }
    void ClickRecord()
    {
        Transport().GetBar()->Notify(transport::TransportBar::kButtonClicked,
                                     reinterpret_cast<void*>(static_cast<std::intptr_t>(transport::TransportBar::kRecordId)),
                                     nullptr);
    }
    // Records until the audio track's recording holds at least this much.
    ::testing::AssertionResult RecordFor(double ms)
    {
        ClickRecord();
        // The engine starts recording with its next mix pass.
        if (!WaitFor([&] { return mixer->Recording() != 0; }, 2000))
            return ::testing::AssertionFailure() << "the engine does not record";
        if (!WaitFor([&] { return audio->recordingSound != nullptr && audio->recordingSound->DataLength() >= ms; },
                     5000))
            return ::testing::AssertionFailure()
                   << "recorded " << (audio->recordingSound != nullptr ? audio->recordingSound->DataLength() : -1.0)
                   << " ms, playing " << mixer->Playing();
        return ::testing::AssertionSuccess();
    }
    std::vector<CAudioClip*> AudioClips() const
    {
        std::vector<CAudioClip*> out;
        for (int i = 0; i < audio->GetClipCount(); ++i)
            if (auto* c = dynamic_cast<CAudioClip*>(audio->GetClip(i)))
                out.push_back(c);
        return out;
    }

    pv::audio::NullDeviceMode savedMode{};
    bool toolkitReady = false;
    bool engineReady = false;
    fs::path dir;
    std::unique_ptr<CPCMMixer> mixer;
    CUndoMgr undo{1000};
    std::unique_ptr<CProject> project;
    std::unique_ptr<CProgramModel> model;
    CAudioTrack* audio = nullptr;
    CMIDITrack* midi = nullptr;
    IProjectWindowPanes* panes = nullptr;
    bool initialized = false;
    bool deviceOpen = false;
    juce::Component window;
};
} // namespace

TEST(ProgramRecordingGui, TheRecordButtonRecordsTheArmedAudioTrackIntoAClipUndoneInOneStep)
{
    Boxes boxes;
    RecordingWorld w;
    ASSERT_TRUE(w.engineReady);
    ASSERT_TRUE(w.initialized);
    ASSERT_TRUE(w.deviceOpen) << "the null device opens";
    ASSERT_NE(w.audio, nullptr);
    ASSERT_TRUE(w.audio->ArmTrack(0, 2)) << "the null device has an input";
    ASSERT_TRUE(w.audio->IsArmed());
    w.undo.NextUndoSet();
    const int undoableBefore = w.undo.CanUndo();

    ASSERT_TRUE(w.RecordFor(500.0));
    EXPECT_TRUE(w.audio->HasRecordingClip());
    ASSERT_EQ(w.AudioClips().size(), 1u);
    EXPECT_TRUE(w.AudioClips()[0]->IsRecording());
    w.ClickRecord();
    EXPECT_EQ(w.mixer->Recording(), 0);
    EXPECT_FALSE(w.audio->HasRecordingClip());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

    // The file: a 16-bit stereo WAV named after the track's place and name.
    const std::vector<std::string>& files = w.project->GetNewRecordingFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string path = files[0];
    EXPECT_EQ(fs::path(path).parent_path(), w.dir / "takes");
    EXPECT_EQ(fs::path(path).filename().string().rfind("01 Lead  Vox [", 0), 0u) << path;
    EXPECT_EQ(Soxi("-t", path), "wav");
    EXPECT_EQ(Soxi("-r", path), "44100");
    EXPECT_EQ(Soxi("-c", path), "2");
    EXPECT_EQ(Soxi("-b", path), "16");
    const double fileMs = std::atof(Soxi("-D", path).c_str()) * 1000.0;
    EXPECT_GE(fileMs, 500.0);

    // The track's clip plays that file, no longer recording, over its length.
    ASSERT_EQ(w.AudioClips().size(), 1u);
    CAudioClip* clip = w.AudioClips()[0];
    EXPECT_FALSE(clip->IsRecording());
    ASSERT_NE(clip->GetFilePath(), nullptr);
    EXPECT_EQ(fs::path(clip->GetFilePath()), fs::path(path));
    EXPECT_NEAR(clip->GetLength(), fileMs, 25.0);
    EXPECT_STREQ(clip->GetClipName(), "Lead: Vox");
    EXPECT_TRUE(w.audio->IsArmed()) << "a track the user armed stays armed";

    // The whole recording is one undo step.
    ASSERT_EQ(w.undo.CanUndo(), undoableBefore + 1);
    w.undo.Undo();
    EXPECT_TRUE(w.AudioClips().empty());
    w.undo.Redo();
    ASSERT_EQ(w.AudioClips().size(), 1u);
    EXPECT_EQ(fs::path(w.AudioClips()[0]->GetFilePath()), fs::path(path));
}

TEST(ProgramRecordingGui, WithNothingArmedTheCurrentTrackIsArmedForTheRecordingOnly)
{
    Boxes boxes;
    RecordingWorld w;
    ASSERT_TRUE(w.initialized);
    ASSERT_TRUE(w.deviceOpen);
    ASSERT_NE(w.audio, nullptr);
    ASSERT_FALSE(w.audio->IsArmed());
    w.model->Editor().SelectTrackByID(w.audio->GetTrackID(), false, true);
    ASSERT_EQ(w.model->Editor().GetCurrentTrack(), w.audio);

    ASSERT_TRUE(w.RecordFor(100.0));
    EXPECT_TRUE(w.audio->IsArmed()) << "armed for the recording";
    w.ClickRecord();
    EXPECT_EQ(w.mixer->Recording(), 0);
    EXPECT_FALSE(w.audio->IsArmed()) << "disarmed when it ended";
    EXPECT_EQ(w.AudioClips().size(), 1u);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

    // Arming, the clip and disarming go back together.
    w.undo.Undo();
    EXPECT_TRUE(w.AudioClips().empty());
    EXPECT_FALSE(w.audio->IsArmed());
}

TEST(ProgramRecordingGui, NothingToRecordChangesNothingAndIsSaidOnlyWhenAFolderIsMissing)
{
    struct Case
    {
        const char* name;
        bool withFolder;
        bool frozenAudio;
        bool frozenMidi;
        bool midiCurrent;
        const char* message; // null: no message box
    };
    const Case cases[] = {
        {"the current audio track is frozen", true, true, false, false, nullptr},
        {"the current MIDI track is frozen", true, false, true, true, nullptr},
        {"no recording folder", false, false, false, false, "The recording folder of this project is missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        RecordingWorld w;
        ASSERT_TRUE(w.deviceOpen);
        w.model->Editor().SelectTrackByID(c.midiCurrent ? w.midi->GetTrackID() : w.audio->GetTrackID(), false, true);
        w.audio->frozen = c.frozenAudio;
        w.midi->frozen = c.frozenMidi;
        if (!c.withFolder)
            w.project->Document().settings.recordingFolder.clear();
        const int undoable = w.undo.CanUndo();
        w.ClickRecord();
        EXPECT_EQ(w.mixer->Recording(), 0);
        EXPECT_EQ(w.mixer->Playing(), 0);
        if (c.message == nullptr)
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        else
        {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0].rfind(c.message, 0), 0u) << boxes.texts[0];
        }
        EXPECT_TRUE(w.AudioClips().empty());
        EXPECT_FALSE(w.audio->IsArmed());
        EXPECT_FALSE(w.midi->IsArmed());
        EXPECT_EQ(w.undo.CanUndo(), undoable);
        EXPECT_TRUE(w.project->GetNewRecordingFiles().empty());
        EXPECT_FALSE(w.Transport().GetMixMasterBar().IsRecording());
        w.audio->frozen = false;
        w.midi->frozen = false;
    }
}

// Ending a recording from the project (closing it, quitting) ends it as the
// record button does: the file is kept, the take is a clip, one undo step.
TEST(ProgramRecordingGui, TheProjectEndsARecordingThroughTheSessionKeepingTheTake)
{
    Boxes boxes;
    RecordingWorld w;
    ASSERT_TRUE(w.deviceOpen);
    ASSERT_TRUE(w.audio->ArmTrack(0, 2));
    w.undo.NextUndoSet();
    const int undoable = w.undo.CanUndo();
    ASSERT_TRUE(w.RecordFor(200.0));
    ASSERT_TRUE(w.project->IsRecording());

    w.project->EndRecordingIfActive();
    EXPECT_FALSE(w.project->IsRecording());
    EXPECT_FALSE(w.Transport().GetMixMasterBar().IsRecording());
    EXPECT_FALSE(w.audio->HasRecordingClip());
    ASSERT_EQ(w.AudioClips().size(), 1u);
    EXPECT_FALSE(w.AudioClips()[0]->IsRecording());
    const std::vector<std::string>& files = w.project->GetNewRecordingFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(fs::exists(files[0]));
    EXPECT_EQ(Soxi("-t", files[0]), "wav");
    EXPECT_GE(std::atof(Soxi("-D", files[0]).c_str()), 0.2);
    EXPECT_TRUE(w.audio->IsArmed());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

    // A second call has nothing to end.
    w.project->EndRecordingIfActive();
    EXPECT_EQ(w.AudioClips().size(), 1u);

    ASSERT_EQ(w.undo.CanUndo(), undoable + 1);
    w.undo.Undo();
    EXPECT_TRUE(w.AudioClips().empty());
    w.undo.Redo();
    EXPECT_EQ(w.AudioClips().size(), 1u);
}

TEST(ProgramRecordingGui, AnArmedMidiTrackRecordsTheNotesSentToItsInput)
{
    Boxes boxes;
    RecordingWorld w;
    ASSERT_TRUE(w.deviceOpen);
    ASSERT_NE(w.midi, nullptr);
    w.midi->SetName("Keys", false);
    pv::MidiInSource* keys = pv::AddMidiInSource("PV Recording Keys");
    ASSERT_NE(keys, nullptr);
    const int device = w.mixer->QueryNumMidiInDevices() - 1;
    // The program opens every MIDI input at start-up.
    ASSERT_TRUE(w.mixer->OpenMidiDevice(-1));
    ASSERT_TRUE(w.midi->ArmTrack(device, -1));
    ASSERT_TRUE(w.midi->IsArmed());
    w.undo.NextUndoSet();
    const int undoable = w.undo.CanUndo();

    w.ClickRecord();
    ASSERT_TRUE(WaitFor([&] { return w.mixer->Recording() != 0; }, 2000));
    const auto send = [&](std::initializer_list<unsigned char> bytes) {
        const std::vector<unsigned char> message(bytes);
        keys->Send(message.data(), message.size());
    };
    const juce::uint32 started = juce::Time::getMillisecondCounter();
    const auto until = [&](juce::uint32 ms) {
        WaitFor([&] { return juce::Time::getMillisecondCounter() - started >= ms; }, static_cast<int>(ms) + 500);
    };
    until(100);
    send({0x90, 60, 100});
    until(200);
    send({0x80, 60, 0});
    send({0x90, 64, 90});
    until(300);
    send({0x80, 64, 0});
    until(400);
    w.ClickRecord();
    EXPECT_EQ(w.mixer->Recording(), 0);
    EXPECT_FALSE(w.midi->HasRecordingClip());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

    const auto midiClips = [&] {
        std::vector<CMIDIClip*> out;
        for (int i = 0; i < w.midi->GetClipCount(); ++i)
            if (auto* c = dynamic_cast<CMIDIClip*>(w.midi->GetClip(i)))
                out.push_back(c);
        return out;
    };
    ASSERT_EQ(midiClips().size(), 1u);
    CMIDIClip* clip = midiClips()[0];
    EXPECT_FALSE(clip->IsRecording());
    EXPECT_STREQ(clip->GetClipName(), "01 Keys");
    std::vector<std::pair<int, int>> notesOn; // note, velocity
    CMidiSound* sound = clip->GetSound();
    ASSERT_NE(sound, nullptr);
    for (int i = 0; i < sound->GetMidiEventList()->NumNodes(); ++i)
        if (const _tMIDIEvent* e = sound->GetMidiEventByIndex(i);
            e != nullptr && (e->message & 0xF0u) == 0x90u && ((e->message >> 16) & 0x7Fu) != 0)
            notesOn.emplace_back(static_cast<int>((e->message >> 8) & 0x7F), static_cast<int>((e->message >> 16) & 0x7F));
    EXPECT_EQ(notesOn, (std::vector<std::pair<int, int>>{{60, 100}, {64, 90}}));

    ASSERT_EQ(w.undo.CanUndo(), undoable + 1);
    w.undo.Undo();
    EXPECT_TRUE(midiClips().empty());
    w.undo.Redo();
    EXPECT_EQ(midiClips().size(), 1u);
    w.mixer->CloseMidiDevices();
    pv::RemoveMidiInSource(keys);
}

TEST(ProgramRecordingGui, LoopPassesBecomeTakesOnTheirOwnLanesTheEarlierOnesMuted)
{
    Boxes boxes;
    RecordingWorld w;
    ASSERT_TRUE(w.deviceOpen);
    ASSERT_TRUE(w.audio->ArmTrack(0, 2));
    w.model->LoopRange().SetRange(0.0, 400.0);
    w.model->LoopRange().Show(true);
    w.Transport().PullRanges();
    ASSERT_TRUE(w.Transport().GetMixMasterBar().IsLoopOn());
    ASSERT_EQ(w.audio->GetLaneCount(), 1);

    w.ClickRecord();
    ASSERT_TRUE(WaitFor([&] { return w.mixer->Recording() != 0; }, 2000));
    // Three passes: two finished at the loop's end, the third running.
    ASSERT_TRUE(WaitFor([&] { return w.AudioClips().size() >= 3; }, 5000)) << w.AudioClips().size();
    WaitFor([&] { return w.audio->recordingSound != nullptr && w.audio->recordingSound->DataLength() >= 100.0; },
            2000);
    w.ClickRecord();
    EXPECT_EQ(w.mixer->Recording(), 0);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

    const std::vector<CAudioClip*> clips = w.AudioClips();
    ASSERT_GE(clips.size(), 3u);
    EXPECT_EQ(w.audio->GetLaneCount(), static_cast<int>(clips.size())) << "a lane per pass";
    std::vector<int> lanes;
    int muted = 0;
    for (CAudioClip* clip : clips)
    {
        EXPECT_FALSE(clip->IsRecording());
        lanes.push_back(w.audio->FindLaneIndex(clip->GetLaneID()));
        muted += clip->IsMuted() ? 1 : 0;
        EXPECT_NEAR(clip->GetStartTime(false), 0.0, 1.0) << "each pass starts at the loop start";
    }
    std::sort(lanes.begin(), lanes.end());
    for (size_t i = 0; i < lanes.size(); ++i)
        EXPECT_EQ(lanes[i], static_cast<int>(i));
    EXPECT_EQ(muted, static_cast<int>(clips.size()) - 1) << "takes mode mutes every pass but the last";
    EXPECT_EQ(w.project->GetNewRecordingFiles().size(), clips.size());
    for (const std::string& path : w.project->GetNewRecordingFiles())
        EXPECT_EQ(Soxi("-t", path), "wav") << path;
}
