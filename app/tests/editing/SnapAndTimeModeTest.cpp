// Snap level, time-line mode, the project's time-mode and scale-snap flags,
// and the formatting of project times.
#include "NavigationTestSupport.h"
#include "SnapAndTimeMode.h"

#include "CMIDIClip.h"

#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Views : ISnapViews
{
    bool IsSoundPageFocused() const override { return soundPage; }
    bool IsPianoRollShown() const override { return pianoRoll; }
    bool IsScoreEditorShown() const override { return score; }
    bool IsAudioEditorShown() const override { return audio; }
    CClip* GetSoundPageClip() const override { return clip; }
    bool PianoRollSnapsPerClip() const override { return perClip; }
    void SetPianoRollSnap(int level) override { calls.push_back("roll " + std::to_string(level)); }
    void SetScoreEditorSnap(int level) override { calls.push_back("score " + std::to_string(level)); }
    void SetAudioEditorSnap(int level) override { calls.push_back("audio " + std::to_string(level)); }
    void ToggleSoundPageSnap() override { calls.emplace_back("toggle page"); }
    void SetGridSnapLevel(int level) override { grid = level; }
    void SetSnapButtonCaption(const std::string& text) override { caption = text; }
    void SetGridMode(int mode) override { gridMode = mode; }
    void RefreshToolbar() override { calls.emplace_back("toolbar"); }
    void NotifyTimeLineMode(int mode) override { calls.push_back("1134 " + std::to_string(mode)); }
    void ShowTransportPosition() override { calls.emplace_back("position"); }
    void RefreshDetailsPage(int page, bool forced) override
    {
        calls.push_back("page " + std::to_string(page) + (forced ? " now" : " later"));
    }
    void Invalidate() override {}
    bool PianoRollHasClip() const override { return rollHasClip; }
    void SetPianoRollNoteLength(int setting) override { noteLength = setting; }
    void RefreshPianoRollToolbar() override { calls.emplace_back("roll toolbar"); }
    void RefreshScoreToolbar() override { calls.emplace_back("score toolbar"); }

    bool soundPage = false, pianoRoll = false, score = false, audio = false, perClip = false, rollHasClip = false;
    CClip* clip = nullptr;
    int grid = -1, gridMode = -1, noteLength = -1;
    std::string caption;
    std::vector<std::string> calls;
};

struct SnapWorld
{
    SnapWorld() : snap(views, undo, target) {}
    Views views;
    CUndoMgr undo{100};
    navtest::UndoTarget target;
    CSnapAndTimeMode snap;
};
} // namespace

TEST(ProjectTime, FormatsRealTimeAndMeasures)
{
    struct Case
    {
        double time;
        int mode;
        std::size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {-1500.0, 1, 64, "-00:00:01.500"},
        {1500.0, 1, 64, "00:00:01.500"},
        {3723004.9, 1, 64, "01:02:03.004"},
        {0.0, 1, 64, "00:00:00.000"},
        {3723004.0, 1, 6, "01:02"}, // truncated to the buffer
        {-1500.0, 0, 64, "-00:00.000"}, // no tempo map: measures and beats are 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        char buffer[64] = {};
        FormatProjectTime(c.time, buffer, c.size, c.mode, nullptr);
        EXPECT_STREQ(c.expected, buffer);
    }
    TempoMap map;
    map.AddTempoEvent(0.0, true, 120.0, false, 0, true, 4, 4, 0, true, -1, palScaleChromatic);
    char a[64] = {}, b[64] = {};
    FormatProjectTime(3000.0, a, sizeof a, 0, &map);
    FormatProjectTime(-3000.0, b, sizeof b, 0, &map);
    int measure = 0, beat = 0, n = 0, d = 0;
    double fraction = 0.0;
    map.GetMeasureAndBeat(3000.0, &measure, &beat, &fraction, &n, &d);
    char expected[64] = {};
    std::snprintf(expected, sizeof expected, "%02d:%02d.%03d", measure, beat, static_cast<int>(fraction * 1000.0));
    EXPECT_STREQ(expected, a) << "measures and beats of the tempo map";
    EXPECT_EQ(std::string("-") + expected, b);
    EXPECT_NE(std::string(a), "00:00.000") << "1.5 measures at 120 BPM is not the start";
}

