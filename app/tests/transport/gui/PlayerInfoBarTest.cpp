// The position display over a real tempo map and a recording ruler: tap
// tempo, the step buttons (also at the marker on the shown time itself), the
// edit ranges of typed values, the display's fixed digit cells and text split,
// the tempo field on a ramp and during a recording, and a screenshot.
#include "TransportGuiSupport.h"

#include "PlayerInfoBar.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/ToolkitControlFactory.h"
#include "menus/VyoPopupMenu.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"
#include "utilities/Observable.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct Edit
{
    std::string what;
    double time;
    double a;
    double b;
};

// What the ruler records for an edit (the test only counts them).
struct EditAtom : CUndoAtom
{
};

struct Ruler : transport::IPlayerInfoHost
{
    TempoMap map;
    CUndoMgr undo;
    std::unique_ptr<TempoEnvelope> envelope;
    bool recording = false;
    int menus = 0;
    std::vector<Edit> edits;

    TempoMap& GetTempoMap() override { return map; }
    TempoEnvelope* GetTempoEnvelope() override { return envelope.get(); }
    std::string FormatPosition(double real) override
    {
        const int ms = static_cast<int>(real);
        char text[64];
        std::snprintf(text, sizeof text, "%d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                      ms % 1000);
        return text;
    }
    bool IsRecording() override { return recording; }
    CUndoMgr& GetUndoManager() override { return undo; }
    void Record(const char* what, double t, double a, double b)
    {
        edits.push_back({what, t, a, b});
        undo.AddUndoNode(new EditAtom);
    }
    void SetTempoAt(double t, double tempo) override { Record("tempo", t, tempo, 0); }
    void SetTimeSignatureAt(double t, int n, int d) override { Record("timesig", t, n, d); }
    void SetKeyAt(double t, int key) override { Record("key", t, key, 0); }
    void SetScaleAt(double t, int scale) override { Record("scale", t, scale, 0); }
    void ShowTransportMenu() override { ++menus; }
};

struct PlayerInfoFixture : ::testing::Test
{
    void SetUp() override
    {
        if (!ctltest::HaveDisplay())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(transportgui::PrepareToolkit());
        parent = std::make_unique<KYRGuiObject>(600, 60);
        bar = std::make_unique<CPlayerInfoBar>(ruler, nullptr);
        parent->AddChild(bar.get(), 0, 10);
    }
    void TearDown() override
    {
        bar.reset();
        parent.reset();
    }
    std::string Field(int id) { return bar->GetField(id)->GetText(); }
    std::string LastUndoName() { return ruler.undo.GetUndoSetName() ? ruler.undo.GetUndoSetName() : ""; }

    Ruler ruler;
    std::unique_ptr<KYRGuiObject> parent;
    std::unique_ptr<CPlayerInfoBar> bar;
};
} // namespace

TEST(PlayerInfoCells, FixedCellsOfTheUsualWidths)
{
    const transport::PositionCells c = transport::ComputePositionCells(47, 28);
    EXPECT_EQ(c.restRight, 92);
    EXPECT_EQ(c.colonX, 92);
    EXPECT_EQ(c.colonWidth, 6);
    EXPECT_EQ(c.seconds1X, 98);
    EXPECT_EQ(c.seconds1Width, 14);
    EXPECT_EQ(c.seconds2X, 112);
    EXPECT_EQ(c.seconds2Width, 14);
    EXPECT_EQ(c.dotX, 126);
    EXPECT_EQ(c.dotWidth, 6);
    EXPECT_EQ(c.fraction1X, 132);
    EXPECT_EQ(c.fraction1Width, 15);
    EXPECT_EQ(c.fraction2X, 147);
    EXPECT_EQ(c.fraction2Width, 15);
    EXPECT_EQ(c.fraction3X, 162);
    EXPECT_EQ(c.fraction3Width, 15);
    // Before the first split nothing is reserved for a fraction.
    const transport::PositionCells none = transport::ComputePositionCells(0, 0);
    EXPECT_EQ(none.fraction1Width + none.fraction2Width + none.fraction3Width, 0);
    EXPECT_EQ(none.dotX, 173);
}

