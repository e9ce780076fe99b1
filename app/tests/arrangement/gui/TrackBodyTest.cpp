// Presses on a track body (click, rubber band, double and right click), the
// take lanes' channel labels, the header column's right click, the header of
// tracks whose first lane is in the body, and the region-view walk.
#include "TrackViewTestSupport.h"

#include "../../tracks/AutomationTestSupport.h"

#include "CLane.h"
#include "ITrackRegionView.h"
#include "TrackViewState.h"

#include "controls/GuiButton.h"
#include "display/DisplayHelpers.h"
#include "valuecontrols/CSlidevil.h"

#include <gtest/gtest.h>

using viewtest::ViewWorld;

namespace
{
struct BodyEvents
{
    explicit BodyEvents(CTrackBody& b) : body(b), observer({1013, 1023, 1024, 1028, 1029, 1044})
    {
        observer.onNotify = [this](int message, void* data) {
            if (message == 1029 && data != nullptr)
                carets.push_back(*static_cast<TrackCaretNotice*>(data));
        };
        body.AddObserver(&observer);
    }
    ~BodyEvents() { body.RemoveObserver(&observer); }
    bool Send(int code, int x, int y, int keys = 0)
    {
        const juce::MouseEvent e = ctltest::MouseAt(body, x, y);
        return body.OnMouse(code, POINT{x, y}, keys, e);
    }
    CTrackBody& body;
    RecordingObserver observer;
    std::vector<TrackCaretNotice> carets;
};

class RegionView : public ITrackRegionView
{
public:
    RegionView() { view.setSize(400, 20); }
    juce::Component* GetView() override { return &view; }
    void UpdateRegions(bool rebuild, double, double) override { rebuilds += rebuild ? 1 : 0; }
    std::vector<TDirtyRange> GetSpans(double, double) const override { return {}; }
    void SelectAll(bool) override {}
    juce::Component view;
    int rebuilds = 0;
};
}

TEST(TrackBody, AClickWithinTwoPixelsSelectsAndMovesTheCaret)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 100);
    BodyEvents events(*w.views->GetBody(track));
    EXPECT_TRUE(events.Send(kGuiMouseLeftDown, 200, 20));
    EXPECT_TRUE(events.Send(kGuiMouseMove, 202, 22));
    EXPECT_TRUE(events.Send(kGuiMouseLeftUp, 202, 22));
    EXPECT_TRUE(w.host.bands.empty());
    EXPECT_EQ(1, events.observer.Count(1013));
    ASSERT_EQ(1u, events.carets.size());
    EXPECT_EQ(202, events.carets[0].x);
    EXPECT_EQ(0, events.carets[0].flags);
    EXPECT_EQ(0, events.observer.Count(1024)) << "no clips selected, nothing to deselect";
    EXPECT_EQ(1, events.observer.Count(1023));
    EXPECT_EQ(1, w.host.snapClears);
}

TEST(TrackBody, ThreePixelsStartARubberBandInsteadOfAClick)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 100);
    w.host.scrollX = 1000;
    BodyEvents events(*w.views->GetBody(track));
    events.Send(kGuiMouseLeftDown, 200, 20);
    events.Send(kGuiMouseMove, 203, 20);
    events.Send(kGuiMouseMove, 260, 40);
    w.host.bandSelects = true;
    events.Send(kGuiMouseLeftUp, 260, 40);
    ASSERT_EQ(4u, w.host.bands.size());
    EXPECT_EQ(1, w.host.bands[0].phase);
    EXPECT_EQ(1200, w.host.bands[0].x) << "the press point counts the horizontal scroll";
    EXPECT_EQ(2, w.host.bands[1].phase);
    EXPECT_EQ(3, w.host.bands[1].w);
    EXPECT_EQ(60, w.host.bands[2].w);
    EXPECT_EQ(20, w.host.bands[2].h);
    EXPECT_EQ(3, w.host.bands[3].phase);
    EXPECT_EQ(0, events.observer.Count(1013)) << "the band selected something: no click";
    EXPECT_TRUE(events.carets.empty());
    // Announced once as the band began, ended at the release.
    EXPECT_EQ(2, events.observer.Count(1023));
}

