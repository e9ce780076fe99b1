// The track's menus item by item per kind, the height presets and their
// cycle, and the commands of the menus.
#include "TrackViewTestSupport.h"

#include "../../tracks/AutomationTestSupport.h"

#include "TrackMenus.h"

#include "CProject.h"

#include "controls/GuiButton.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

using viewtest::Contains;
using viewtest::MenuIds;
using viewtest::MenuOutline;
using viewtest::ViewWorld;

namespace
{
// A preview track offers only what its kind adds.
class PreviewTrack : public audiotest::AudioTrack
{
public:
    PreviewTrack() : AudioTrack(kTrackPreview) {}
    bool AcceptsClips() const override { return true; }
};
}

TEST(TrackMenus, BaseAvailabilityByKind)
{
    struct Case
    {
        int id;
        int kind;
        bool acceptsClips;
        bool expected;
    };
    const Case cases[] = {
        {14014, kTrackAudio, false, true},   {14014, kTrackPreview, false, false}, {1, kTrackSend, false, true},
        {1, kTrackPreview, true, false},     {8, kTrackAudio, false, false},       {8, kTrackPreview, true, true},
        {14038, kTrackAudio, false, true},   {14038, kTrackMaster, false, false},  {14038, kTrackOutput, false, false},
        {14038, kTrackVideo, false, false},  {14038, kTrackText, false, false},    {12005, kTrackAudio, false, true},
        {14021, kTrackAudio, false, false},  {99999, kTrackAudio, false, false},   {14085, kTrackMIDI, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsBaseTrackCommandAvailable(c.kind, c.acceptsClips, false, c.id))
            << "id " << c.id << " kind " << c.kind;
    EXPECT_FALSE(IsBaseTrackCommandAvailable(kTrackAudio, false, true, 12005)) << "crop with the panel focused";
}

TEST(TrackMenus, HeaderMenuOfAnAudioTrackAndOfAPreviewTrack)
{
    ViewWorld w;
    CTrack& audio = w.AddShown(kTrackAudio);
    VyoPopupMenu menu("track_menu");
    audio.BuildTrackMenu(menu);
    const std::vector<std::string> outline = MenuOutline(menu);
    const std::vector<int> ids = MenuIds(menu);
    for (int id : {14014, 14063, 14064, 14065, 14068, 14069, 14070, 14071, 14007, 14013, 14017, 14020, 14048, 14052,
                   14053, 40005})
        EXPECT_TRUE(Contains(ids, id)) << id;
    // The kind adds 14066 and 14015 itself; the base offers neither.
    EXPECT_FALSE(Contains(ids, 14015));
    EXPECT_EQ("[insert_tracks", outline.front());
    EXPECT_NE(std::find(outline.begin(), outline.end(), "[track_color"), outline.end());
    EXPECT_NE(std::find(outline.begin(), outline.end(), "colours:22000"), outline.end());
    EXPECT_NE(std::find(outline.begin(), outline.end(), "[props_menu"), outline.end());
    EXPECT_EQ("]", outline.back());

    w.tracks.push_back(std::make_unique<PreviewTrack>());
    CTrack& preview = *w.tracks.back();
    w.project.list.AddTrack(&preview, false);
    preview.CreateTrackGui();
    VyoPopupMenu previewMenu("track_menu");
    preview.BuildTrackMenu(previewMenu);
    const std::vector<std::string> previewOutline = MenuOutline(previewMenu);
    // Only the take-lane sub-menu and the help remain.
    ASSERT_FALSE(previewOutline.empty());
    EXPECT_EQ("[lanes_menu", previewOutline.front());
    EXPECT_EQ(std::find(previewOutline.begin(), previewOutline.end(), "[props_menu"), previewOutline.end());
    EXPECT_EQ(std::find(previewOutline.begin(), previewOutline.end(), "[insert_tracks"), previewOutline.end());
    EXPECT_NE(std::find(previewOutline.begin(), previewOutline.end(), "[Help"), previewOutline.end());
    EXPECT_FALSE(Contains(MenuIds(previewMenu), 14014));
}

TEST(TrackMenus, DeleteReadsPluralWithTwoSelectedTracksAndFreezeFollowsTheState)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    auto textOf = [&](int id) {
        VyoPopupMenu menu("track_menu");
        track.BuildTrackMenu(menu);
        for (int i = 0; i < menu.NumEntries(); ++i)
            if (const TPopupMenuItem* item = menu.GetEntry(i).item; item != nullptr && item->id == id)
                return item->text.toStdString();
        return std::string();
    };
    w.host.selectedCount = 1;
    EXPECT_EQ("Delete Track", textOf(14014));
    w.host.selectedCount = 2;
    EXPECT_EQ("Delete Tracks", textOf(14014));
    EXPECT_EQ("Freeze Track", textOf(14070));
    track.frozen = true;
    EXPECT_EQ("Unfreeze Track", textOf(14070));
}

