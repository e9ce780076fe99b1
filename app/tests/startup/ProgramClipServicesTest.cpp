// The clips of a project the program model opened reach the program: their
// registries are filled while the model stands and emptied after it, their
// times go through the engine's tempo map, their gestures (click, caret,
// drag, delete key) become the editor's edits, and the audio clip commands
// run through the command host as one undo step each that undoes to the
// bytes saved before.
#include "ProgramModelTestSupport.h"

#include "AudioClipCommands.h"
#include "AudioClipServices.h"
#include "AutomationLaneBody.h"
#include "AutomationServices.h"
#include "CClip.h"
#include "ClipMouseLogic.h"
#include "ClipServices.h"
#include "ClipViewServices.h"
#include "MidiClipServices.h"
#include "ProjectLayout.h"
#include "UndoSets.h"

#include "tonehub/tempo/TempoMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using modeltest::Bytes;

namespace
{
class ProgramClipServicesTest : public modeltest::ModelFixture
{
protected:
    // The project made, saved and opened again, so that its clips are the ones a load made.
    void Open()
    {
        MakeProject();
        made = Save("Made.plv10");
        model->NewProject();
        Load(made);
        ASSERT_FALSE(undo.CanUndo()) << "a load starts without undo steps";
    }

    std::string made;
};
} // namespace

TEST_F(ProgramClipServicesTest, TheModelFillsTheClipRegistriesAndEmptiesThemAfterIt)
{
    struct Slot
    {
        const char* name;
        std::function<const void*()> get;
    };
    const Slot slots[] = {
        {"clip project", [] { return static_cast<const void*>(Clips().project); }},
        {"clip transport", [] { return static_cast<const void*>(Clips().transport); }},
        {"clip groups", [] { return static_cast<const void*>(Clips().clipGroups); }},
        {"clip envelopes", [] { return static_cast<const void*>(Clips().envelopes); }},
        {"clip edits", [] { return static_cast<const void*>(ClipViews().project); }},
        {"clip markers", [] { return static_cast<const void*>(ClipViews().markers); }},
        {"clip envelope editors", [] { return static_cast<const void*>(ClipViews().envelopeEditors); }},
        {"MIDI clip host", [] { return static_cast<const void*>(GetMidiClipHost()); }},
        {"audio clip commands", [] { return static_cast<const void*>(AudioClips().commands); }},
        {"automation services", [] { return static_cast<const void*>(AutomationServices()); }},
        {"automation time grid", [] { return static_cast<const void*>(AutomationTimeGrid()); }},
        {"ghost clip painter", [] { return static_cast<const void*>(GhostClipPainter()); }},
    };
    for (const Slot& s : slots)
        EXPECT_NE(nullptr, s.get()) << s.name;
    model.reset();
    for (const Slot& s : slots)
        EXPECT_EQ(nullptr, s.get()) << s.name;
}

TEST_F(ProgramClipServicesTest, ClipTimesGoThroughTheEnginesTempoMap)
{
    Open();
    // At 90 BPM real and tempo-adjusted times differ, so mixing them up shows.
    ASSERT_TRUE(model->RulerMarkers()->SetTempoAt(0.0, 90.0));
    TempoMap& map = *mixer->GetTempoMap();
    ASSERT_GT(std::fabs(map.GetRealTime(4000.0) - 4000.0), 100.0);

    CAudioClip* clip = FirstClipOf(1);
    ASSERT_NE(nullptr, clip);
    // The clip's caret notice at content pixel 300 places the editor's caret there.
    TClipCaretRecord caret;
    caret.x = 300;
    caret.laneIndex = 0;
    clip->SendNotification(kClipNotifyCaret, &caret);
    const TEditCaret& placed = model->Editor().Caret();
    const double adjusted = 300 * pvlayout::MsPerPixel(project->GetZoomLevel());
    EXPECT_DOUBLE_EQ(adjusted, placed.time);
    EXPECT_DOUBLE_EQ(map.GetRealTime(adjusted), placed.realTime);
    EXPECT_EQ(1, placed.trackIndex);

    // Stopped and without a window, the transport and the automation stand at the caret in real time.
    ASSERT_NE(nullptr, Clips().transport);
    EXPECT_DOUBLE_EQ(map.GetRealTime(adjusted), Clips().transport->GetRealPlayPosition());
    double now = -1.0;
    ASSERT_TRUE(AutomationServices()->GetCurrentTime(now));
    EXPECT_DOUBLE_EQ(map.GetRealTime(adjusted), now);
    // Without a ruler there is no grid: times stay as they are.
    EXPECT_DOUBLE_EQ(1234.5, Clips().project->SnapTime(1234.5));
}