TEST(PlayerInfoScales, NamesByScaleNumber)
{
    EXPECT_STREQ(transport::ScaleLongKey(0), "PLVS_Chromatic");
    EXPECT_STREQ(transport::ScaleShortKey(8), "PLVS_Blues_Short");
    EXPECT_EQ(transport::ScaleLongKey(9), nullptr);
    EXPECT_STREQ(transport::ScaleShortKey(10), "PLVS_Drums_Short");
    EXPECT_EQ(transport::ScaleShortKey(11), nullptr);
    EXPECT_EQ(transport::ScaleShortKey(-1), nullptr);
}

TEST_F(PlayerInfoFixture, DisplaySplitsThePositionAndShowsTheMarkerInForce)
{
    ruler.map.AddTempoEvent(10000.0, true, 90.5, true, 3, true, 6, 8, 0, true, -1, palScaleMinor);
    bar->UpdateDisplay(3723456.0, false);
    EXPECT_EQ(bar->GetPositionText(), "1:02:03.456");
    EXPECT_EQ(bar->GetFractionDigits(), "456");
    EXPECT_EQ(bar->GetSecondsDigits(), "03");
    EXPECT_EQ(bar->GetBeforeColon(), "1:02");
    EXPECT_EQ(bar->GetFractionWidth(), CPlayerInfoBar::kFractionCellWidth);
    EXPECT_EQ(bar->GetSecondsWidth(), CPlayerInfoBar::kSecondsCellWidth);
    EXPECT_EQ(Field(CPlayerInfoBar::kTempoId), "90.5");
    EXPECT_EQ(Field(CPlayerInfoBar::kNumeratorId), "6");
    EXPECT_EQ(Field(CPlayerInfoBar::kDenominatorId), "8");
    EXPECT_EQ(Field(CPlayerInfoBar::kKeyId), "C");
    EXPECT_STREQ(bar->GetChildButton(CPlayerInfoBar::kScaleId)->GetCaption(), "Min");

    bar->UpdateDisplay(0.0, true);
    EXPECT_EQ(Field(CPlayerInfoBar::kTempoId), "120.0");
    EXPECT_EQ(Field(CPlayerInfoBar::kKeyId), "A");
    EXPECT_STREQ(bar->GetChildButton(CPlayerInfoBar::kScaleId)->GetCaption(), "Chr");
}

TEST_F(PlayerInfoFixture, TapsShowTheMeanOfTheLastIntervalsAndStoreOnce)
{
    bar->UpdateDisplay(0.0, true);
    bar->Tap(10000);
    EXPECT_EQ(Field(CPlayerInfoBar::kTempoId), "120.0") << "a single tap shows nothing new";
    EXPECT_DOUBLE_EQ(bar->GetTappedTempo(), 0.0);
    bar->Tap(10400); // 150
    EXPECT_EQ(Field(CPlayerInfoBar::kTempoId), "150.0");
    EXPECT_TRUE(bar->isTimerRunning(CPlayerInfoBar::kFlashTimer));
    EXPECT_TRUE(bar->isTimerRunning(CPlayerInfoBar::kTapEndTimer));
    bar->Tap(10900); // 120
    bar->Tap(11400); // 120 -> mean of 150, 120, 120
    EXPECT_EQ(Field(CPlayerInfoBar::kTempoId), "130.0");
    bar->Tap(11900); // 120, 120, 120
    EXPECT_EQ(Field(CPlayerInfoBar::kTempoId), "120.0");
    EXPECT_TRUE(ruler.edits.empty()) << "nothing stored while tapping";

    bar->Tap(20000); // a pause starts a new series
    bar->Tap(20100); // 600 per interval, clamped
    EXPECT_EQ(Field(CPlayerInfoBar::kTempoId), "400.0");

    bar->OnTimer(CPlayerInfoBar::kTapEndTimer); // two seconds after the last tap
    ASSERT_EQ(ruler.edits.size(), 1u);
    EXPECT_EQ(ruler.edits[0].what, "tempo");
    EXPECT_DOUBLE_EQ(ruler.edits[0].a, 400.0);
    EXPECT_EQ(LastUndoName(), "Change Tempo");
    EXPECT_FALSE(bar->isTimerRunning(CPlayerInfoBar::kFlashTimer));
}

