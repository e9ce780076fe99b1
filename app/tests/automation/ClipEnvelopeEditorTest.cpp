// The clip envelope editor: display and envelope times for each kind of
// clip, heights, snapping, point edits with undo (a point whose new time is
// taken is kept, never lost) and the mouse gestures.
#include "AutomationTestSupport.h"

#include "ClipEnvelopeEditor.h"

#include "UndoSets.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

using automationtest::FakeClip;

namespace
{
using Points = std::vector<std::pair<double, double>>;

class ClipEditor : public ::testing::Test
{
protected:
    ClipEditor()
    {
        directory.clips.push_back(&clip);
        editor.setSize(120, 100);
        TClipEnvelopeGeometry g;
        g.msPerPixel = 10.0;
        editor.SetEnvelope(&clip, clip.GetClipEnvelope(kClipEnvVolume), kClipEnvVolume, g);
        GetGlobalUndoManager().NextUndoSet();
    }
    CEnvelope& Volume() { return *clip.GetClipEnvelope(kClipEnvVolume); }

    automationtest::FakeClipDirectory directory;
    FakeClip clip{41};
    CGuiEnvelope editor;
};
} // namespace

TEST_F(ClipEditor, DisplayAndEnvelopeTimesByClipKind)
{
    struct Case
    {
        bool audio;
        bool follows;
        double tempo;
        double scale;
        double display;
        double envelope;
    };
    const Case cases[] = {
        {true, false, 120, 1, 300, 300},  // audio not following the tempo: the same
        {false, true, 60, 1, 300, 150},   // MIDI at 60 BPM: x tempo / 120
        {false, true, 240, 1, 300, 600},
        {false, false, 120, 2, 300, 600}, // otherwise the time scale
    };
    for (const Case& c : cases)
    {
        TClipEnvelopeGeometry g;
        g.audio = c.audio;
        g.followsTempo = c.follows;
        g.midiTempo = c.tempo;
        g.timeScale = c.scale;
        g.referenceStart = 1000.0;
        editor.SetEnvelope(&clip, &Volume(), kClipEnvVolume, g);
        EXPECT_DOUBLE_EQ(editor.DisplayToEnvelopeTime(c.display), c.envelope);
        EXPECT_DOUBLE_EQ(editor.EnvelopeToDisplayTime(c.envelope), c.display);
    }
    EXPECT_DOUBLE_EQ(editor.EnvelopeTimeAtX(3), 1000.0 + 3 * 10.0 * 2) << "reference start + scaled offset";
}

TEST_F(ClipEditor, HeightsAndSnapping)
{
    EXPECT_EQ(editor.ValueToY(1.0), 50);
    EXPECT_EQ(editor.ValueToY(2.0), 0);
    EXPECT_EQ(editor.ValueToY(-5.0), 100) << "clamped";
    EXPECT_DOUBLE_EQ(editor.YToValue(25), 1.5);
    double v = 0.0;
    EXPECT_TRUE(editor.SnapValue(0, kClipHitPoint, 1, v));
    EXPECT_EQ(v, 2.0) << "the top is the maximum";
    EXPECT_TRUE(editor.SnapValue(51, kClipHitPoint, -1, v));
    EXPECT_EQ(v, 1.0) << "within 1 pixel of the default value";
    EXPECT_FALSE(editor.SnapValue(60, kClipHitPoint, -1, v));

    // The pitch envelope snaps to whole semitones.
    CEnvelope pitch(1000.0, -12.0, 12.0, 0.0, 0.0);
    editor.SetEnvelope(&clip, &pitch, kClipEnvPitch, TClipEnvelopeGeometry{});
    EXPECT_TRUE(editor.SnapValue(30, kClipHitPoint, -1, v));
    EXPECT_EQ(v, std::round(editor.YToValue(30)));
}

TEST_F(ClipEditor, PointEditsUndoAndATakenTimeKeepsThePoint)
{
    const int index = editor.InsertPoint({500.0, 1.5, 0, EnvLineLinear, 0.5, 0.5}, true);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(clip.Points(0), (Points{{0, 1}, {500, 1.5}, {1000, 1}}));
    EXPECT_FALSE(clip.changed.empty());

    // The first and last points keep their times; values are clamped.
    EXPECT_TRUE(editor.EditPointByIndex(0, 300.0, 9.0));
    EXPECT_EQ(clip.Points(0).front(), (std::pair<double, double>{0, 2}));
    EXPECT_TRUE(editor.EditPointByIndex(2, 700.0, 0.5));
    EXPECT_EQ(clip.Points(0).back(), (std::pair<double, double>{1000, 0.5}));

    // Moving the middle point onto the last point's time is refused and the point stays.
    EXPECT_FALSE(editor.EditPointByIndex(1, 1000.0, 1.0));
    EXPECT_EQ(clip.Points(0), (Points{{0, 2}, {500, 1.5}, {1000, 0.5}}));

    CUndoMgr& undo = GetGlobalUndoManager();
    undo.Undo();
    EXPECT_EQ(clip.Points(0), (Points{{0, 1}, {1000, 1}})) << "the whole set goes back";
    undo.Redo();
    EXPECT_EQ(clip.Points(0), (Points{{0, 2}, {500, 1.5}, {1000, 0.5}}));

    undo.NextUndoSet();
    EXPECT_TRUE(editor.RemovePointByIndex(1));
    EXPECT_FALSE(editor.RemovePointByIndex(7));
    undo.Undo();
    EXPECT_EQ(clip.Points(0).size(), 3u);
}

