// The drag manager over real windows: the order of enter, over, leave and
// drop with nested destinations, unrelated destinations passed over, drag
// kinds, the cursor choice and the label window.
#include "DialogTestSupport.h"

#include "dragdrop/CDragManager.h"
#include "skin/CursorManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialogtest;

namespace
{
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

class Destination : public CDropDestination
{
public:
    Destination(const std::string& name, juce::Component& component, bool allow = true)
        : m_name(name), m_component(component), m_allow(allow)
    {
        GetDragManager()->AddDestination(this);
    }
    bool OnDragEvent(POINT, CDraggable*, int kind) override
    {
        Events().push_back(m_name + ":" + std::to_string(kind));
        // A destination that starts another drag step meanwhile is not heard.
        GetDragManager()->TrackDrag(nullptr, POINT{0, 0}, 2);
        return m_allow;
    }
    void GetDropRect(RECT* rect) override
    {
        if (m_rect.right > m_rect.left)
        {
            *rect = m_rect;
            return;
        }
        const auto b = m_component.getScreenBounds();
        *rect = {b.getX(), b.getY(), b.getRight(), b.getBottom()};
    }
    juce::Component* GetDropComponent() override { return &m_component; }
    bool AcceptsDragKind(int kind) override { return kind != m_refusedKind; }

    std::string m_name;
    juce::Component& m_component;
    bool m_allow;
    RECT m_rect{0, 0, 0, 0};
    int m_refusedKind = -1;
};

class Panel : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};

class DragDrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpToolkit();
        manager = std::make_unique<CDragManager>();
        manager->CreateDescriptionWindow(nullptr, nullptr);
        window.setBounds(100, 100, 400, 300);
        window.addAndMakeVisible(outer);
        outer.setBounds(10, 10, 300, 200);
        outer.addAndMakeVisible(inner);
        inner.setBounds(20, 20, 100, 80);
        window.addAndMakeVisible(other);
        other.setBounds(320, 10, 70, 70);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        PumpUntil([] { return false; }, 100);
        Events().clear();
    }
    void TearDown() override
    {
        window.removeFromDesktop();
        manager.reset();
    }
    POINT At(juce::Component& c, int x, int y)
    {
        const auto p = c.localPointToGlobal(juce::Point<int>(x, y));
        return {p.x, p.y};
    }

    Panel window, outer, inner, other;
    std::unique_ptr<CDragManager> manager;
    CDraggable source;
};
}

TEST_F(DragDrop, NestedDestinationsEnterLeaveAndDropInOrder)
{
    Destination outerDestination("outer", outer);
    Destination innerDestination("inner", inner);  // registered later, lies inside
    manager->TrackDrag(&source, At(inner, 10, 10), 1);
    manager->TrackDrag(&source, At(inner, 20, 10), 2);
    manager->TrackDrag(&source, At(outer, 200, 150), 2);  // out of the inner one
    manager->TrackDrag(&source, At(outer, 210, 150), 2);
    manager->TrackDrag(&source, At(inner, 5, 5), 2);      // back in
    manager->TrackDrag(&source, At(inner, 6, 6), 3);
    const std::vector<std::string> expected = {"inner:1", "inner:2", "inner:3", "outer:1", "outer:2",
                                               "outer:3", "inner:1", "inner:4"};
    EXPECT_EQ(expected, Events());
    EXPECT_EQ(nullptr, manager->GetCurrentDestination());
    EXPECT_EQ(nullptr, manager->GetSource());
    EXPECT_EQ(0, manager->GetLastStep());
}

TEST_F(DragDrop, UnrelatedDestinationIsPassedOver)
{
    Destination outerDestination("outer", outer);
    Destination unrelated("other", other);
    unrelated.m_rect = {0, 0, 5000, 5000};  // its rectangle holds every point
    manager->TrackDrag(&source, At(outer, 200, 150), 1);
    manager->TrackDrag(&source, At(outer, 200, 150), 3);
    EXPECT_EQ((std::vector<std::string>{"outer:1", "outer:4"}), Events());
}