TEST(TrackBody, APlainClickDeselectsClipsButCtrlKeepsThem)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 100);
    w.host.hasSelectedClips = true;
    BodyEvents events(*w.views->GetBody(track));
    events.Send(kGuiMouseLeftDown, 50, 10, kGuiKeyCtrl);
    events.Send(kGuiMouseLeftUp, 50, 10, kGuiKeyCtrl);
    EXPECT_EQ(0, events.observer.Count(1024));
    events.Send(kGuiMouseLeftDown, 50, 10);
    events.Send(kGuiMouseLeftUp, 50, 10);
    EXPECT_EQ(1, events.observer.Count(1024));
}

TEST(TrackBody, DoubleAndRightClicks)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 100);
    BodyEvents events(*w.views->GetBody(track));
    EXPECT_TRUE(events.Send(kGuiMouseLeftDoubleClick, 30, 10));
    EXPECT_EQ(1, events.observer.Count(1028));
    EXPECT_TRUE(events.Send(kGuiMouseRightUp, -5, 10));
    EXPECT_EQ(1, events.observer.Count(1044));
    ASSERT_EQ(1u, events.carets.size());
    EXPECT_EQ(0, events.carets[0].x) << "the caret never goes left of 0";
    EXPECT_EQ(1, events.carets[0].flags) << "the transport stays";
    // The track opens the body's menu for the right click.
    w.host.shownMenus.clear();
    track.Notify(1044, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"track_body"}, w.host.shownMenus);
}

TEST(TrackBody, TakeLanesShowTheirChannelsAndSeparators)
{
    ViewWorld w;
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio, 120);
    EXPECT_EQ("Ch 10", CTrackBody::ChannelLabel(9).toStdString());
    EXPECT_EQ("Ch 01", CTrackBody::ChannelLabel(0).toStdString());
    EXPECT_EQ("", CTrackBody::ChannelLabel(-1).toStdString());

    track.InsertLane(false, false, 0, false, -1, false, false);
    track.InsertLane(false, false, 1, false, -1, false, false);
    ASSERT_EQ(2, track.GetLaneCount());
    track.GetLane(0)->midiChannel = 9;
    track.SetHeight(120, true);
    EXPECT_EQ(60, track.GetLane(0)->bottom);
    CTrackBody& body = *w.views->GetBody(track);
    body.SetLaneLineColour(juce::Colours::red);
    body.SetLabelColour(juce::Colours::yellow);
    body.SetLabelFont(juce::Font(12.0f));
    body.SetSolidColour(RGB(0, 0, 0));
    const juce::Image image = body.createComponentSnapshot(juce::Rectangle<int>(0, 0, 400, 120), true, 1.0f);
    EXPECT_EQ(juce::Colours::red, image.getPixelAt(300, 60)) << "a line under the first lane";
    EXPECT_NE(juce::Colours::red, image.getPixelAt(300, 119)) << "none under the last";
    bool label = false;
    for (int x = 5; x < 40 && !label; ++x)
        for (int y = 20; y < 40 && !label; ++y)
            label = image.getPixelAt(x, y).getGreen() > 150 && image.getPixelAt(x, y).getRed() > 150;
    EXPECT_TRUE(label) << "the first lane's channel label";
    juce::File out(PV_TOOLKIT_TEST_OUTPUT);
    out.createDirectory();
    juce::FileOutputStream stream(out.getChildFile("track-body-lanes.png"));
    if (stream.openedOk())
    {
        stream.setPosition(0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
}

TEST(TrackBody, ARightClickBelowTheHeadersOpensTheAddTrackMenu)
{
    ViewWorld w;
    TrackHeaderHeader column(300, 400);
    EXPECT_EQ("track headers", column.getName().toStdString());
    const juce::MouseEvent e = ctltest::MouseAt(column, 100, 350);
    EXPECT_FALSE(column.OnMouse(kGuiMouseRightUp, POINT{100, 350}, 0, e));
    EXPECT_EQ(1, w.host.addTrackMenus);
    column.OnMouse(kGuiMouseLeftUp, POINT{100, 350}, 0, e);
    EXPECT_EQ(1, w.host.addTrackMenus);
}

TEST(TrackBody, HeaderDoubleClickShowsTheMixerPageOrSendsADoubleClick)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 100);
    CTrackHeader& header = *w.views->GetHeader(track);
    RecordingObserver observer({1021, 1043});
    track.AddObserver(&observer);
    const juce::MouseEvent e = ctltest::MouseAt(header, 100, 30);
    w.host.detailsPage = 0;
    EXPECT_TRUE(header.OnMouse(kGuiMouseLeftDoubleClick, POINT{100, 30}, 0, e));
    EXPECT_EQ(2, w.host.detailsPage);
    EXPECT_EQ(0, observer.Count(1021));
    EXPECT_TRUE(header.OnMouse(kGuiMouseLeftDoubleClick, POINT{100, 30}, 0, e));
    EXPECT_EQ(1, observer.Count(1021));
    w.host.shownMenus.clear();
    EXPECT_TRUE(header.OnMouse(kGuiMouseRightUp, POINT{100, 30}, 0, e));
    EXPECT_EQ(std::vector<std::string>{"track_menu"}, w.host.shownMenus);
    track.RemoveObserver(&observer);
}