TEST(TrackMenus, HeightPresetsAndTheirCycle)
{
    struct Preset
    {
        int command;
        int kind;
        int height;
    };
    for (const Preset& p : {Preset{14048, kTrackAudio, 30}, Preset{14049, kTrackAudio, 50}, Preset{14049, kTrackSubmix, 100},
                            Preset{14050, kTrackMIDI, 135}, Preset{14050, kTrackSend, 185}, Preset{14051, kTrackMaster, 256},
                            Preset{14052, kTrackAudio, 0}})
        EXPECT_EQ(p.height, TrackHeightPreset(p.command, p.kind)) << p.command << " kind " << p.kind;
    struct Cycle
    {
        int height;
        int next;
    };
    for (const Cycle& c : {Cycle{30, 14049}, Cycle{49, 14049}, Cycle{50, 14050}, Cycle{134, 14050}, Cycle{135, 14051},
                           Cycle{255, 14051}, Cycle{256, 14048}, Cycle{700, 14048}})
        EXPECT_EQ(c.next, NextHeightPresetCommand(c.height)) << c.height;
    EXPECT_EQ(12, GroupPaletteIndex(3, 14));
    EXPECT_EQ(2, GroupPaletteIndex(4, 14));
}

TEST(TrackMenus, CycleSizeOnA135HighTrackAsksForExtraLarge)
{
    ViewWorld w;
    CProject project;
    Tracks().project = &project;
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio, 135);
    ASSERT_EQ(135, track.GetBodyFrameHeight());
    w.Select(track);
    track.OnCommand(14052);
    EXPECT_EQ(std::vector<int>{14051}, w.host.heightPresets);
    // An unselected track takes the preset itself.
    track.selected = false;
    track.OnCommand(14048);
    EXPECT_EQ(track.GetMinHeight(true), track.GetHeaderFrame()->getHeight());
    Tracks().project = nullptr;
}

TEST(TrackMenus, PresetsAndColoursGoToTheSelectedTracks)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    track.OnCommand(14026);
    track.OnCommand(14035);
    track.OnCommand(14039);
    track.OnCommand(14043);
    track.OnCommand(14047);
    EXPECT_EQ((std::vector<double>{2.0, 0.2}), w.host.volumes);
    EXPECT_EQ((std::vector<double>{-1.0, 0.0, 1.0}), w.host.pans);

    const juce::Colour before = track.GetColour();
    track.selected = true;
    track.OnCommand(22002);
    EXPECT_EQ(std::vector<int>{2}, w.host.colours);
    EXPECT_EQ(before, track.GetColour()) << "a selected track is coloured with the selection";
    track.selected = false;
    track.OnCommand(22004);
    EXPECT_EQ(TrackColourPalette()[4], track.GetColour());

    track.OnCommand(14007);
    track.OnCommand(14012);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{kTrackAudio, 1}, {kTrackSubmix, 1}}), w.host.inserts);
}