TEST_F(PlayerInfoFixture, StepButtonsAtTheMarkerOnTheShownTime)
{
    struct Case
    {
        double tempo;
        int key;
        int button;
        const char* what;
        double expected; // NAN: no edit
        const char* undo;
    };
    const Case cases[] = {
        {120.9995, 0, CPlayerInfoBar::kTempoUpId, "tempo", 122, "Change Tempo"},
        {120.0, 0, CPlayerInfoBar::kTempoDownId, "tempo", 119, "Change Tempo"},
        {20.0, 0, CPlayerInfoBar::kTempoDownId, "tempo", NAN, nullptr},
        {400.0, 0, CPlayerInfoBar::kTempoUpId, "tempo", NAN, nullptr},
        {120.0, 0, CPlayerInfoBar::kKeyDownId, "key", 11, "Change Key"},
        {120.0, 11, CPlayerInfoBar::kKeyUpId, "key", 0, "Change Key"},
    };
    for (const Case& c : cases)
    {
        // The start marker sits at 0, the shown time: it is the one in force.
        ruler.map.ChangeTempoEvent(0, 0.0, true, c.tempo, true, c.key, true, 4, 4, 0, palScaleChromatic);
        ruler.edits.clear();
        bar->UpdateDisplay(0.0, true);
        bar->Notify(CPlayerInfoBar::kClicked, reinterpret_cast<void*>(static_cast<std::intptr_t>(c.button)), nullptr);
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(ruler.edits.empty()) << c.tempo;
            continue;
        }
        ASSERT_EQ(ruler.edits.size(), 1u) << c.tempo << " " << c.button;
        EXPECT_EQ(ruler.edits[0].what, c.what);
        EXPECT_DOUBLE_EQ(ruler.edits[0].a, c.expected);
        EXPECT_DOUBLE_EQ(ruler.edits[0].time, 0.0);
        EXPECT_EQ(LastUndoName(), c.undo);
    }
}