TEST(TrackBody, BodyLaneButtonsHideWhenTheyRiseIntoTheHeaderControls)
{
    automationtest::LaneFactoryScope lanes;
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackSend, 120);
    ASSERT_NE(nullptr, track.hideLaneButton);
    ASSERT_NE(nullptr, track.addLaneButton);
    const std::int32_t laneID = track.GetAutomationLane(0)->GetLaneID();
    EXPECT_EQ(200000 + laneID, track.addLaneButton->GetControlId());
    EXPECT_EQ(300000 + laneID, track.hideLaneButton->GetControlId());
    EXPECT_EQ(297, track.hideLaneButton->GetRight());
    EXPECT_EQ(track.hideLaneButton->GetX(), track.addLaneButton->GetRight());
    EXPECT_TRUE(track.hideLaneButton->IsShown());

    track.SetHeight(track.GetMinHeight(false), false);
    EXPECT_LT(track.hideLaneButton->GetY(), w.views->GetHeaderControlsBottom(track));
    EXPECT_FALSE(track.hideLaneButton->IsShown());
    EXPECT_FALSE(track.addLaneButton->IsShown());
    track.SetHeight(200, false);
    EXPECT_TRUE(track.hideLaneButton->IsShown());

    // Without the effects and solo buttons and the fader the controls end at 6.
    track.fxButton->Hide();
    track.soloButton->Hide();
    track.volumeSlider->Hide();
    EXPECT_EQ(6, w.views->GetHeaderControlsBottom(track));
}

TEST(TrackBody, RegionViewsAreWalkedUpToTheMaster)
{
    ViewWorld w;
    audiotest::AudioTrack& master = w.Add(kTrackMaster);
    audiotest::AudioTrack& folder = w.Add(kTrackSubmix);
    audiotest::AudioTrack& child = w.Add(kTrackAudio);
    struct MasterList : trackstest::TestTrackList
    {
        CTrack* GetMasterTrack() const override { return masterTrack; }
        CTrack* masterTrack = nullptr;
    } list;
    list.parents[&child] = &folder;
    list.masterTrack = &master;
    Tracks().trackList = &list;
    RegionView* masterView = new RegionView();
    RegionView* folderView = new RegionView();
    master.regionView = masterView;
    folder.regionView = folderView;
    RebuildRegionViewsUpward(child);
    EXPECT_EQ(1, folderView->rebuilds);
    EXPECT_EQ(1, masterView->rebuilds);
    RebuildRegionViewsUpward(master);
    EXPECT_EQ(1, folderView->rebuilds);
    EXPECT_EQ(2, masterView->rebuilds) << "the master's walk ends at itself";
    EXPECT_EQ(20, GetRegionLanesHeight(folder));
    EXPECT_FALSE(IsTrackShown(child));
    Tracks().trackList = &w.project.list;
}

TEST(TrackBody, HeaderAndFrameTakeTheirOwnMouseEventsOnce)
{
    // An event that starts on the frame or header itself goes to the toolkit's
    // handler; relaying it back to the override would never end.
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 100);
    CTrackHeader& header = *w.views->GetHeader(track);
    CTrackHeaderFrame& frame = *w.views->GetFrame(track);
    const juce::MouseEvent onFrame = ctltest::MouseAt(frame, 10, 10);
    frame.mouseEnter(onFrame);
    frame.mouseMove(onFrame);
    frame.mouseExit(onFrame);
    EXPECT_FALSE(frame.IsForwarding());

    w.host.shownMenus.clear();
    const juce::MouseEvent right = MakeMouseEvent(header, 100, 30, juce::ModifierKeys::rightButtonModifier);
    header.mouseEnter(right);
    header.mouseDown(right);
    header.mouseUp(right);
    EXPECT_EQ(std::vector<std::string>{"track_menu"}, w.host.shownMenus);
}
