// The time control, the marker list rows and the info panel around them,
// against a recording marker list; the panel's screenshot goes to the test output.
#include "../controls/ControlsTestSupport.h"
#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiEditSpin.h"
#include "editorcontrols/CInfoPanel.h"
#include "editorcontrols/GuiMarkerListItem.h"
#include "editorcontrols/GuiTimeControl.h"
#include "utilities/CUndoMgr.h"
#include "valuecontrols/CMIDIMapGUIButton.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Tempo map: adjusted time = real time; 120 bpm 4/4 (a beat is 500 ms).
struct MarkerList : IMarkerListHost
{
    CUndoMgr undo;
    std::vector<int> selected;
    std::vector<std::pair<TMarkerRecord, int>> applied;
    std::vector<TMarkerRecord> changed;
    bool loop = false, playing = false, timeGrid = true;
    std::vector<std::pair<double, double>> loops;
    std::vector<int> wentTo;
    std::vector<double> movedTo;
    int selectOnlyCalls = 0;

    bool IsMarkerSelected(int id) override { return std::find(selected.begin(), selected.end(), id) != selected.end(); }
    void AddToSelection(int id) override { selected.push_back(id); }
    void SelectOnly(int id) override
    {
        selected = {id};
        ++selectOnlyCalls;
    }
    void DeleteSelectedMarkers() override {}
    void ApplyToSelectedMarkers(const TMarkerRecord& r, int field) override { applied.push_back({r, field}); }
    void ShowMarkerMenu(juce::Point<int>, int) override {}
    void SetSelectedMarkersColour(COLORREF) override {}
    std::vector<juce::uint32> GetTrackPalette() override { return {0xFFFF0000, 0xFF00FF00}; }
    double GetTempoAdjustedTime(double t) override { return t; }
    double GetRealTime(double t) override { return t; }
    void GetMeasureAndBeat(double t, int& measure, int& beat, double& fraction) override
    {
        const double beats = t / 500.0;
        measure = static_cast<int>(beats / 4) + 1;
        beat = static_cast<int>(beats) % 4 + 1;
        fraction = beats - std::floor(beats);
    }
    double GetTimeAtMeasureAndBeat(int measure, int beat, double fraction) override
    {
        return ((measure - 1) * 4 + (beat - 1) + fraction) * 500.0;
    }
    double GetTempoAtTime(double) override { return 0.0; }
    int GetKeyAtTime(double) override { return 3; }
    void GetTimeSignatureAtTime(double, int& n, int& d) override
    {
        n = 4;
        d = 4;
    }
    bool GridShowsTime() override { return timeGrid; }
    void ChangeTempoMarker(const TMarkerRecord& r) override { changed.push_back(r); }
    CUndoMgr* GetUndoManager() override { return &undo; }
    bool IsLoopOn() override { return loop; }
    void SetLoopRegion(double a, double b) override { loops.push_back({a, b}); }
    double GetNextMarkerTime(int) override { return 9000.0; }
    void GoToMarker(int id) override { wentTo.push_back(id); }
    void GoToMarkerById(int id) override { wentTo.push_back(id); }
    void QueueEditMarker(int) override {}
    bool IsPlaying() override { return playing; }
    void MoveToMarker(double t) override { movedTo.push_back(t); }
};

TMarkerRecord Marker(int id, double time)
{
    TMarkerRecord r;
    r.id = id;
    r.eventTime = r.markerTime = time;
    r.name = "Verse";
    r.colour = RGB(200, 80, 40);
    return r;
}

std::string Fields(const GuiTimeControl& c)
{
    return std::string(c.GetField(0)->GetText()) + ":" + c.GetField(1)->GetText() + ":" + c.GetField(2)->GetText();
}

class Markers : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ctltest::UseDefaultSkin()); }
};
} // namespace

