// A program model over a real project on the null device, and a project made
// in the test: three audio tracks with one clip each of a sox-made file, a MIDI
// track, two named markers and a loop.
#pragma once

#include "ProgramModel.h"

#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CProject.h"
#include "CTrack.h"
#include "ProjectEditor.h"
#include "ProjectFile.h"
#include "RulerMarkers.h"
#include "AudioTrackServices.h"
#include "TransportServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace modeltest
{
// What a shell command prints.
inline std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("pv-model-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "home");
        setenv("PALAVEEN_HOME", (dir / "home").c_str(), 1);
        setenv("PALAVEEN_AUDIO", "null", 1);
        for (int i = 0; i < 3; ++i)
        {
            const std::string wav = (dir / ("Take " + std::to_string(i + 1) + ".wav")).string();
            const std::string tone = std::to_string(220 * (i + 1));
            ASSERT_EQ(0, std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 2 sine " + tone).c_str()));
            waves.push_back(wav);
        }

        _tInitMixer setup{};
        setup.bufferCount = 2;
        setup.format.wFormatTag = WAVE_FORMAT_PCM;
        setup.format.nChannels = 2;
        setup.format.nSamplesPerSec = 44100;
        setup.format.wBitsPerSample = 16;
        setup.format.nBlockAlign = 4;
        setup.format.nAvgBytesPerSec = 44100 * 4;
        setup.bufferSize = 4410;
        mixer = std::make_unique<CPCMMixer>(&setup);
        project = std::make_unique<CProject>();
        project->FilePreferences().bSaveProjectBackup = false;
        project->FilePreferences().defaultProjectFolder = dir.string();
        model = std::make_unique<CProgramModel>(*project, mixer.get(), undo);
    }

    void TearDown() override
    {
        model.reset();
        project.reset();
        mixer.reset();
        std::filesystem::remove_all(dir);
    }

    // Three audio tracks with one clip each, a MIDI track, two named markers and a loop.
    void MakeProject()
    {
        CProjectEditor& editor = model->Editor();
        for (int i = 0; i < 3; ++i)
        {
            CTrack* track = editor.AddAudioTrack(i, false);
            ASSERT_NE(nullptr, track);
            ITrackClip* clip = AudioTracks().project->AddClipFromFile(track, waves[static_cast<std::size_t>(i)],
                                                                      1000.0 * (i + 1), "Take", false);
            ASSERT_NE(nullptr, clip) << waves[static_cast<std::size_t>(i)];
            EXPECT_NEAR(1000.0 * (i + 1), clip->GetStartTime(false), 0.5);
        }
        ASSERT_NE(nullptr, editor.AddMIDITrack(3, false));
        CRulerMarkers* markers = model->RulerMarkers();
        ASSERT_NE(nullptr, markers);
        for (const auto& [time, name] : {std::pair<double, const char*>{4000.0, "Verse"}, {8000.0, "Chorus"}})
        {
            TRulerMarkerRecord record;
            ASSERT_TRUE(markers->GetMarkerAtIndex(0, record));
            record.event.ID = 0;
            record.event.Time = time;
            record.event.IsTempoChange = record.event.IsKeyChange = record.event.IsTimeSigChange = false;
            std::snprintf(record.data.name, sizeof record.data.name, "%s", name);
            record.data.time = time;
            ASSERT_GE(markers->AddTempoMarker(record, false, false, false, true, false), 0) << name;
        }
        model->LoopRange().SetRange(2000.0, 6000.0);
        model->LoopRange().Show(true);
        // A recording folder that exists stays as it is when the file loads.
        project->Document().settings.recordingFolder = dir.string() + "/";
    }

    std::string Save(const std::string& name)
    {
        const std::string path = (dir / name).string();
        std::string error;
        EXPECT_TRUE(model->SaveProject(path, error)) << error;
        return path;
    }

    void Load(const std::string& path)
    {
        std::string error;
        ASSERT_TRUE(model->LoadProject(path, error)) << error;
    }

    CAudioClip* FirstClipOf(int trackIndex)
    {
        CTrack* track = model->AllTracks().GetTrackAtIndex(trackIndex);
        return track != nullptr && track->GetClipCount() > 0 ? dynamic_cast<CAudioClip*>(track->GetClip(0)) : nullptr;
    }

    std::filesystem::path dir;
    std::vector<std::string> waves;
    std::unique_ptr<CPCMMixer> mixer;
    CUndoMgr undo{1000};
    std::unique_ptr<CProject> project;
    std::unique_ptr<CProgramModel> model;
};
} // namespace modeltest