TEST_F(DragDrop, ReleasingOverNothingLeavesNoDestination)
{
    Destination innerDestination("inner", inner);
    manager->TrackDrag(&source, At(inner, 10, 10), 1);
    manager->ShowDragLabel("Drum Loop 3.wav", true);
    EXPECT_EQ(120, manager->GetDescriptionWindow()->GetStoredWidth());
    EXPECT_EQ(20, manager->GetDescriptionWindow()->GetStoredHeight());
    EXPECT_EQ(15, manager->GetWindowOffset().x);
    EXPECT_EQ(15, manager->GetWindowOffset().y);
    const POINT away = At(window, 395, 295);
    manager->TrackDrag(&source, away, 2);
    // The label follows the mouse at 15, 15.
    EXPECT_EQ(away.x + 15, manager->GetDescriptionWindow()->GetStoredX());
    EXPECT_EQ(away.y + 15, manager->GetDescriptionWindow()->GetStoredY());
    manager->TrackDrag(&source, away, 3);
    EXPECT_EQ((std::vector<std::string>{"inner:1", "inner:3"}), Events());
    EXPECT_EQ(nullptr, manager->GetCurrentDestination());
    EXPECT_EQ(nullptr, manager->GetLabelText());
    EXPECT_EQ(nullptr, manager->GetLabelBackground());
    EXPECT_FALSE(manager->GetDescriptionWindow()->isVisible());
}

TEST_F(DragDrop, KindsAndTheDropAnswer)
{
    Destination refusing("inner", inner, false);
    refusing.m_refusedKind = 7;
    source.m_dragKind = 7;
    manager->TrackDrag(&source, At(inner, 10, 10), 1);
    EXPECT_EQ(nullptr, manager->GetCurrentDestination());  // does not take this kind
    source.m_dragKind = 2;
    manager->TrackDrag(&source, At(inner, 10, 10), 2);
    EXPECT_EQ(&refusing, manager->GetCurrentDestination());
    EXPECT_FALSE(manager->IsDropAllowed());
    EXPECT_EQ(GetCursorManager().GetCursor(kNoDragCursorId), manager->GetDragCursor());
    manager->TrackDrag(&source, At(inner, 10, 10), 3);
}

TEST_F(DragDrop, ADestinationGoneMidDragIsForgotten)
{
    auto destination = std::make_unique<Destination>("inner", inner);
    manager->TrackDrag(&source, At(inner, 10, 10), 1);
    EXPECT_EQ(destination.get(), manager->GetCurrentDestination());
    const int before = manager->NumDestinations();
    destination.reset();
    EXPECT_EQ(before - 1, manager->NumDestinations());
    EXPECT_EQ(nullptr, manager->GetCurrentDestination());
    manager->TrackDrag(&source, At(inner, 12, 12), 3);
    EXPECT_EQ((std::vector<std::string>{"inner:1"}), Events());
}

TEST_F(DragDrop, TheSourceIsNotSettledDuringTheDrag)
{
    struct DraggedObject : KYRGuiObject, CDraggable
    {
    } dragged;
    EXPECT_TRUE(dragged.IsSettled());
    manager->TrackDrag(&dragged, At(window, 5, 5), 1);
    EXPECT_FALSE(dragged.IsSettled());
    manager->TrackDrag(&dragged, At(window, 6, 6), 2);
    EXPECT_FALSE(dragged.IsSettled());
    manager->TrackDrag(&dragged, At(window, 6, 6), 3);
    EXPECT_TRUE(dragged.IsSettled());
}

TEST_F(DragDrop, APictureOfTheDraggedRectangle)
{
    KYRGuiWindow picturedWindow("pictured");
    ASSERT_TRUE(picturedWindow.Initialize(nullptr, nullptr, 200, 120, 0, true, false));
    manager->ShowDragImage(&picturedWindow, RECT{10, 10, 110, 60}, 1.0, true);
    EXPECT_EQ(100, manager->GetDescriptionWindow()->GetStoredWidth());
    EXPECT_EQ(50, manager->GetDescriptionWindow()->GetStoredHeight());
    ASSERT_NE(nullptr, manager->GetDragPicture());
    EXPECT_TRUE(manager->GetDescriptionWindow()->isVisible());
    // Half the scale, half the size; a label replaces the picture.
    manager->ShowDragImage(&picturedWindow, RECT{10, 10, 110, 60}, 0.5, false);
    EXPECT_EQ(50, manager->GetDescriptionWindow()->GetStoredWidth());
    manager->ShowDragLabel("Kick", false);
    EXPECT_EQ(nullptr, manager->GetDragPicture());
    ASSERT_NE(nullptr, manager->GetLabelText());
    char text[16];
    EXPECT_EQ(4, dynamic_cast<DialogControl*>(manager->GetLabelText())->GetControlText(text, sizeof text));
    EXPECT_STREQ("Kick", text);
    manager->ResetDrag();
    EXPECT_EQ(nullptr, manager->GetLabelText());
    EXPECT_FALSE(manager->GetDescriptionWindow()->isVisible());
}
