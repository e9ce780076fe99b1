// A clip whose file is gone when the project loads stays in the project as a
// placeholder: reported once, written back byte for byte, moved and deleted
// with undo like any clip, and a real clip again once its file is found.
#include "ProgramModelTestSupport.h"

#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "CAudioTrack.h"

#include "tonehub/sounds/CPCMSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Every 'ClpA' chunk of a project file (its size field and bytes), in file order.
std::vector<std::string> ClipRecords(const std::string& path)
{
    const std::vector<char> bytes = modeltest::Bytes(path);
    const std::string all(bytes.begin(), bytes.end());
    std::vector<std::string> records;
    for (std::size_t at = all.find("ClpA"); at != std::string::npos && at + 8 <= all.size();
         at = all.find("ClpA", at + 4))
    {
        std::uint32_t size = 0;
        std::memcpy(&size, all.data() + at + 4, 4);
        if (size < 8 || at + 8 + size > all.size())
            continue;
        records.push_back(all.substr(at + 4, 4 + size));
    }
    return records;
}

double StoredPosition(const std::string& record)
{
    double position = 0.0;
    std::memcpy(&position, record.data() + 4 + 536, sizeof position);
    return position;
}

class ProgramMissingMedia : public modeltest::ModelFixture
{
protected:
    // The test project saved with every file, then loaded with the first take gone.
    void LoadWithFirstTakeGone()
    {
        MakeProject();
        saved = Save("Complete.plv10");
        original = ClipRecords(saved);
        ASSERT_EQ(3u, original.size());
        model->NewProject();
        fs::rename(waves[0], dir / "moved.wav");
        Load(saved);
    }

    std::string saved;
    std::vector<std::string> original;
};
} // namespace

TEST_F(ProgramMissingMedia, TheClipStaysReportedOnceAndItsRecordIsWrittenBackUnchanged)
{
    LoadWithFirstTakeGone();
    const std::vector<std::string>& errors = model->ClipLoadErrors();
    EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(),
                               [&](const std::string& e) { return e.find(waves[0]) != std::string::npos; }));

    CAudioClip* placeholder = FirstClipOf(0);
    ASSERT_NE(nullptr, placeholder) << "the clip whose file is gone stays on its track";
    EXPECT_TRUE(placeholder->IsMediaMissing());
    EXPECT_NEAR(1000.0, placeholder->GetAbsoluteOffset(false), 0.5);
    EXPECT_NEAR(2000.0, placeholder->GetLength(), 1.0) << "the stored length, not the stand-in's";
    EXPECT_EQ(nullptr, placeholder->GetFilePath()) << "nothing opens the stand-in as a file";
    char tip[1024] = {};
    ASSERT_TRUE(placeholder->GetTooltipText({0, 30}, tip));
    EXPECT_NE(std::string::npos, std::string(tip).find(waves[0]));

    // The other clips load their files and play them.
    for (int track : {1, 2})
    {
        CAudioClip* clip = FirstClipOf(track);
        ASSERT_NE(nullptr, clip);
        EXPECT_FALSE(clip->IsMediaMissing());
        ASSERT_NE(nullptr, clip->GetFilePath());
        EXPECT_EQ(waves[static_cast<std::size_t>(track)], clip->GetFilePath());
        EXPECT_TRUE(clip->IsValid());
        EXPECT_NEAR(2000.0, clip->GetSound()->DataLength(), 1.0);
    }

    const std::vector<std::string> again = ClipRecords(Save("Again.plv10"));
    ASSERT_EQ(original.size(), again.size()) << "no clip is lost on save";
    EXPECT_EQ(original[0], again[0]) << "the placeholder's record keeps its bytes";

    // Saved and loaded once more, still missing: still the same bytes.
    model->NewProject();
    Load((dir / "Again.plv10").string());
    ASSERT_NE(nullptr, FirstClipOf(0));
    EXPECT_TRUE(FirstClipOf(0)->IsMediaMissing());
    EXPECT_EQ(original[0], ClipRecords(Save("Third.plv10"))[0]);
}

