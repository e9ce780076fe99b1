// The lane body's point menu (its items, the value dialog's units, undo and
// redo of its edits replayed byte for byte), the links of tempo-lane points
// to their tempo events, and the state overlay laid over a lane.
#include "AutomationLaneTestSupport.h"

#include "imagetools/CImageManager.h"
#include "menus/VyoPopupMenu.h"
#include "skin/CSkin.h"
#include "skin/DataPaths.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace lanetest;

namespace
{
// Every stored field of every point, as bytes, for before/after comparisons.
std::vector<unsigned char> EnvelopeBytes(const CTrackEnvelope& e)
{
    std::vector<unsigned char> out;
    auto put = [&out](const auto& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        out.insert(out.end(), p, p + sizeof v);
    };
    for (int i = 0; i < e.GetNumPoints(); ++i)
    {
        const CTrackEnvelopePoint* p = e.GetPointAtIndex(i);
        put(p->Time);
        put(p->Value);
        put(p->UniqueID);
        put(static_cast<std::int32_t>(p->LineType));
        put(p->PivotY);
        put(p->PivotX);
    }
    put(static_cast<std::uint8_t>(e.HasBeenEdited()));
    return out;
}

struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
    bool separator;
};

// The menu's items and separators (spacers and rows left out).
std::vector<MenuItem> ItemsOf(VyoPopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (int i = 0; i < menu.NumEntries(); ++i)
        if (const TPopupMenuItem* item = menu.GetEntry(i).item; item != nullptr && !item->sectionHeader)
            items.push_back({item->id, item->text, item->enabled, item->separator});
    return items;
}

class PointMenu : public ::testing::Test, public LaneFixture
{
protected:
    PointMenu() : previousTexts(GetStringFile())
    {
        static const std::string english =
            juce::File(juce::String(GetProgramFolder())).getChildFile("lang/english.ini").getFullPathName().toStdString();
        SetLanguageFile(english.c_str());
        for (auto [t, v] : {std::pair{1000.0, 0.5}, {2000.0, 1.5}, {3000.0, 1.0}})
            track->volume.Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
        SetPointValueAsker([this](const TPointValueRequest& request, double& answer) {
            asked = request;
            if (!reply)
                return false;
            answer = *reply;
            return true;
        });
    }
    ~PointMenu() override
    {
        SetLanguageFile(previousTexts.c_str());
        SetPointValueAsker({});
        SetPointMenuPresenter({});
    }
    CTrackEnvelope& V() { return track->volume; }
    std::string previousTexts;
    std::optional<double> reply;
    TPointValueRequest asked;
};
} // namespace

TEST_F(PointMenu, ItemsAreEditAndDeleteWithDeleteOffForTheFirstPoint)
{
    struct Case
    {
        int index;
        bool deleteEnabled;
    } cases[] = {{0, false}, {1, true}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        VyoPopupMenu menu("auto_body_point");
        Body().BuildPointMenu(menu, c.index);
        const auto items = ItemsOf(menu);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].id, kPointMenuEditValue);
        EXPECT_EQ(items[0].text, "Edit Point Value...") << "mnemonic marker removed";
        EXPECT_TRUE(items[0].enabled);
        EXPECT_TRUE(items[1].separator);
        EXPECT_EQ(items[2].id, kPointMenuDelete);
        EXPECT_EQ(items[2].text, "Delete Point");
        EXPECT_EQ(items[2].enabled, c.deleteEnabled);
    }
}

TEST_F(PointMenu, ARightClickOnAPointShowsTheMenuForThatPoint)
{
    int shownFor = -1;
    juce::String name;
    SetPointMenuPresenter([&](VyoPopupMenu& menu, juce::Point<int>) {
        name = menu.GetName();
        shownFor = ItemsOf(menu)[2].enabled ? 1 : 0;
        return kPointMenuDelete;
    });
    // 2000 ms at 10 ms a pixel is column 200; value 1.5 of 0..2 is row 25.
    const int x = Body().TimeToX(2000.0);
    const int y = Body().ValueToY(1.5);
    Body().OnMouse(kLaneMouseRightUp, {x, y}, 0);
    EXPECT_EQ(name, "auto_body_point");
    EXPECT_EQ(shownFor, 1);
    EXPECT_EQ(V().GetEnvelopePointAtTime(2000.0), nullptr) << "the chosen delete removed the point";
    EXPECT_EQ(V().GetNumPoints(), 3);
}