TEST_F(Markers, TimeControlFixesTypedValuesAndReportsOnlyChanges)
{
    GuiTimeControl control(531, "iw-time-background", GetSmallControlFont(), juce::Colours::white,
                           juce::Colours::black, 76, 22);
    EXPECT_EQ(control.GetField(0)->GetWidth(), 76 / 3 - 5);
    EXPECT_EQ(control.GetField(1)->GetX(), 1 + (76 / 3 - 5) + 6);
    RecordingObserver seen({kNotifyTimeControlChanged});
    control.AddObserver(&seen);
    const int values[3] = {1, 2, 3};
    control.SetValues(values);
    EXPECT_EQ(Fields(control), "1:2:3");
    const char mask[3] = {0, 1, 0};
    control.SetValues(values, mask);
    EXPECT_EQ(Fields(control), "1:-:3");
    control.SetValues(values);

    // An edit that changed nothing sends nothing; seconds 75 become 59.
    control.GetField(0)->SendEndEditNotification();
    EXPECT_EQ(seen.Count(kNotifyTimeControlChanged), 0);
    control.GetField(1)->SetText("75");
    control.GetField(1)->SendEndEditNotification();
    EXPECT_EQ(Fields(control), "1:59:3");
    ASSERT_EQ(seen.Count(kNotifyTimeControlChanged), 1);
    EXPECT_EQ(seen.datas.back(), 531);
    EXPECT_EQ(control.GetValue(1), 59);

    // Musical mode: a measure never below 1.
    control.SetTimeMode(false);
    const int musical[3] = {1, 1, 0};
    control.SetValues(musical);
    control.Step(1, -1);
    EXPECT_EQ(Fields(control), "1:4:0");
    control.Step(0, -1);
    EXPECT_EQ(control.GetFieldValue(0), 1);
    control.SetEnabled(false);
    EXPECT_FALSE(control.GetField(0)->IsShown());
    control.SetEnabled(true);
    EXPECT_TRUE(control.GetField(2)->IsShown());
    control.RemoveObserver(&seen);
}

TEST_F(Markers, TimeFieldsSplitExactly)
{
    struct Case
    {
        double adjusted;
        int m, s, ms;
    } cases[] = {{61000.0, 1, 1, 0}, {59999.5, 0, 59, 999}, {0.0, 0, 0, 0}, {3723456.0, 62, 3, 456}};
    for (const Case& c : cases)
    {
        int f[3];
        GuiMarkerListItem::SplitTime(c.adjusted, f);
        EXPECT_EQ(f[0], c.m) << c.adjusted;
        EXPECT_EQ(f[1], c.s) << c.adjusted;
        EXPECT_EQ(f[2], c.ms) << c.adjusted;
    }
}

