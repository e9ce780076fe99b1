// Colour, image, sliders, group membership, deletion and the notifications a
// track observes, over a plain track and views that record what they are told.
#include "TrackTestSupport.h"

#include "CGroupManager.h"
#include "CLane.h"
#include "ITrackViews.h"

#include "CProject.h"

#include "controls/GuiColorPanel.h"
#include "editorcontrols/KYRGuiImage.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace trackstest;

namespace
{
// Registers the views for one test and builds the track's views through them.
struct ViewsScope
{
    ViewsScope() { TrackViews() = &views; }
    ~ViewsScope() { TrackViews() = nullptr; }
    RecordingViews views;
};

class NoticeLog : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        codes.push_back(message);
        values.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
    }
    void NotificationsWanted(Observable*) override {}
    std::vector<int> codes;
    std::vector<int> values;
};

struct PaletteScope
{
    PaletteScope()
    {
        saved = TrackColourPalette();
        TrackColourPalette() = {juce::Colour(0xFF000000), juce::Colour(0xFFFF0000), juce::Colour(0xFF00FF00),
                                juce::Colour(0xFF0000FF), juce::Colour(0xFFFFFFFF)};
    }
    ~PaletteScope() { TrackColourPalette() = saved; }
    std::vector<juce::Colour> saved;
};
} // namespace

TEST(TrackHeaderState, ColourSnapsRecordsAndAnnouncesOnlyAChange)
{
    PaletteScope palette;
    ScopedTrackEnvironment env;
    ViewsScope scope;
    CProject project;
    Tracks().project = &project;
    NoticeLog log;
    project.RegisterObservations(&log, 1016, -1);

    struct Case
    {
        std::uint32_t start;
        std::uint32_t asked;
        bool snap;
        std::uint32_t expected;
        bool changes;
    };
    const Case cases[] = {
        {0xFF000000, 0xFF000000, false, 0xFF000000, false}, // the current colour
        {0xFF000000, 0xFF123456, false, 0xFF123456, true},  // kept as given without snapping
        {0xFF000000, 0xFFF01010, true, 0xFFFF0000, true},   // nearest palette entry
        {0xFF00FF00, 0xFF10F020, true, 0xFF00FF00, false},  // snaps onto the current colour
        {0xFFFF0000, 0xFF0000FF, true, 0xFF0000FF, true},   // a palette colour stays as it is
    };
    for (const Case& c : cases)
    {
        PlainTrack track;
        track.CreateTrackGui();
        track.SetTrackNumber(6);
        track.colourSwatch = new GuiColorPanel(8, 20);
        track.colour = juce::Colour(c.start);
        scope.views.colourUpdates.clear();
        log.codes.clear();
        log.values.clear();

        track.SetColour(juce::Colour(c.asked), true, true, c.snap);
        SCOPED_TRACE(testing::Message() << std::hex << c.asked);
        EXPECT_EQ(track.colour.getARGB(), c.expected);
        EXPECT_EQ(track.snapshots, c.changes ? 1 : 0);
        EXPECT_EQ(track.lastUndoKey, c.changes ? "UNDO_TrackColor" : "");
        EXPECT_EQ(log.codes, c.changes ? std::vector<int>{1016} : std::vector<int>{});
        if (c.changes)
        {
            EXPECT_EQ(log.values.front(), 6);
            EXPECT_EQ(scope.views.colourUpdates, std::vector<bool>{false});
            EXPECT_EQ(track.colourSwatch->m_fillColour.getARGB(), c.expected);
        }
        else
        {
            EXPECT_TRUE(scope.views.colourUpdates.empty());
        }
    }
    project.RemoveObserver(&log);
    Tracks().project = nullptr;
}

TEST(TrackHeaderState, ImageAndSlidersFollowTheSetters)
{
    ScopedTrackEnvironment env;
    PlainTrack track;
    // Nothing shows the image without views.
    EXPECT_FALSE(track.ShowIcon("guitar", false, true));
    EXPECT_STREQ(track.imageName, "guitar");

    track.header = new KYRGuiImage(30, 30);
    EXPECT_TRUE(track.ShowIcon("drums", false, true));
    EXPECT_EQ(track.snapshots, 0);
    EXPECT_TRUE(track.ShowIcon("bass", true, false));
    EXPECT_EQ(track.snapshots, 1);
    EXPECT_EQ(track.lastUndoKey, "UNDO_TrackIcon");

    // By the user: only a different image marks the choice as the user's.
    track.SetIconByUser("bass");
    EXPECT_FALSE(track.imageSetByUser);
    track.SetIconByUser("piano");
    EXPECT_TRUE(track.imageSetByUser);
    EXPECT_STREQ(track.imageName, "piano");

    track.volumeSlider = new CVolumeSlidevil("slidevil", nullptr, nullptr, nullptr);
    track.panSlider = new CPanSlider(3, "panslider", nullptr);
    track.SetVolume(0.5, false);
    EXPECT_NEAR(static_cast<CSlidevil*>(track.volumeSlider)->GetGain(), 0.5, 1e-6);
    track.SetPanFromSlider(-0.25);
    EXPECT_DOUBLE_EQ(track.panSlider->Values().pan, -0.25);
}

