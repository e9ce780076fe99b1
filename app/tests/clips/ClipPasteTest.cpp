// Pasting the clipboard at the caret: offsets, per-kind anchors, new tracks,
// fresh groups, the selection and the caret afterwards.
#include "CClipboard.h"
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include <gtest/gtest.h>

using namespace clipstest;

namespace
{
struct KindClip : PlainClip
{
    KindClip(int clipKind, double s, double l)
    {
        kind = clipKind;
        start = s;
        length = l;
    }
    KindClip(const KindClip& source) : PlainClip(source) {}
    CClip* Copy(double, double) override { return new KindClip(*this); }
    double GetTempoAdjustedEnd() const override { return start + length; }
    void SetAbsoluteOffset(double s, bool) override { start = s; }
    void SetTempoAdjustedStart(double s, bool) override { start = s; }
};

class ClipPasteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        views.project.makeTrack = [this](int) {
            owned.push_back(std::make_unique<PlainTrack>());
            return owned.back().get();
        };
    }
    KindClip* Source(int kind, double start, double length, std::uint64_t group = 0)
    {
        auto* clip = new KindClip(kind, start, length);
        EXPECT_TRUE(source.AddClip(clip, start, false, 0));
        if (group != 0)
            clip->SetGroup(group);
        selected.push_back({clip, source.GetTrackID()});
        return clip;
    }
    std::vector<double> Starts() const
    {
        std::vector<double> out;
        for (const auto& a : views.project.added)
            out.push_back(a.start);
        return out;
    }

    ScopedClipEnvironment clips;
    ScopedViewEnvironment views;
    PlainTrack source;
    std::vector<std::unique_ptr<PlainTrack>> owned;
    std::vector<TSelectedClip> selected;
};
}

TEST_F(ClipPasteTest, EarliestClipLandsOnTheCaretAndTheCaretMovesToTheEnd)
{
    Source(kClipAudio, 1000.0, 500.0);
    Source(kClipAudio, 3000.0, 800.0);
    CClipboard board;
    ASSERT_TRUE(board.Copy(selected, nullptr, nullptr));
    ASSERT_TRUE(board.Paste(10000.0, 10000.0, 0));
    EXPECT_EQ(Starts(), (std::vector<double>{10000.0, 12000.0}));
    EXPECT_EQ(views.project.pastedSelection.size(), 2u);
    EXPECT_DOUBLE_EQ(views.project.caret, 12800.0);
    EXPECT_TRUE(views.project.Called("AddTrackOfKind(0)"));  // no audio track under the caret: one is added
    EXPECT_TRUE(views.project.Called("RecordSelectionUndo(1)"));
    EXPECT_TRUE(views.project.Called("RecordSelectionUndo(2)"));
    EXPECT_NE(board.GetEntry(0).targetTrack, 0u);
    // The clipboard keeps its content: a second paste gives a second set of copies.
    ASSERT_TRUE(board.Paste(20000.0, 20000.0, 0));
    EXPECT_EQ(views.project.added.size(), 4u);
    EXPECT_NE(views.project.added[0].clip, views.project.added[2].clip);
    EXPECT_EQ(board.GetCount(), 2);
}

TEST_F(ClipPasteTest, GroupedClipsGetANewGroupEachPaste)
{
    Source(kClipAudio, 0.0, 500.0, 3);
    Source(kClipAudio, 600.0, 500.0, 3);
    CClipboard board;
    ASSERT_TRUE(board.Copy(selected, nullptr, nullptr));
    board.Paste(5000.0, 5000.0, 0);
    board.Paste(9000.0, 9000.0, 0);
    const auto& added = views.project.added;
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0].clip->GetGroup(), added[1].clip->GetGroup());
    EXPECT_EQ(added[2].clip->GetGroup(), added[3].clip->GetGroup());
    EXPECT_NE(added[0].clip->GetGroup(), 3u);
    EXPECT_NE(added[0].clip->GetGroup(), added[2].clip->GetGroup());
}

TEST_F(ClipPasteTest, AudioAndMidiAreAnchoredOnTracksOfTheirKind)
{
    PlainTrack audioTrack;
    PlainTrack midiTrack;
    views.project.tracksByKind = {{0, &audioTrack}, {1, &midiTrack}};
    Source(kClipAudio, 0.0, 500.0);
    Source(kClipMIDI, 200.0, 500.0);
    CClipboard board;
    ASSERT_TRUE(board.Copy(selected, nullptr, nullptr));
    ASSERT_TRUE(board.Paste(4000.0, 4000.0, 0));
    EXPECT_EQ(audioTrack.GetClipCount(), 1);
    EXPECT_EQ(midiTrack.GetClipCount(), 1);
    EXPECT_FALSE(views.project.Called("AddTrackOfKind"));
    EXPECT_EQ(Starts(), (std::vector<double>{4000.0, 4200.0}));
}

TEST_F(ClipPasteTest, EmptyClipboardPastesNothingButSucceeds)
{
    CClipboard board;
    EXPECT_TRUE(board.Paste(4000.0, 4000.0, 0));
    EXPECT_TRUE(views.project.added.empty());
    EXPECT_DOUBLE_EQ(views.project.caret, -1.0);
}