TEST_F(ProgramClipServicesTest, AClipsGesturesBecomeTheEditorsEdits)
{
    Open();
    CProjectEditor& editor = model->Editor();
    CAudioClip* first = FirstClipOf(0);
    CAudioClip* second = FirstClipOf(1);
    ASSERT_TRUE(first != nullptr && second != nullptr);

    TClipClickRecord click;
    click.clip = first;
    first->SendNotification(kClipNotifyClick, &click);
    EXPECT_EQ(std::vector<CClip*>{first}, editor.GetSelectedClips());
    EXPECT_EQ(first, editor.GetEditorClip());
    click.clip = second;
    click.flags = kClipShift;
    second->SendNotification(kClipNotifyClick, &click);
    EXPECT_EQ(2u, editor.GetSelectedClips().size()) << "Shift adds to the selection";
    click.flags = kClipCtrl;
    second->SendNotification(kClipNotifyCtrlClick, &click);
    EXPECT_EQ(std::vector<CClip*>{first}, editor.GetSelectedClips()) << "Ctrl on a selected clip takes it out";
    click.flags = 0;
    click.clip = second;
    second->SendNotification(kClipNotifyClick, &click);
    EXPECT_EQ(std::vector<CClip*>{second}, editor.GetSelectedClips()) << "a plain click selects the clip alone";
    const std::string before = Save("Before.plv10");

    // A drag of 40 pixels to the right, in the clip's three phases, is one undo step.
    const double start = second->GetStartTime(false);
    const double step = pvlayout::MsPerPixel(project->GetZoomLevel());
    TClipDragRecord drag;
    drag.clip = second;
    for (const auto& [phase, dx] : {std::pair{1, 10}, {2, 25}, {3, 40}})
    {
        drag.phase = phase;
        drag.dx = dx;
        second->SendNotification(kClipNotifyDrag, &drag);
    }
    EXPECT_NEAR(start + 40 * step, second->GetStartTime(false), step);
    EXPECT_FALSE(editor.IsDragging());
    undo.Undo();
    EXPECT_NEAR(start, second->GetStartTime(false), 0.5);
    EXPECT_FALSE(undo.CanUndo()) << "the drag was one undo step";
    EXPECT_EQ(Bytes(before), Bytes(Save("Undone drag.plv10")));

    // A drag that ends outside the arrangement lands nowhere.
    drag.phase = 1;
    drag.dx = 10;
    second->SendNotification(kClipNotifyDrag, &drag);
    drag.phase = 4;
    drag.dx = 60;
    second->SendNotification(kClipNotifyDrag, &drag);
    EXPECT_NEAR(start, second->GetStartTime(false), 0.5);
    EXPECT_FALSE(undo.CanUndo());

    // The delete key on a clip removes it; its undo brings it back.
    CTrack* track = second->GetTrack();
    second->SendNotification(kClipNotifyDeleteRequest, nullptr);
    EXPECT_EQ(0, track->GetClipCount());
    undo.Undo();
    ASSERT_EQ(1, track->GetClipCount());
    EXPECT_EQ(Bytes(before), Bytes(Save("Undone delete.plv10")));
}

TEST_F(ProgramClipServicesTest, AudioClipCommandsAreOneUndoStepEach)
{
    struct Case
    {
        const char* name;
        int command;
    };
    const Case cases[] = {
        {"quick fade in", 15003}, {"quick fade out", 15004}, {"normalise", 15008},
        {"left channel only", 15006}, {"invert the left phase", 15046}, {"reverse", 15018},
    };
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load(made);
        CAudioClip* clip = FirstClipOf(2);
        ASSERT_NE(nullptr, clip);
        model->Editor().SelectClip(clip, true);
        const std::string before = Save("Before.plv10");
        ASSERT_TRUE(clip->HandleMenuCommand(c.command));
        EXPECT_NE(Bytes(before), Bytes(Save("Changed.plv10"))) << "the command changed the project";
        ASSERT_TRUE(undo.CanUndo());
        undo.Undo();
        EXPECT_FALSE(undo.CanUndo()) << "one undo step";
        EXPECT_EQ(Bytes(before), Bytes(Save("Undone.plv10")));
    }
}

TEST_F(ProgramClipServicesTest, TheReversedClipPlaysItsSoundBackwards)
{
    Open();
    CAudioClip* clip = FirstClipOf(0);
    ASSERT_NE(nullptr, clip);
    CTrack* track = clip->GetTrack();
    const double start = clip->GetStartTime(false);
    ASSERT_TRUE(clip->HandleMenuCommand(15018));
    auto* reversed = dynamic_cast<CAudioClip*>(track->GetClip(0));
    ASSERT_NE(nullptr, reversed);
    ASSERT_NE(clip, reversed);
    EXPECT_NEAR(start, reversed->GetStartTime(false), 0.5);
    const fs::path file = reversed->GetFilePath();
    EXPECT_EQ(fs::path(made).parent_path(), file.parent_path()) << "the reversed file is in the project's folder";
    // The file holds the original backwards, as sox reverses it.
    const std::string expected = (dir / "expected.wav").string();
    ASSERT_EQ(0, std::system(("sox '" + waves[0] + "' -e floating-point -b 32 '" + expected + "' reverse").c_str()));
    const std::string compare = "sox -m -v 1 '" + expected + "' -v -1 '" + file.string() + "' -n stat 2>&1 | grep 'Maximum amplitude'";
    FILE* pipe = popen(compare.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read);
    double peak = 1.0;
    ASSERT_EQ(1, std::sscanf(line, " Maximum amplitude: %lf", &peak)) << line;
    EXPECT_LT(peak, 1e-3) << "the reversed file is the original backwards";
}

TEST_F(ProgramClipServicesTest, MarkersFromTheClipsAreUndoableRulerMarkers)
{
    Open();
    IClipMarkers* markers = ClipViews().markers;
    ASSERT_NE(nullptr, markers);
    EXPECT_EQ(-1, markers->FindMarkerAt(5000.0));
    EXPECT_GE(markers->FindMarkerAt(4000.0), 0) << "the project's Verse marker";
    NewUndoSet(undo, "UNDO_AddMarker");
    markers->AddMarker(5000.0, "Hit", 0xff00ff00u);
    const int index = markers->FindMarkerAt(5000.0);
    ASSERT_GE(index, 0);
    TRulerMarkerRecord record;
    ASSERT_TRUE(model->RulerMarkers()->GetMarkerAtIndex(index, record));
    EXPECT_STREQ("Hit", record.data.name);
    EXPECT_EQ(0xff00ff00u, record.data.colour);
    undo.Undo();
    EXPECT_EQ(-1, markers->FindMarkerAt(5000.0));
}