TEST_F(PointMenu, EditsAndDeletionsUndoAndRedoToTheSameBytes)
{
    struct Case
    {
        const char* name;
        int item;
        int index;
        std::optional<double> reply;
        bool changes;
        Points after;
    } cases[] = {
        {"value typed", kPointMenuEditValue, 2, 0.25, true, {{0, 1}, {1000, 0.5}, {2000, 0.25}, {3000, 1}}},
        {"value above the range is clamped", kPointMenuEditValue, 1, 7.0, true, {{0, 1}, {1000, 2}, {2000, 1.5}, {3000, 1}}},
        {"dialog cancelled", kPointMenuEditValue, 2, std::nullopt, false, {{0, 1}, {1000, 0.5}, {2000, 1.5}, {3000, 1}}},
        {"point deleted", kPointMenuDelete, 3, std::nullopt, true, {{0, 1}, {1000, 0.5}, {2000, 1.5}}},
        {"first point kept", kPointMenuDelete, 0, std::nullopt, false, {{0, 1}, {1000, 0.5}, {2000, 1.5}, {3000, 1}}},
        {"menu dismissed", 0, 2, 0.1, false, {{0, 1}, {1000, 0.5}, {2000, 1.5}, {3000, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> before = EnvelopeBytes(V());
        const int nodes = environment.undo.NumUndoNodes();
        const std::int64_t last = environment.undo.LastUndoNodeID();
        reply = c.reply;
        EXPECT_EQ(Body().ApplyPointMenuChoice(c.item, c.index), c.changes);
        EXPECT_EQ(PointsOf(V()), c.after);
        if (!c.changes)
        {
            EXPECT_EQ(EnvelopeBytes(V()), before);
            EXPECT_EQ(environment.undo.NumUndoNodes(), nodes) << "no undo entry for nothing";
            EXPECT_EQ(environment.undo.LastUndoNodeID(), last);
            continue;
        }
        EXPECT_NE(environment.undo.LastUndoNodeID(), last) << "the edit was recorded";
        const std::vector<unsigned char> edited = EnvelopeBytes(V());
        environment.undo.Undo();
        EXPECT_EQ(EnvelopeBytes(V()), before) << "one undo step takes it all back";
        environment.undo.Redo();
        EXPECT_EQ(EnvelopeBytes(V()), edited);
        environment.undo.Undo();
        EXPECT_EQ(EnvelopeBytes(V()), before);
    }
}

TEST_F(PointMenu, TheDialogAsksInTheLanesUnits)
{
    reply = 1.5;
    ASSERT_TRUE(Body().ApplyPointMenuChoice(kPointMenuEditValue, 1));
    EXPECT_EQ(asked.laneKind, kAutoVolume);
    EXPECT_STREQ(asked.titleKey, "TLAMPoint_Item0");
    EXPECT_DOUBLE_EQ(asked.value, 0.5);
    EXPECT_DOUBLE_EQ(asked.minValue, 0.0);
    EXPECT_DOUBLE_EQ(asked.maxValue, 2.0);

    // The tempo lane asks in beats per minute and turns the answer back.
    TempoMap map;
    TempoEnvelope tempo(&map);
    tempo.SetUpdateTempoPointsFlag(false);
    tempo.Insert(1000.0, TempoEnvelope::ValueFromTempo(120.0), TrackEnvLineLinear, 0.5, 0.5, -1);
    Body().SetEnvelope(&tempo, kAutoTempo, nullptr);
    reply = 210.0;
    ASSERT_TRUE(Body().ApplyPointMenuChoice(kPointMenuEditValue, 1));
    EXPECT_EQ(asked.laneKind, kAutoTempo);
    EXPECT_NEAR(asked.value, 120.0, 1e-9);
    EXPECT_NEAR(asked.minValue, 20.0, 1e-9);
    EXPECT_NEAR(asked.maxValue, 400.0, 1e-9);
    EXPECT_DOUBLE_EQ(tempo.GetEnvelopePointAtTime(1000.0)->Value, 0.5) << "210 BPM";
    Body().SetEnvelope(&track->volume, kAutoVolume, track.get());
}

namespace
{
// A tempo lane over a map with one tempo event at 5000 ms (150 BPM): the
// envelope holds its pair of linked points at 4999 and 5000 ms.
struct TempoLane
{
    TempoLane() : tempo(&map)
    {
        eventIndex = map.AddTempoEvent(5000.0, true, 150.0, false, 0, false, 4, 4, 0, false, -1, palScaleChromatic);
        TempoEvent event{};
        map.GetTempoEvent(eventIndex, event);
        eventID = static_cast<unsigned>(event.ID);
        tempo.UpdatePtsForTempoEvent(eventID, true, true);
        body.setSize(4000, 100);
        body.SetZoomOverride(10);
        body.SetTempoMapOverride(&map);
        body.SetEnvelope(&tempo, kAutoTempo, nullptr);
    }
    const CTempoTrackEnvelopePoint* At(double time)
    {
        const int index = tempo.GetEnvelopePointIndexAtTime(time);
        return index >= 0 && tempo.GetPointAtIndex(index)->Time == time ? tempo.GetTempoPointAtIndex(index) : nullptr;
    }
    double EventTempo()
    {
        TempoEvent event{};
        map.GetTempoEventByID(static_cast<int>(eventID), event);
        return event.Tempo;
    }
    TempoMap map;
    TempoEnvelope tempo;
    CAutomationBody body{100, nullptr};
    int eventIndex = -1;
    unsigned eventID = 0;
};

class TempoLinks : public ::testing::Test, public TempoLane
{
};
} // namespace

TEST_F(TempoLinks, AValueEditKeepsTheLinkAndSetsTheEventsTempo)
{
    ASSERT_NE(At(5000.0), nullptr);
    ASSERT_TRUE(At(5000.0)->IsMarkerPoint);
    const unsigned changes = map.GetLastTempoChange_CRC_ID();
    const double value = TempoEnvelope::ValueFromTempo(180.0);
    ASSERT_GE(body.EditPoint(5000.0, 5000.0, value, true, false, 0, 0.5, 0.5, true), 0);
    ASSERT_NE(At(5000.0), nullptr);
    EXPECT_TRUE(At(5000.0)->IsMarkerPoint) << "the link stays";
    EXPECT_EQ(At(5000.0)->MarkerID, eventID);
    EXPECT_NEAR(EventTempo(), 180.0, 1e-9) << "the marker follows its point";
    EXPECT_GT(map.GetLastTempoChange_CRC_ID(), changes) << "the engine sees a tempo change";
}

TEST_F(TempoLinks, AValueCloseToTheNextLinkedValueTakesItExactly)
{
    const double markerValue = At(5000.0)->Value;
    struct Case
    {
        double offset;
        bool snaps;
    } cases[] = {{0.004, true}, {-0.009, true}, {0.02, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        ASSERT_GE(body.EditPoint(4999.0, 4999.0, markerValue + c.offset, true, false, 0, 0.5, 0.5, true), 0);
        ASSERT_NE(At(4999.0), nullptr);
        EXPECT_TRUE(At(4999.0)->IsMarkerEndPoint);
        if (c.snaps)
            EXPECT_EQ(At(4999.0)->Value, markerValue);
        else
            EXPECT_DOUBLE_EQ(At(4999.0)->Value, markerValue + c.offset);
    }
}

TEST_F(TempoLinks, MovingALinkedPointInTimeUnlinksItAndItsPartner)
{
    const double value = At(5000.0)->Value;
    ASSERT_GE(body.EditPoint(5000.0, 5500.0, value, true, false, 0, 0.5, 0.5, true), 0);
    ASSERT_NE(At(5500.0), nullptr);
    EXPECT_FALSE(At(5500.0)->IsMarkerPoint);
    EXPECT_EQ(At(5500.0)->MarkerID, 0u);
    ASSERT_NE(At(4999.0), nullptr);
    EXPECT_FALSE(At(4999.0)->IsMarkerEndPoint) << "the point before of the same event";
    EXPECT_NEAR(EventTempo(), 150.0, 1e-9) << "the marker keeps its tempo";

    // Without undo the point before is left alone.
    TempoLane other;
    const double v = other.At(5000.0)->Value;
    ASSERT_GE(other.body.EditPoint(5000.0, 5600.0, v, false, false, 0, 0.5, 0.5, true), 0);
    EXPECT_FALSE(other.At(5600.0)->IsMarkerPoint);
    EXPECT_TRUE(other.At(4999.0)->IsMarkerEndPoint);
}

TEST_F(TempoLinks, ClearingTheLaneBringsBackTheEventsPoints)
{
    body.RemovePointsInRange(false, -1.0, -1.0);
    EXPECT_GE(tempo.GetTetheredPtForMarker(eventID, false), 0) << "the event still changes the tempo";
    EXPECT_GE(tempo.GetTetheredPtForMarker(eventID, true), 0);
    EXPECT_NEAR(EventTempo(), 150.0, 1e-9);

    // A range that misses the event leaves its points as they are.
    tempo.Insert(8000.0, 0.5, TrackEnvLineLinear, 0.5, 0.5, -1);
    body.RemovePointsInRange(false, 7000.0, 9000.0);
    EXPECT_EQ(At(8000.0), nullptr);
    EXPECT_NE(At(5000.0), nullptr);
}

namespace
{
class Overlay : public ::testing::Test, public LaneFixture
{
protected:
    Overlay()
    {
        if (gGuiToolkit.imageManager == nullptr)
            gGuiToolkit.imageManager = &images;
        const juce::File skin =
            juce::File(juce::String(GetProgramFolder())).getChildFile("palrez/skins/dark/palskin.ini");
        skinLoaded = GetGlobalSkin().LoadSkin(skin.getFullPathName().toRawUTF8(), nullptr);
        Body().activeOverride = true;
        Body().paintOffscreen = true;
        Body().setSize(400, 100);
        for (auto [t, v] : {std::pair{1000.0, 0.5}, {2000.0, 1.5}, {3000.0, 1.0}})
            track->volume.Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    }
    ~Overlay() override
    {
        if (gGuiToolkit.imageManager == &images)
            gGuiToolkit.imageManager = nullptr;
    }
    juce::Image Snapshot(const char* name)
    {
        const juce::Image image = Body().createComponentSnapshot(Body().getLocalBounds(), true, 1.0f);
        SaveTestPicture(image, name);
        return image;
    }
    static int DifferentPixels(const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return count;
    }
    CImageManager images;
    bool skinLoaded = false;
};
} // namespace

TEST_F(Overlay, IsMadeOnFirstUseAndKeepsTheBodysSize)
{
    ASSERT_TRUE(skinLoaded);
    EXPECT_EQ(Body().GetOverlay(), nullptr) << "none until first needed";
    Body().ShowOverlay("track muted body");
    GuiTexturePanel* overlay = Body().GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getName(), "automationBody overlay texture");
    EXPECT_STREQ(overlay->GetElementName(), "track muted body");
    EXPECT_TRUE(overlay->isVisible());
    bool clicks = true, childClicks = true;
    overlay->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks) << "the lane keeps its mouse";
    EXPECT_EQ(overlay->getBounds(), Body().getLocalBounds());

    Body().setSize(640, 80);
    EXPECT_EQ(overlay->getBounds(), juce::Rectangle<int>(0, 0, 640, 80));

    struct Case
    {
        const char* element;
        bool shown;
    } cases[] = {{"track frozen overlay", true}, {"track-muted-frozen-body", true}, {"no such skin element", false},
                 {"track muted body", true}, {nullptr, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element != nullptr ? c.element : "null");
        Body().ShowOverlay(c.element);
        EXPECT_EQ(Body().GetOverlay(), overlay) << "kept, never made twice";
        EXPECT_EQ(overlay->isVisible(), c.shown);
        if (c.shown)
        {
            EXPECT_STREQ(overlay->GetElementName(), c.element);
        }
    }
    Body().HideOverlay();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(Overlay, IsPaintedOverTheLaneAndGoneWhenHidden)
{
    ASSERT_TRUE(skinLoaded);
    const juce::Image plain = Snapshot("lane-without-overlay");
    Body().ShowOverlay("track muted body");
    const juce::Image muted = Snapshot("lane-with-muted-overlay");
    EXPECT_GT(DifferentPixels(plain, muted), 400 * 100 / 10) << "the tile covers the lane";
    Body().HideOverlay();
    EXPECT_EQ(DifferentPixels(plain, Snapshot("lane-overlay-hidden")), 0);
}