TEST(TrackMenus, BodyMenuRowsAndItsSeparators)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    VyoPopupMenu menu("track_body");
    w.views->FillTrackBodyMenu(track, 0, false, menu);
    const std::vector<std::string> outline = MenuOutline(menu);
    const std::vector<std::string> start(outline.begin(), outline.begin() + 8);
    EXPECT_EQ((std::vector<std::string>{"row:12002", "row:12003", "row:12004", "row:12005", "row:12006", "-",
                                        "#Insert Track", "row:14007"}),
              start);
    for (int id : {14008, 14010, 14011, 14012, 14013, 14009, 27002, 27007, 12007})
        EXPECT_TRUE(Contains(MenuIds(menu), id)) << id;
    EXPECT_FALSE(Contains(MenuIds(menu), 14085));
    EXPECT_FALSE(Contains(MenuIds(menu), 40016));

    VyoPopupMenu panelMenu("track_body");
    w.views->FillTrackBodyMenu(track, 0, true, panelMenu);
    EXPECT_TRUE(Contains(MenuIds(panelMenu), 14085));
    EXPECT_TRUE(Contains(MenuIds(panelMenu), 40016));
}

TEST(TrackMenus, LaneMenuFromTheHeaderOrTheBody)
{
    automationtest::LaneFactoryScope lanes;
    ViewWorld w;
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio);
    ASSERT_GE(track.GetAutomationLaneCount(), 1);
    automationtest::Lane(track, 0)->target = {kAutoSend, 0, 1};

    VyoPopupMenu header("auto_body");
    w.views->FillAutomationLaneMenu(track, 0, false, header);
    const std::vector<int> headerIds = MenuIds(header);
    EXPECT_FALSE(Contains(headerIds, 12002));
    EXPECT_FALSE(Contains(headerIds, 14054));
    EXPECT_TRUE(Contains(headerIds, 14088));
    EXPECT_TRUE(Contains(headerIds, 14090));
    EXPECT_TRUE(Contains(headerIds, 17039));

    VyoPopupMenu body("auto_body");
    w.views->FillAutomationLaneMenu(track, 0, true, body);
    const std::vector<int> bodyIds = MenuIds(body);
    for (int id : {12002, 12006, 14054, 14056, 15037, 15044, 13035, 13036, 13037, 17039, 40007})
        EXPECT_TRUE(Contains(bodyIds, id)) << id;
    EXPECT_FALSE(Contains(bodyIds, 14088));

    // A volume lane's header offers no send kinds.
    automationtest::Lane(track, 0)->target = {kAutoVolume, 0, 0};
    VyoPopupMenu volume("auto_body");
    w.views->FillAutomationLaneMenu(track, 0, false, volume);
    EXPECT_FALSE(Contains(MenuIds(volume), 14088));
}

TEST(TrackMenus, ClearWithRangesRemovesOnlyThePointsInside)
{
    automationtest::LaneFactoryScope lanes;
    ViewWorld w;
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio);
    automationtest::TestLane* lane = automationtest::Lane(track, 0);
    ASSERT_NE(nullptr, lane);
    CTrackEnvelope* envelope = track.CreateVolumeAutomation(track.GetEngineTrack());
    ASSERT_NE(nullptr, envelope);
    lane->AttachEnvelope(envelope);
    for (double t : {500.0, 1500.0, 2500.0})
    {
        CTrackEnvelopePoint point;
        point.Time = t;
        point.Value = 0.5;
        if (t == 1500.0)
        {
            point.LineType = TrackEnvLineCurve;
            point.PivotY = 0.2;
        }
        track.AddOrEditEnvelopePoint(point, {kAutoVolume, 0, 0});
    }
    const int before = envelope->GetNumPoints();
    lane->ranges = {{400.0, 600.0}, {2400.0, 2600.0}};
    const int undoBefore = w.undo.NumUndoNodes();
    EXPECT_TRUE(w.views->OnAutomationCommand(track, 14054, 0));
    EXPECT_EQ(before - 2, envelope->GetNumPoints());
    std::vector<double> times;
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
        times.push_back(envelope->GetPointAtIndex(i)->Time);
    EXPECT_NE(std::find(times.begin(), times.end(), 1500.0), times.end());
    EXPECT_GT(w.undo.NumUndoNodes(), undoBefore);

    // Invert mirrors the rest in the envelope's range.
    lane->ranges.clear();
    w.views->OnAutomationCommand(track, 14056, 0);
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
        if (envelope->GetPointAtIndex(i)->Time == 1500.0)
        {
            EXPECT_DOUBLE_EQ(envelope->GetMinValue() + envelope->GetMaxValue() - 0.5, envelope->GetPointAtIndex(i)->Value);
            // The curve bends the other way.
            EXPECT_DOUBLE_EQ(0.8, envelope->GetPointAtIndex(i)->PivotY);
        }
}