TEST(TrackHeaderState, GroupChangesShowTheBadgeAndTurnTheStripOn)
{
    ScopedTrackEnvironment env;
    ViewsScope scope;
    CTrackGroupManager groups;
    Tracks().trackGroups = &groups;
    PlainTrack one;
    PlainTrack two;
    one.CreateTrackGui();
    env.list.AddTrack(&one, false);
    env.list.AddTrack(&two, false);

    one.SetGroupID(3);
    EXPECT_EQ(scope.views.badges, std::vector<std::uint64_t>{3});
    EXPECT_TRUE(env.list.GroupsExist());
    EXPECT_EQ(env.list.layouts, 1);
    EXPECT_EQ(groups.GetMembers(3), std::vector<void*>{&one});

    // The same group again: no badge and no layout, still one member.
    one.SetGroupID(3);
    EXPECT_EQ(scope.views.badges.size(), 1u);
    EXPECT_EQ(groups.GetMembers(3), std::vector<void*>{&one});

    two.SetGroupID(3);
    one.SetGroupID(0);
    EXPECT_EQ(scope.views.badges, (std::vector<std::uint64_t>{3, 0}));
    EXPECT_EQ(groups.GetMembers(3), std::vector<void*>{&two});
    EXPECT_EQ(env.list.layouts, 1);
}

TEST(TrackHeaderState, DeletionUnsolosClosesLanesAndLeavesTheGroup)
{
    ScopedTrackEnvironment env;
    ViewsScope scope;
    CTrackGroupManager groups;
    Tracks().trackGroups = &groups;
    for (bool withUndo : {false, true})
    {
        SCOPED_TRACE(withUndo);
        PlainTrack deleted;
        PlainTrack other;
        deleted.CreateTrackGui();
        env.list.AddTrack(&deleted, false);
        env.list.AddTrack(&other, false);
        const std::uint64_t id = groups.NewGroupID();
        deleted.SetGroupID(id);
        other.SetGroupID(id);
        deleted.InsertLane(false, false, -1, false, -1, false, false);
        deleted.InsertLane(false, false, -1, false, -1, false, false);
        deleted.solo = true;
        const int layouts = env.list.layouts;

        deleted.OnDelete(withUndo);
        EXPECT_FALSE(deleted.solo);
        EXPECT_EQ(deleted.GetLaneCount(), 0);
        EXPECT_EQ(deleted.GetGroupID(), 0u);
        EXPECT_EQ(deleted.snapshots, withUndo ? 1 : 0);
        // The one member left is no group: the strip goes and the arrangement is laid out.
        EXPECT_EQ(other.GetGroupID(), 0u);
        EXPECT_EQ(groups.GetGroupCount(), 0);
        EXPECT_FALSE(env.list.GroupsExist());
        EXPECT_EQ(env.list.layouts, layouts + 1);
        EXPECT_TRUE(deleted.regionSkipped);
        deleted.OnUnDelete();
        EXPECT_FALSE(deleted.regionSkipped);
        // Without undo records the deletion itself brings everything back.
        EXPECT_EQ(deleted.GetLaneCount(), withUndo ? 0 : 2);
        EXPECT_EQ(deleted.solo, !withUndo);
        EXPECT_EQ(deleted.GetGroupID(), withUndo ? 0u : id);
        EXPECT_EQ(other.GetGroupID(), withUndo ? 0u : id);
        deleted.SetGroupID(0);
        other.SetGroupID(0);
        env.list.tracks.clear();
    }
}

TEST(TrackHeaderState, ProjectNoticesReachTheTrack)
{
    ViewsScope scope;
    PlainTrack track;
    Observable project;
    track.NotificationsWanted(&project);
    const int codes[] = {1017, 1137, 1138, 1139, 1018, 1152, 1153, 0x60000001, 1001, 1003};
    for (int code : codes)
        project.SendNotification(code, nullptr);
    // Codes the track does not handle stay away.
    project.SendNotification(1016, nullptr);
    EXPECT_EQ(scope.views.notices, std::vector<int>(std::begin(codes), std::end(codes)));
    project.RemoveObserver(&track);
}
