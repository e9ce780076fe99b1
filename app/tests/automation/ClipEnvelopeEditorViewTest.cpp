// The envelope editor the clips ask for: made by the installed factory for a
// real audio clip, a child of the clip below its title bar; point edits
// through the clip's interface are one undo step each and undo exactly.
#include "../clips/AudioClipTestSupport.h"

#include "ClipEnvelopeEditorView.h"
#include "ClipMouseLogic.h"
#include "UndoSets.h"

#include "tonehub/tempo/CEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace clipstest;

namespace
{
using PointState = std::tuple<double, double, int, int, double, double>;

std::vector<PointState> State(CEnvelope& envelope)
{
    std::vector<PointState> out;
    for (int i = 0; i < envelope.GetNumPoints(); ++i)
    {
        const CEnvelopePoint& p = *envelope.GetPointAtIndex(i);
        out.emplace_back(p.Time, p.Value, p.PointID, static_cast<int>(p.LineType), p.PivotY, p.PivotX);
    }
    return out;
}

CEnvelopePoint Point(double time, double value)
{
    CEnvelopePoint p{};
    p.Time = time;
    p.Value = value;
    p.LineType = EnvLineLinear;
    p.PivotY = p.PivotX = 0.5;
    return p;
}

class ClipEnvelopeEditorView : public ::testing::Test
{
protected:
    ClipEnvelopeEditorView()
    {
        savedFactory = ClipViews().envelopeEditors;
        savedDirectory = ClipEnvelopeDirectory();
        CClipEnvelopeEditorFactory::Install();
        clip = std::make_unique<Held<CAudioClip>>(new CAudioClip());
        const std::string path = fixture.MakeWave("tone.wav", 2.0);
        EXPECT_TRUE((*clip)->LoadFromFile(path.c_str(), false, false, true)) << path;
        (*clip)->ShowEnvelope(kClipEnvVolume);
        GetGlobalUndoManager().NextUndoSet();
    }
    ~ClipEnvelopeEditorView() override
    {
        clip.reset();
        ClipViews().envelopeEditors = savedFactory;
        ClipEnvelopeDirectory() = savedDirectory;
    }
    CAudioClip& Clip() { return **clip; }
    IClipEnvelopeEditor& Editor() { return *Clip().GetEnvelopeEditor(); }
    CEnvelope& Volume() { return *Clip().GetEnvelope(kClipEnvVolume); }

    AudioFixture fixture;
    std::unique_ptr<Held<CAudioClip>> clip;
    IClipEnvelopeEditorFactory* savedFactory = nullptr;
    IClipEnvelopeDirectory* savedDirectory = nullptr;
};
} // namespace

TEST_F(ClipEnvelopeEditorView, TheFactoryGivesTheClipItsEditorAsAChildBelowTheTitle)
{
    IClipEnvelopeEditor* editor = Clip().GetEnvelopeEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(dynamic_cast<CClipEnvelopeEditorView*>(editor), nullptr);
    juce::Component* component = editor->GetComponent();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getParentComponent(), &Clip());
    EXPECT_EQ(component->getY(), kClipTitleHeight);
    ASSERT_NE(Clip().GetEnvelope(kClipEnvVolume), nullptr);
    EXPECT_EQ(editor->GetShownEnvelope(), &Volume());
    EXPECT_EQ(editor->GetShownType(), kClipEnvVolume);

    Clip().ShowEnvelope(kClipEnvPan);
    EXPECT_EQ(editor->GetShownEnvelope(), Clip().GetEnvelope(kClipEnvPan));
    EXPECT_EQ(editor->GetShownType(), kClipEnvPan);
}

TEST_F(ClipEnvelopeEditorView, EachPointEditIsOneUndoStepThatUndoesExactly)
{
    ASSERT_GE(Volume().GetNumPoints(), 2);
    // A point of an earlier step that the undo must leave alone.
    ASSERT_GE(Editor().AddPoint(Point(1000.0, 0.5)), 0);
    const auto earlier = State(Volume());
    ASSERT_EQ(earlier.size(), 3u);

    struct Case
    {
        const char* name;
        std::function<void(IClipEnvelopeEditor&)> edit;
    };
    const Case cases[] = {
        {"add", [](IClipEnvelopeEditor& e) { EXPECT_GE(e.AddPoint(Point(500.0, 0.25)), 0); }},
        {"move", [](IClipEnvelopeEditor& e) { e.SetPoint(1, Point(1200.0, 0.75)); }},
        {"remove", [](IClipEnvelopeEditor& e) { e.RemovePoint(1); }},
    };
    for (const Case& c : cases)
    {
        GetGlobalUndoManager().NextUndoSet();
        c.edit(Editor());
        const auto after = State(Volume());
        EXPECT_NE(after, earlier) << c.name;
        ASSERT_TRUE(GetGlobalUndoManager().CanUndo()) << c.name;
        GetGlobalUndoManager().Undo();
        EXPECT_EQ(State(Volume()), earlier) << c.name << ": one undo gives back the envelope as it was";
        GetGlobalUndoManager().Redo();
        EXPECT_EQ(State(Volume()), after) << c.name;
        GetGlobalUndoManager().Undo();
    }
    // The earlier step is still there and undoes on its own.
    GetGlobalUndoManager().Undo();
    EXPECT_EQ(Volume().GetNumPoints(), 2);
}