TEST(TrackMenus, HeaderRightClickOpensTheMenuOfWhatItHits)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    automationtest::LaneFactoryScope lanes;
    ViewWorld w;
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio, 120);
    viewtest::ArrangementStrip strip({&track});
    strip.setTopLeftPosition(50, 50);
    strip.addToDesktop(0);
    strip.setVisible(true);
    ctltest::RunMessageLoop(200, [&]() { return strip.isShowing(); });
    ASSERT_NE(nullptr, track.volumeSlider);
    ASSERT_NE(nullptr, track.panSlider);

    std::vector<int> offered;
    w.host.onMenu = [&](VyoPopupMenu& menu) { offered = MenuIds(menu); };
    struct Case
    {
        const char* what;
        juce::Point<int> at;
        const char* menu;
        int item;
    } cases[] = {
        {"volume slider", track.volumeSlider->getScreenBounds().getCentre(), "track_volume", 14025},
        {"pan slider", track.panSlider->getScreenBounds().getCentre(), "track_pan", 14038},
        {"header", w.views->GetHeader(track)->getScreenPosition() + juce::Point<int>(2, 2), "track_menu", 0},
    };
    for (const Case& c : cases)
    {
        w.host.shownMenus.clear();
        offered.clear();
        POINT at{c.at.x, c.at.y};
        track.Notify(1043, &at, nullptr);
        ASSERT_EQ(1u, w.host.shownMenus.size()) << c.what;
        EXPECT_EQ(c.menu, w.host.shownMenus[0]) << c.what;
        if (c.item != 0)
            EXPECT_TRUE(Contains(offered, c.item)) << c.what;
    }
    strip.removeFromDesktop();
}

TEST(TrackMenus, TheInputChooserOpensTheArmMenuAndKeepsItsPin)
{
    class ArmingTrack : public audiotest::AudioTrack
    {
    public:
        ArmingTrack() : AudioTrack(kTrackAudio) {}
        void FillArmMenu(VyoPopupMenu& menu) override { menu.AddCommandItem(4242, "input", ""); }
        bool OnArmMenuCommand(int id) override
        {
            chosen.push_back(id);
            return true;
        }
        std::vector<int> chosen;
    };
    ViewWorld w;
    ArmingTrack track;
    w.project.list.AddTrack(&track, false);
    track.CreateTrackGui();
    std::vector<int> offered;
    bool stayOpen = true;
    w.host.onMenu = [&](VyoPopupMenu& menu) {
        offered = MenuIds(menu);
        menu.SetStayOpenButton(true, stayOpen, "menu pin switch");
    };
    w.host.menuResult = 4242;
    track.Notify(1001, reinterpret_cast<void*>(static_cast<std::intptr_t>(15)), nullptr);
    ASSERT_EQ(std::vector<std::string>{"arm_menu"}, w.host.shownMenus);
    // It opens below the input chooser, not at the mouse.
    ASSERT_NE(nullptr, track.armChooserButton);
    ASSERT_EQ(1u, w.host.menuAnchors.size());
    EXPECT_EQ(static_cast<juce::Component*>(track.armChooserButton), w.host.menuAnchors[0]);
    EXPECT_TRUE(Contains(offered, 4242));
    EXPECT_EQ(std::vector<int>{4242}, track.chosen);
    EXPECT_TRUE(w.views->GetArmMenuPin());
    // Nothing chosen: no command.
    w.host.menuResult = 0;
    stayOpen = false;
    track.Notify(1001, reinterpret_cast<void*>(static_cast<std::intptr_t>(15)), nullptr);
    EXPECT_EQ(1u, track.chosen.size());
    EXPECT_FALSE(w.views->GetArmMenuPin());
    w.project.list.tracks.clear();
}