TEST_F(PlayerInfoFixture, TypedValuesOutsideTheirRangesAreIgnored)
{
    struct Case
    {
        int field;
        const char* text;
        const char* what; // null: ignored
        double a;
        double b;
    };
    const Case cases[] = {
        {CPlayerInfoBar::kDenominatorId, "3", nullptr, 0, 0},
        {CPlayerInfoBar::kDenominatorId, "16", "timesig", 4, 16},
        {CPlayerInfoBar::kDenominatorId, "64", nullptr, 0, 0},
        {CPlayerInfoBar::kNumeratorId, "1", nullptr, 0, 0},
        {CPlayerInfoBar::kNumeratorId, "7", "timesig", 7, 4},
        {CPlayerInfoBar::kNumeratorId, "abc", nullptr, 0, 0},
        {CPlayerInfoBar::kTempoId, "401", nullptr, 0, 0},
        {CPlayerInfoBar::kTempoId, "19.9", nullptr, 0, 0},
        {CPlayerInfoBar::kTempoId, "140.5", "tempo", 140.5, 0},
        {CPlayerInfoBar::kTempoId, "120", nullptr, 0, 0},
        {CPlayerInfoBar::kKeyId, "C#", "key", 4, 0},
        {CPlayerInfoBar::kKeyId, "H", nullptr, 0, 0},
        {CPlayerInfoBar::kKeyId, "A", nullptr, 0, 0},
    };
    bar->UpdateDisplay(5000.0, true);
    for (const Case& c : cases)
    {
        ruler.edits.clear();
        CEditTextPanel* field = bar->GetField(c.field);
        field->SetText(c.text);
        bar->Notify(CPlayerInfoBar::kEditEnded, reinterpret_cast<void*>(static_cast<std::intptr_t>(c.field)), field);
        if (!c.what)
        {
            EXPECT_TRUE(ruler.edits.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(ruler.edits.size(), 1u) << c.text;
        EXPECT_EQ(ruler.edits[0].what, c.what) << c.text;
        EXPECT_DOUBLE_EQ(ruler.edits[0].a, c.a) << c.text;
        EXPECT_DOUBLE_EQ(ruler.edits[0].b, c.b) << c.text;
        EXPECT_DOUBLE_EQ(ruler.edits[0].time, 5000.0);
    }
    // A refused value gives way to the current one again.
    CEditTextPanel* den = bar->GetField(CPlayerInfoBar::kDenominatorId);
    den->SetText("5");
    bar->Notify(CPlayerInfoBar::kEditEnded, reinterpret_cast<void*>(static_cast<std::intptr_t>(CPlayerInfoBar::kDenominatorId)), den);
    EXPECT_EQ(Field(CPlayerInfoBar::kDenominatorId), "4");
}

TEST_F(PlayerInfoFixture, TheWheelStepsTheTempoAndTheScaleMenuChoosesAScale)
{
    bar->UpdateDisplay(0.0, true);
    TEditKeyNotification up;
    up.id = CPlayerInfoBar::kTempoId;
    up.keyCode = juce::KeyPress::upKey;
    bar->Notify(CPlayerInfoBar::kWheelStep, &up, bar->GetField(CPlayerInfoBar::kTempoId));
    ASSERT_EQ(ruler.edits.size(), 1u);
    EXPECT_DOUBLE_EQ(ruler.edits[0].a, 121.0);
    EXPECT_EQ(LastUndoName(), "Change Tempo") << "a wheel step has an undo set of its own";
    // The end of editing that the step caused commits nothing more.
    bar->Notify(CPlayerInfoBar::kEditEnded, reinterpret_cast<void*>(static_cast<std::intptr_t>(CPlayerInfoBar::kTempoId)),
                bar->GetField(CPlayerInfoBar::kTempoId));
    EXPECT_EQ(ruler.edits.size(), 1u);

    auto menu = bar->BuildScaleMenu();
    for (int item = 1; item <= 9; ++item)
        EXPECT_GE(menu->FindItemId(item), 0) << item;
    EXPECT_LT(menu->FindItemId(10), 0) << "drums are not offered";
    bar->ApplyScaleChoice(3);
    ASSERT_EQ(ruler.edits.size(), 2u);
    EXPECT_EQ(ruler.edits[1].what, "scale");
    EXPECT_DOUBLE_EQ(ruler.edits[1].a, 2.0);
    EXPECT_EQ(LastUndoName(), "Edit Marker");
    bar->ApplyScaleChoice(0);
    EXPECT_EQ(ruler.edits.size(), 2u) << "a dismissed menu changes nothing";
}

TEST_F(PlayerInfoFixture, TempoFieldLockedOnARampAndWhileRecording)
{
    bar->UpdateDisplay(1000.0, true);
    EXPECT_TRUE(bar->GetField(CPlayerInfoBar::kTempoId)->IsEnabled());

    // Two marker points of different tempi: the tempo ramps between them.
    ruler.envelope = std::make_unique<TempoEnvelope>(&ruler.map);
    ruler.envelope->SetUpdateTempoPointsFlag(false);
    ruler.envelope->ResetEnvelope(); // the first point is the start marker's (120)
    CTempoTrackEnvelopePoint second;
    second.Time = 4000.0;
    second.Value = TempoEnvelope::ValueFromTempo(160.0);
    second.IsMarkerPoint = true;
    ruler.envelope->InsertFromPtr(&second);
    EXPECT_FALSE(transport::CanEditTempoAt(false, ruler.envelope.get(), 1000.0)) << "on a ramp";
    EXPECT_TRUE(transport::CanEditTempoAt(false, ruler.envelope.get(), 5000.0)) << "after the last point";
    bar->UpdateDisplay(1000.0, true);
    EXPECT_FALSE(bar->GetField(CPlayerInfoBar::kTempoId)->IsEnabled());
    EXPECT_FALSE(bar->GetChildButton(CPlayerInfoBar::kTapId)->IsEnabled());
    bar->Notify(CPlayerInfoBar::kClicked, reinterpret_cast<void*>(static_cast<std::intptr_t>(CPlayerInfoBar::kTempoUpId)), nullptr);
    EXPECT_TRUE(ruler.edits.empty()) << "no step on a ramp";

    // A flat segment: the marker point is followed by an end point of the same value.
    CTempoTrackEnvelopePoint end;
    end.Time = 3999.0;
    end.Value = TempoEnvelope::ValueFromTempo(120.0);
    end.IsMarkerEndPoint = true;
    ruler.envelope->InsertFromPtr(&end);
    EXPECT_TRUE(transport::CanEditTempoAt(false, ruler.envelope.get(), 1000.0));
    EXPECT_FALSE(transport::CanEditTempoAt(true, ruler.envelope.get(), 1000.0)) << "never while recording";
    EXPECT_FALSE(transport::CanEditTempoAt(true, nullptr, 1000.0));

    ruler.envelope.reset();
    bar->UpdateDisplay(1000.0, true);
    Observable project;
    bar->ObserveProject(&project);
    project.SendNotification(1058, nullptr); // a performance-panel recording starts
    for (int id : {CPlayerInfoBar::kTempoId, CPlayerInfoBar::kNumeratorId, CPlayerInfoBar::kKeyId})
        EXPECT_FALSE(bar->GetField(id)->IsEnabled()) << id;
    for (int id : {CPlayerInfoBar::kTapId, CPlayerInfoBar::kScaleId, CPlayerInfoBar::kKeyUpId})
        EXPECT_FALSE(bar->GetChildButton(id)->IsEnabled()) << id;
    ruler.recording = true;
    bar->Notify(1057, nullptr, nullptr);
    EXPECT_TRUE(bar->GetField(CPlayerInfoBar::kKeyId)->IsEnabled());
    EXPECT_FALSE(bar->GetField(CPlayerInfoBar::kTempoId)->IsEnabled()) << "the tempo only when editable";
    ruler.recording = false;
    project.SendNotification(1059, nullptr);
    EXPECT_TRUE(bar->GetField(CPlayerInfoBar::kTempoId)->IsEnabled());
    bar->ObserveProject(nullptr);
}

TEST_F(PlayerInfoFixture, RightClickOpensTheTransportMenuAndScreenshot)
{
    EXPECT_TRUE(bar->OnMouse(7, POINT{10, 10}, 0, ctltest::MouseAt(*bar, 10, 10)));
    EXPECT_FALSE(bar->OnMouse(3, POINT{10, 10}, 0, ctltest::MouseAt(*bar, 10, 10)));
    EXPECT_EQ(ruler.menus, 1);

    ruler.map.AddTempoEvent(0.0, true, 128.0, true, 3, true, 3, 4, 0, true, -1, palScaleMajor);
    bar->UpdateDisplay(83456.0, true);
    juce::Image image = bar->createComponentSnapshot(bar->getLocalBounds());
    transportgui::SavePng(image, "player-info-bar.png");
    // Digits are drawn in the display colour inside the fraction cells.
    bool lit = false;
    const transport::PositionCells c = transport::ComputePositionCells(47, 28);
    for (int x = c.fraction1X; x < c.fraction3X + c.fraction3Width && !lit; ++x)
        for (int y = 0; y < image.getHeight() && !lit; ++y)
            lit = image.getPixelAt(x, y).getBrightness() > 0.7f;
    EXPECT_TRUE(lit);
}