TEST_F(ClipEditor, MouseAddsMovesBendsAndDeletes)
{
    // The flat line at 1.0 lies on row 50; a press on it adds a point there.
    ASSERT_TRUE(editor.Press({40, 50}, 0));
    editor.Release({40, 50}, 0);
    ASSERT_EQ(Volume().GetNumPoints(), 3);
    EXPECT_EQ(clip.Points(0)[1], (std::pair<double, double>{410, 1})) << "the grab sits 1 pixel right of the pointer";

    // Dragged down by 25 rows: 0.5.
    ASSERT_TRUE(editor.Press({40, 50}, 0));
    EXPECT_EQ(editor.hitKind, kClipHitPoint);
    editor.Drag({40, 75});
    editor.Release({40, 75}, 0);
    EXPECT_EQ(clip.Points(0)[1], (std::pair<double, double>{410, 0.5}));

    // Alt-click deletes a middle point, never the first or the last.
    ASSERT_TRUE(editor.Press({3, 50}, 16));
    editor.Release({3, 50}, 16);
    EXPECT_EQ(Volume().GetNumPoints(), 3);
    ASSERT_TRUE(editor.Press({40, 75}, 16));
    editor.Release({40, 75}, 16);
    EXPECT_EQ(Volume().GetNumPoints(), 2);

    EXPECT_FALSE(editor.Press({60, 10}, 0)) << "nothing there";
    EXPECT_EQ(editor.CursorFor(kClipHitPoint, true), 24);
    EXPECT_EQ(editor.CursorFor(kClipHitAdd, false), 19);
}

TEST_F(ClipEditor, TrimmingTheStartCutsPointsAndPlacesTheRestAnew)
{
    TClipEnvelopeGeometry saved;
    saved.msPerPixel = 10.0;
    saved.realEnd = saved.adjustedEnd = 1000.0;
    editor.SetEnvelope(&clip, &Volume(), kClipEnvVolume, saved);
    for (auto [t, v] : {std::pair{200.0, 1.5}, {500.0, 0.5}})
        Volume().Insert(t, v, 0, EnvLineLinear, 0.5, 0.5, true);
    const Points before = clip.Points(0);
    GetGlobalUndoManager().NextUndoSet();

    // The start trimmed 300 ms to the right: the sound starts 300 ms later too.
    TClipEnvelopeGeometry now = saved;
    now.realStart = now.adjustedStart = 300.0;
    now.referenceStart = 300.0;
    editor.ApplyClipBoundsChange(now, false);
    EXPECT_EQ(clip.Points(0), before) << "nothing changes until the trim is applied";
    editor.SetTimeBase(1, now, true);
    EXPECT_EQ(editor.GetTimeBase(), 2) << "a start trim runs";
    EXPECT_EQ(clip.Points(0), before);
    editor.SetTimeBase(3, now, true);
    EXPECT_EQ(editor.GetTimeBase(), 0) << "the trim ended and was applied";
    EXPECT_EQ(clip.Points(0), (Points{{300, 1}, {500, 0.5}, {1000, 1}}))
        << "200 ms was cut off; 500 ms stays (shift 300 - reference change 300)";
    EXPECT_EQ(clip.Points(1), (Points{{300, 1}, {1000, 1}})) << "every envelope is placed anew";
    EXPECT_EQ(editor.GetSavedGeometry().referenceStart, 300.0);

    GetGlobalUndoManager().Undo();
    EXPECT_EQ(clip.Points(0), before);
    EXPECT_EQ(clip.Points(1), (Points{{0, 1}, {1000, 1}}));

    // Only the end moved in by 200 ms: the points after the new end go and the last point follows.
    GetGlobalUndoManager().NextUndoSet();
    editor.SetEnvelope(&clip, &Volume(), kClipEnvVolume, saved);
    now = saved;
    now.realEnd = now.adjustedEnd = 400.0;
    Volume().Insert(700.0, 1.8, 0, EnvLineLinear, 0.5, 0.5, true);
    editor.ApplyClipBoundsChange(now, true);
    EXPECT_EQ(clip.Points(0), (Points{{0, 1}, {200, 1.5}, {400, 1}}));
}

TEST_F(ClipEditor, ShownOnlyForEditedEnvelopesAndFaded)
{
    editor.setVisible(false);
    editor.UpdateVisibility(false);
    EXPECT_FALSE(editor.isVisible()) << "a default envelope stays hidden";
    editor.UpdateVisibilityOnHover(false, true);
    EXPECT_TRUE(editor.isVisible()) << "shown while the pointer is over the clip";
    EXPECT_TRUE(editor.IsFading());
    for (int i = 0; i < 5; ++i)
        editor.OnTimer();
    EXPECT_FLOAT_EQ(editor.GetOpacity(), 1.0f) << "five steps of 0.2";
    EXPECT_FALSE(editor.IsFading());

    editor.UpdateVisibilityOnHover(false, false);
    for (int i = 0; i < 9; ++i)
        editor.OnTimer();
    EXPECT_TRUE(editor.isVisible()) << "fading out takes ten steps of 0.1";
    editor.OnTimer();
    EXPECT_FALSE(editor.isVisible());

    Volume().Insert(400.0, 1.5, 0, EnvLineLinear, 0.5, 0.5, true);
    editor.FadeTo(false, true);
    editor.UpdateVisibility(true);
    EXPECT_FALSE(editor.isVisible()) << "the clip hides its envelope";
    editor.FadeTo(true, true);
    EXPECT_TRUE(editor.isVisible()) << "at once while a project loads";
    editor.setSize(20, 100);
    editor.FadeTo(false, true);
    editor.UpdateVisibility(false);
    EXPECT_FALSE(editor.isVisible()) << "too narrow a clip";
}