TEST(SnapAndTimeMode, ToggleSnapReturnsToTheLastLevel)
{
    SnapWorld w;
    w.snap.SetSnapLevel(12, true);
    EXPECT_EQ(12, w.views.grid);
    EXPECT_EQ("SS12", w.views.caption) << "the caption comes from the key \"SS12\"";
    w.snap.SetSnapLevel(0, true);
    EXPECT_EQ(0, w.snap.GetSnapLevel());
    EXPECT_EQ(12, w.snap.GetLastSnapLevel()) << "off keeps the last level";
    w.snap.ToggleSnap();
    EXPECT_EQ(12, w.snap.GetSnapLevel());
    w.snap.ToggleSnap();
    EXPECT_EQ(0, w.snap.GetSnapLevel());
    w.snap.ToggleSnap();
    EXPECT_EQ(12, w.snap.GetSnapLevel()) << "twice gives the level back";
}

TEST(SnapAndTimeMode, WithTheSoundPageFocusedTheEditorsTakeTheSnap)
{
    SnapWorld w;
    w.snap.SetSnapLevel(5, true);
    w.views.soundPage = true;
    w.views.pianoRoll = true;
    w.views.audio = true;
    w.snap.SetSnapLevel(9, true);
    EXPECT_EQ(5, w.snap.GetSnapLevel()) << "the arrangement keeps its level";
    EXPECT_EQ(5, w.views.grid);
    EXPECT_EQ((std::vector<std::string>{"roll 9", "audio 9"}), w.views.calls);
    w.views.calls.clear();
    w.snap.ToggleSnap();
    EXPECT_EQ((std::vector<std::string>{"toggle page"}), w.views.calls);
    EXPECT_EQ(5, w.snap.GetSnapLevel());
    w.views.calls.clear();
    w.snap.SetSnapLevel(9, false);
    EXPECT_EQ(9, w.snap.GetSnapLevel()) << "not for the editors: the arrangement";
}

TEST(SnapAndTimeMode, TimeLineModeReachesEveryDisplay)
{
    SnapWorld w;
    w.snap.SetTimeLineMode(1);
    EXPECT_EQ(1, w.views.gridMode);
    EXPECT_EQ(1, CurrentTimeLineMode());
    EXPECT_EQ((std::vector<std::string>{"toolbar", "1134 1", "position", "page 1 later"}), w.views.calls);
    char text[32] = {};
    FormatProjectTime(-1500.0, text, sizeof text);
    EXPECT_STREQ("-00:00:01.500", text) << "the displays format in the mode set";
    w.snap.SetTimeLineMode(0);
    EXPECT_EQ(0, CurrentTimeLineMode());
}

TEST(SnapAndTimeMode, ProjectFlagsMarkTheProjectChangedOnlyWhenTheyChange)
{
    SnapWorld w;
    w.undo.SetDirty(0);
    w.snap.SetScaleSnap(false);
    EXPECT_EQ(0, w.undo.Dirty()) << "the same value changes nothing";
    w.snap.SetScaleSnap(true);
    EXPECT_TRUE(w.snap.GetScaleSnap());
    EXPECT_NE(0, w.undo.Dirty());

    w.undo.SetDirty(0);
    w.snap.SetProjectTimeMode(false, true);
    EXPECT_EQ(0, w.undo.Dirty());
    EXPECT_EQ(0, w.undo.CanUndo());
    w.snap.SetProjectTimeMode(true, true);
    EXPECT_TRUE(w.snap.GetProjectTimeMode());
    EXPECT_NE(0, w.undo.Dirty());
    EXPECT_STREQ("UNDO_SetProjectTimeMode", w.undo.GetUndoSetName());
    w.undo.Undo();
    EXPECT_FALSE(w.snap.GetProjectTimeMode());
    w.undo.Redo();
    EXPECT_TRUE(w.snap.GetProjectTimeMode());
}

TEST(SnapAndTimeMode, NoteLengthKeepsItsDottedAndTripletFlags)
{
    SnapWorld w;
    NoteLengthSetting& setting = CurrentNoteLengthSetting();
    const NoteLengthSetting saved = setting;
    setting = {3, true, false};
    w.views.rollHasClip = true;
    w.views.pianoRoll = true;
    w.snap.ApplyNoteLengthSetting();
    EXPECT_EQ(3, w.views.noteLength);
    EXPECT_TRUE(setting.dotted);
    EXPECT_FALSE(setting.triplet);
    w.views.noteLength = -1;
    setting.length = 6;
    w.snap.ApplyNoteLengthSetting();
    EXPECT_EQ(-1, w.views.noteLength) << "6 leaves the piano roll's length alone";
    setting = saved;
}