TEST_F(Markers, RowFieldsAcceptOnlyMeaningfulValues)
{
    MarkerList list;
    GuiMarkerListItem first(1, &list);
    first.BuildControls(Marker(1, 0.0));
    EXPECT_EQ(first.GetDeleteButton(), nullptr);   // the marker at the start stays
    GuiMarkerListItem row(2, &list);
    row.BuildControls(Marker(2, 61000.0));
    ASSERT_NE(row.GetDeleteButton(), nullptr);
    EXPECT_EQ(Fields(*row.GetPositionControl()), "1:1:0");
    EXPECT_STREQ(row.GetNameField()->GetText(), "Verse");

    // Time signature of a marker without one: 2..32 only.
    struct Case
    {
        int field;
        const char* typed;
        bool accepted;
        int numerator, denominator;
    } cases[] = {
        {GuiMarkerListItem::kNumeratorId, "1", false, 0, 0},
        {GuiMarkerListItem::kNumeratorId, "33", false, 0, 0},
        {GuiMarkerListItem::kNumeratorId, "3", true, 3, 4},    // the denominator in force
        {GuiMarkerListItem::kDenominatorId, "5", true, 3, 8},  // the next power of two
        {GuiMarkerListItem::kDenominatorId, "64", true, 3, 32},
        {GuiMarkerListItem::kNumeratorId, "40", true, 32, 32}, // with a signature: at most 32
        {GuiMarkerListItem::kDenominatorId, "x", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        const size_t before = list.applied.size();
        CEditTextPanel* field = c.field == GuiMarkerListItem::kNumeratorId ? row.GetNumeratorField()
                                                                           : row.GetDenominatorField();
        field->SetText(c.typed);
        field->SendEndEditNotification();
        ASSERT_EQ(list.applied.size(), before + (c.accepted ? 1 : 0)) << c.typed;
        if (!c.accepted)
            continue;
        EXPECT_EQ(list.applied.back().second, c.field);
        EXPECT_EQ(list.applied.back().first.numerator, c.numerator) << c.typed;
        EXPECT_EQ(list.applied.back().first.denominator, c.denominator) << c.typed;
        EXPECT_TRUE(list.applied.back().first.hasTimeSignature);
    }
    // A refused value puts the marker's own values back.
    EXPECT_STREQ(row.GetNumeratorField()->GetText(), "32");

    // Tempo: 10 becomes 20, 500 becomes 400, 0 removes the tempo change.
    for (auto [typed, tempo, has] : {std::make_tuple("10", 20.0, true), std::make_tuple("500", 400.0, true),
                                     std::make_tuple("0", 0.0, false)})
    {
        row.GetTempoSpin()->GetField()->SetText(typed);
        row.Notify(kNotifySpinChanged, nullptr, row.GetTempoSpin());
        EXPECT_DOUBLE_EQ(list.applied.back().first.tempo, tempo) << typed;
        EXPECT_EQ(list.applied.back().first.hasTempo, has) << typed;
        EXPECT_EQ(list.applied.back().second, GuiMarkerListItem::kTempoId);
    }
}

TEST_F(Markers, RowClicksPlaySelectAndWriteWithUndo)
{
    KYRGuiWindow window{"marker row"};
    MarkerList list;
    GuiMarkerListItem row(2, &list);
    row.BuildControls(Marker(2, 4000.0));
    window.AddChild(&row, 0, 0);

    list.loop = true;
    row.GetPlayButton()->SendClick();
    ASSERT_EQ(list.loops.size(), 1u);
    EXPECT_EQ(list.loops[0], std::make_pair(4000.0, 9000.0));
    EXPECT_EQ(list.wentTo, std::vector<int>{2});

    // While the transport plays a click only selects.
    list.playing = true;
    row.OnMouse(kGuiMouseLeftUp, POINT{200, 30}, 0, ctltest::MouseAt(row, 200, 30));
    EXPECT_EQ(list.selected, std::vector<int>{2});
    EXPECT_TRUE(list.movedTo.empty());
    list.playing = false;
    row.OnMouse(kGuiMouseLeftUp, POINT{200, 30}, 0, ctltest::MouseAt(row, 200, 30));
    EXPECT_EQ(list.movedTo, std::vector<double>{4000.0});

    // A new position in beats: measure 3, beat 2 is 4.5 beats... at 120 bpm 5500 ms.
    list.timeGrid = false;
    row.UpdateFromMarker(row.GetRecord());
    GuiTimeControl* position = row.GetPositionControl();
    EXPECT_EQ(Fields(*position), "3:1:0");
    position->GetField(1)->SetText("2");
    position->GetField(1)->SendEndEditNotification();
    ASSERT_EQ(list.changed.size(), 1u);
    EXPECT_DOUBLE_EQ(list.changed[0].eventTime, 4500.0);
    row.GetNameField()->SetText("Chorus");
    row.GetNameField()->SendEndEditNotification();
    ASSERT_EQ(list.changed.size(), 2u);
    EXPECT_EQ(list.changed[1].name, "Chorus");
    window.RemoveChild(&row);
}

namespace
{
struct PanelHost : IInfoPanelHost
{
    MarkerList list;
    std::vector<std::unique_ptr<GuiMarkerListItem>> rows;
    bool recording = false, markerHere = false, listVisible = true;
    int added = 0;
    KYRGuiObject* CreateMarkerList(int width, int height) override
    {
        auto* holder = new KYRGuiObject(width, height);
        holder->SetTransparent(true);
        for (int i = 0; i < 3; ++i)
        {
            rows.push_back(std::make_unique<GuiMarkerListItem>(i + 1, &list));
            TMarkerRecord r = Marker(i + 1, i * 8000.0);
            r.name = i == 0 ? "Intro" : i == 1 ? "Verse" : "Chorus";
            r.colour = i == 0 ? RGB(60, 140, 220) : i == 1 ? RGB(200, 80, 40) : RGB(90, 180, 90);
            r.hasTempo = i == 1;
            r.tempo = 128.0;
            r.hasTimeSignature = i == 2;
            r.numerator = 3;
            r.denominator = 4;
            rows.back()->BuildControls(r);
            rows.back()->SetSelected(i == 1);
            holder->AddChild(rows.back().get(), 4, 4 + i * (GuiMarkerListItem::kHeight + 4));
        }
        return holder;
    }
    void SetMarkerListVisible(bool visible) override { listVisible = visible; }
    bool IsRecording() override { return recording; }
    void AddMarker() override { ++added; }
    bool IsMarkerAtPlaybackPosition() override { return markerHere; }
};
} // namespace

TEST_F(Markers, InfoPanelAddsMarkersAndKeepsItsButtonInStep)
{
    KYRGuiWindow window{"info panel"};
    PanelHost host;
    CInfoPanel panel(&host);
    panel.Initialize();
    window.AddChild(&panel, 0, 0);
    ASSERT_NE(panel.GetMarkerList(), nullptr);
    EXPECT_EQ(panel.GetMarkerList()->GetWidth(), 270);
    EXPECT_EQ(panel.GetMarkerList()->GetHeight(), 300 - 20 - 20);
    EXPECT_FALSE(panel.GetTabButton()->IsEnabled());
    EXPECT_EQ(panel.GetAddMarkerButton()->GetMappingTarget(), CInfoPanel::kAddMarkerCommand);

    panel.GetAddMarkerButton()->SendClick();
    EXPECT_EQ(host.added, 1);
    EXPECT_TRUE(panel.IsTimerActive());
    host.recording = true;
    panel.GetAddMarkerButton()->SendClick();
    EXPECT_EQ(host.added, 1);   // nothing while recording
    panel.OnTimer(CInfoPanel::kTimerId);
    EXPECT_FALSE(panel.GetAddMarkerButton()->IsEnabled());
    host.recording = false;
    panel.OnTimer(CInfoPanel::kTimerId);
    EXPECT_TRUE(panel.GetAddMarkerButton()->IsEnabled());
    host.markerHere = true;
    panel.OnTimer(CInfoPanel::kTimerId);
    EXPECT_FALSE(panel.GetAddMarkerButton()->IsEnabled());
    host.markerHere = false;
    panel.OnTimer(CInfoPanel::kTimerId);

    panel.SetSize(300, 400);
    EXPECT_EQ(panel.GetCloseButton()->GetX(), 300 - panel.GetCloseButton()->GetWidth() - 3);
    EXPECT_EQ(panel.GetMarkerList()->GetHeight(), 380 - 20 + 1);

    if (ctltest::HaveDisplay())
    {
        window.Resize(300, 400);
        const juce::Image shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
        juce::File file = ctltest::OutputFolder().getChildFile("toolkit-editor-info-panel.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        ASSERT_TRUE(png.writeImageToStream(shot, out));
    }

    GuiButton* close = panel.GetCloseButton();
    close->SendClick();
    EXPECT_FALSE(host.listVisible);
    window.RemoveChild(&panel);
}