TEST_F(ClipEnvelopeEditorView, AMovedPointKeepsItsValueInRangeAndTheEdgesKeepTheirTimes)
{
    ASSERT_GE(Editor().AddPoint(Point(1000.0, 0.5)), 0);
    const double maximum = Volume().GetMaxValue();
    Editor().SetPoint(1, Point(1000.0, maximum + 5.0));
    EXPECT_EQ(Volume().GetPointAtIndex(1)->Value, maximum) << "clamped to the range";
    const double first = Volume().GetPointAtIndex(0)->Time;
    Editor().SetPoint(0, Point(first + 300.0, 0.1));
    EXPECT_EQ(Volume().GetPointAtIndex(0)->Time, first) << "the first point stays at the reference start";
    EXPECT_DOUBLE_EQ(Volume().GetPointAtIndex(0)->Value, 0.1);
    const int count = Volume().GetNumPoints();
    Editor().RemovePoint(count + 3);
    EXPECT_EQ(Volume().GetNumPoints(), count) << "a missing index removes nothing";
}

TEST_F(ClipEnvelopeEditorView, TooltipsSplitModeAndKeys)
{
    IClipEnvelopeEditor& editor = Editor();
    editor.SetBounds(0, kClipTitleHeight, 200, 100);
    ASSERT_GE(editor.AddPoint(Point(1000.0, 0.5)), 0);
    auto& gui = static_cast<CClipEnvelopeEditorView&>(editor).GetEditor();
    const juce::Point<int> centre = gui.GetPointRect(1).getCentre();
    char text[1024] = {};
    ASSERT_TRUE(editor.GetTooltipText({centre.x, centre.y + kClipTitleHeight}, text)) << "clip coordinates";
    EXPECT_EQ(std::string(text), gui.FormatValue(0.5));
    EXPECT_FALSE(editor.GetTooltipText({centre.x, 5 + kClipTitleHeight}, text)) << "nothing under the pointer";

    EXPECT_FALSE(editor.HandleKey(false, 0, 8)) << "keys are never consumed";
    editor.SetSplitMode(true);
    EXPECT_FALSE(gui.hitTest(centre.x, centre.y)) << "the split tool leaves the mouse to the clip";
    editor.SetSplitMode(false);
}

TEST_F(ClipEnvelopeEditorView, TrimmedPointsGoOnlyWhenTheEdgeIsLetGoAndComeBackWithUndo)
{
    CAudioClip& clip = Clip();
    ASSERT_GE(Editor().AddPoint(Point(clip.GetVirtualTimeStart() + 300.0, 0.5)), 0);
    const auto before = State(Volume());
    // The editor last saw the clip start 500 ms earlier: its first 500 ms were trimmed off.
    Editor().SetEnvelope(&Volume(), kClipEnvVolume, clip.GetAbsoluteOffset(false) - 500.0,
                         clip.GetTempoAdjustedStart() - 500.0, clip.GetEndTime(false), clip.GetTempoAdjustedEnd(),
                         clip.GetVirtualTimeStart(), 1.0, 0.0);
    clip.resizing = true;
    Editor().Realign();
    EXPECT_EQ(State(Volume()), before) << "nothing goes while the edge is dragged";

    clip.resizing = false;
    GetGlobalUndoManager().NextUndoSet();
    Editor().Realign();
    ASSERT_EQ(Volume().GetNumPoints(), 2) << "the point in the trimmed span goes";
    GetGlobalUndoManager().Undo();
    EXPECT_EQ(State(Volume()), before);
}

TEST_F(ClipEnvelopeEditorView, RelativeChangesByEnvelope)
{
    auto text = [](const char* key) {
        char out[256] = {};
        MyLoadString(key, out, sizeof out);
        return std::string(out);
    };
    const std::string relative = " (" + text("Relative") + ")";
    auto& gui = static_cast<CClipEnvelopeEditorView&>(Editor()).GetEditor();
    struct Case
    {
        int type;
        double change;
        std::string expected;
    };
    const Case cases[] = {
        {kClipEnvVolume, 0.25, "+50%" + relative},
        {kClipEnvVolume, -0.25, "-50%" + relative},
        {kClipEnvPan, 0.1, "+20% " + text("Right") + relative},
        {kClipEnvPan, -0.1, "20% " + text("Left") + relative},
        {kClipEnvPan, 0.0, text("Center")},
        {kClipEnvPitch, 0.25, "+12 " + text("SDD_Semitones") + relative},
        {kClipEnvPitch, -0.125, "-6 " + text("SDD_Semitones") + relative},
    };
    for (const Case& c : cases)
    {
        Clip().ShowEnvelope(c.type);
        ASSERT_EQ(gui.GetEnvelopeType(), c.type);
        EXPECT_EQ(gui.FormatRelativeChange(c.change), c.expected) << c.type << " " << c.change;
    }
}