TEST_F(ProgramMissingMedia, MovingAndDeletingThePlaceholderAreUndoneLikeAnyClip)
{
    LoadWithFirstTakeGone();
    CAudioClip* placeholder = FirstClipOf(0);
    ASSERT_NE(nullptr, placeholder);
    CTrack* track = model->AllTracks().GetTrackAtIndex(0);

    placeholder->SetAbsoluteOffset(3500.0, true);
    std::vector<std::string> moved = ClipRecords(Save("Moved.plv10"));
    ASSERT_EQ(3u, moved.size());
    EXPECT_DOUBLE_EQ(3500.0, StoredPosition(moved[0])) << "the move is written into the kept record";
    std::string expected = original[0];
    const double position = 3500.0;
    std::memcpy(expected.data() + 4 + 536, &position, sizeof position);
    EXPECT_EQ(expected, moved[0]) << "and nothing else changes";

    undo.Undo();
    EXPECT_NEAR(1000.0, FirstClipOf(0)->GetAbsoluteOffset(false), 0.5);
    EXPECT_EQ(original[0], ClipRecords(Save("Back.plv10"))[0]);

    model->Editor().RemoveClip(FirstClipOf(0), true);
    EXPECT_EQ(0, track->GetClipCount());
    EXPECT_EQ(2u, ClipRecords(Save("Deleted.plv10")).size());
    undo.Undo();
    ASSERT_EQ(1, track->GetClipCount());
    EXPECT_TRUE(FirstClipOf(0)->IsMediaMissing());
    EXPECT_EQ(original[0], ClipRecords(Save("Restored.plv10"))[0]);
}

TEST_F(ProgramMissingMedia, APlaceholderIsNeverMergedIntoSilence)
{
    LoadWithFirstTakeGone();
    auto* track = dynamic_cast<CAudioTrack*>(model->AllTracks().GetTrackAtIndex(0));
    ASSERT_NE(nullptr, track);
    ASSERT_NE(nullptr, FirstClipOf(0));
    EXPECT_EQ(nullptr, track->MergeClips({FirstClipOf(0)}, nullptr, true, true));
    ASSERT_EQ(1, track->GetClipCount());
    EXPECT_TRUE(FirstClipOf(0)->IsMediaMissing());
    EXPECT_EQ(original[0], ClipRecords(Save("Unmerged.plv10"))[0]);
}

TEST_F(ProgramMissingMedia, AFoundFileTurnsThePlaceholderIntoARealClip)
{
    LoadWithFirstTakeGone();
    CAudioClip* placeholder = FirstClipOf(0);
    ASSERT_NE(nullptr, placeholder);
    placeholder->SetMuted(true, true);
    CTrack* track = model->AllTracks().GetTrackAtIndex(0);

    EXPECT_FALSE(placeholder->RelocateMissingMedia((dir / "nowhere.wav").c_str())) << "a file that is not there";
    EXPECT_EQ(placeholder, FirstClipOf(0));

    const std::string found = (dir / "moved.wav").string();
    ASSERT_TRUE(placeholder->RelocateMissingMedia(found.c_str()));
    ASSERT_EQ(1, track->GetClipCount());
    CAudioClip* real = FirstClipOf(0);
    ASSERT_NE(nullptr, real);
    EXPECT_FALSE(real->IsMediaMissing());
    ASSERT_NE(nullptr, real->GetFilePath());
    EXPECT_EQ(found, real->GetFilePath());
    EXPECT_NEAR(1000.0, real->GetAbsoluteOffset(false), 0.5);
    EXPECT_NEAR(2000.0, real->GetLength(), 1.0);
    EXPECT_TRUE(real->IsMuted()) << "what the user set on the placeholder carries over";
    const std::vector<std::string> records = ClipRecords(Save("Found.plv10"));
    ASSERT_EQ(3u, records.size());
    EXPECT_NE(std::string::npos, records[0].find(found));

    undo.Undo();
    ASSERT_EQ(1, track->GetClipCount());
    EXPECT_TRUE(FirstClipOf(0)->IsMediaMissing()) << "undo brings the placeholder back";
}
