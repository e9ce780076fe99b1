// Layers, floating children, coordinates, hit tests, sizes, tab order and
// ownership of the object tree.
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

using objtest::ChildNames;
using objtest::JuceOrder;
using Names = std::vector<std::string>;

TEST(ObjectTree, SameLayerInsertGoesBelowAndLayersSort)
{
    TestObject parent("parent", 200, 200);
    TestObject a("a"), b("b"), c("c");
    parent.AddChild(&a, 0, 0);
    parent.AddChild(&b, 0, 0);
    parent.AddChild(&c, 0, 0);
    // The last one added lies lowest, in the list and in JUCE's z-order.
    EXPECT_EQ(ChildNames(parent), (Names{"c", "b", "a"}));
    EXPECT_EQ(JuceOrder(parent), (Names{"c", "b", "a"}));

    TestObject p2("p2", 200, 200);
    TestObject top("layer32"), low("layer10"), later("layer32-later");
    p2.AddChild(&top, 0, 0);
    low.SetLayer(10);
    p2.AddChild(&low, 0, 0);
    EXPECT_EQ(ChildNames(p2), (Names{"layer10", "layer32"}));
    // With layers 10 and 32 listed, a new layer-32 child goes after the old one: above it.
    p2.AddChild(&later, 0, 0);
    EXPECT_EQ(ChildNames(p2), (Names{"layer10", "layer32", "layer32-later"}));
    EXPECT_EQ(JuceOrder(p2), ChildNames(p2));
}

TEST(ObjectTree, FloatingChildStaysOnTop)
{
    TestObject parent("parent", 200, 200);
    TestObject floating("floating"), first("first"), second("second");
    floating.SetLayer(40);
    parent.AddFloatingChild(&floating, 5, 5);
    parent.AddChild(&first, 0, 0);
    parent.AddChild(&second, 0, 0);
    EXPECT_EQ(JuceOrder(parent).back(), "floating");
    EXPECT_TRUE(parent.IsFloatingChild(&floating));
    EXPECT_EQ(parent.NumChildren(), 2);
    EXPECT_EQ(parent.NumFloatingChildren(), 1);

    // Raising an ordinary child above the floating child's layer keeps it below.
    first.SetLayer(500);
    EXPECT_EQ(ChildNames(parent), (Names{"second", "first"}));
    EXPECT_EQ(JuceOrder(parent), (Names{"second", "first", "floating"}));
    // Floating children never take clicks.
    bool self = true, children = true;
    floating.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST(ObjectTree, SetLayerOfHiddenChildKeepsItHidden)
{
    TestObject parent("parent", 100, 100);
    TestObject child("child");
    parent.AddChild(&child, 1, 2);
    child.Hide();
    child.SetLayer(5);
    EXPECT_FALSE(child.isVisible());
    EXPECT_FALSE(child.IsShown());
    EXPECT_EQ(child.GetX(), 1);
    EXPECT_EQ(child.GetY(), 2);
    EXPECT_EQ(child.GetParent(), &parent);
}

TEST(ObjectTree, CoordinatesThroughScrolledParents)
{
    TestObject parent("parent", 400, 300);
    TestObject child("child", 50, 50);
    parent.AddChild(&child, 100, 40);
    parent.SetScrollX(30);
    parent.SetScrollY(10);
    POINT p{5, 7};
    child.LocalToParentPoint(p);
    EXPECT_EQ(p.x, 75);
    EXPECT_EQ(p.y, 37);
    // The JUCE component follows the scroll, the absolute position too.
    EXPECT_EQ(child.getX(), 70);
    EXPECT_EQ(child.getY(), 30);
    EXPECT_EQ(child.GetAbsX(), 70);
    EXPECT_EQ(child.GetAbsY(), 30);
    const RECT inParent = child.GetRectInParent();
    EXPECT_EQ(inParent.left, 70);
    EXPECT_EQ(inParent.top, 30);
    const POINT back = parent.ChildToContentPoint(&child, POINT{75, 37});
    EXPECT_EQ(back.x, 5);
    EXPECT_EQ(back.y, 7);
    EXPECT_EQ(parent.FindChildAt(POINT{75, 37}, true), &child);
}

TEST(ObjectTree, HitTestIsClippedByAncestors)
{
    TestObject parent("parent", 100, 100);
    TestObject child("child", 80, 80);
    parent.AddChild(&child, 50, 50);
    EXPECT_TRUE(child.HitTest(POINT{10, 10}));  // (60, 60) in the parent
    EXPECT_FALSE(child.HitTest(POINT{60, 10})); // inside the child, (110, 60) outside the parent
    EXPECT_FALSE(child.HitTest(POINT{80, 0}));  // right edge is outside
    const RECT visible = child.GetVisibleRect(nullptr);
    EXPECT_EQ(visible.left, 0);
    EXPECT_EQ(visible.top, 0);
    EXPECT_EQ(visible.right, 50);
    EXPECT_EQ(visible.bottom, 50);
}

TEST(ObjectTree, SizesNeverBelowOne)
{
    TestObject object("o", 10, 10);
    object.SetSize(0, -5);
    EXPECT_EQ(object.GetWidth(), 1);
    EXPECT_EQ(object.GetHeight(), 1);
    EXPECT_EQ(object.getWidth(), 1);
    KYRGuiObject plain;
    EXPECT_EQ(plain.GetWidth(), 1);
    EXPECT_EQ(plain.getWidth(), 0);
    EXPECT_LT(object.GetSerial(), plain.GetSerial());
}

TEST(ObjectTree, DeletingParentLeavesChildrenAlive)
{
    TestObject child("child"), floating("floating");
    {
        TestObject parent("parent", 100, 100);
        parent.AddChild(&child, 3, 4);
        parent.AddFloatingChild(&floating, 1, 1);
        parent.AddToTabOrder(&child, 1);
    }
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(floating.GetParent(), nullptr);
    EXPECT_EQ(child.getParentComponent(), nullptr);
    EXPECT_EQ(floating.getParentComponent(), nullptr);
    EXPECT_EQ(child.GetTabOrderOwner(), nullptr);
    EXPECT_FALSE(floating.IsFloating());
}

TEST(ObjectTree, TabOrderPositionsAndWrapping)
{
    TestObject dialog("dialog", 100, 100);
    TestObject a("a"), b("b"), c("c"), d("d");
    for (auto* o : {&a, &b, &c})
        dialog.AddChild(o, 0, 0);
    EXPECT_TRUE(dialog.AddToTabOrder(&a, 1));
    EXPECT_TRUE(dialog.AddToTabOrder(&b, 2));
    EXPECT_TRUE(dialog.AddToTabOrder(&c, 3));
    EXPECT_FALSE(dialog.AddToTabOrder(&d, 2));
    EXPECT_EQ(dialog.GetTabPosition(&b), 2);
    EXPECT_EQ(dialog.GetTabPosition(&d), -1);
    EXPECT_EQ(dialog.GetNextInTabOrder(&c, 1), &a);
    EXPECT_EQ(dialog.GetNextInTabOrder(&a, -1), &c);
    b.Disable();
    EXPECT_EQ(dialog.GetNextInTabOrder(&a, 1), &c);
    c.Hide();
    EXPECT_EQ(dialog.GetNextInTabOrder(&a, 1), &a);
    EXPECT_EQ(dialog.GetNextInTabOrder(nullptr, 1), &a);
    EXPECT_EQ(dialog.GetNextInTabOrder(&d, 1), nullptr);
    dialog.RemoveChild(&b, true);
    EXPECT_EQ(dialog.GetTabPosition(&b), -1);
    EXPECT_EQ(dialog.GetTabOrderCount(), 2);
}

TEST(ObjectTree, ShowHideDeepAndIsChild)
{
    TestObject root("root", 100, 100);
    TestObject mid("mid"), leaf("leaf");
    root.AddChild(&mid, 0, 0);
    mid.AddChild(&leaf, 0, 0);
    EXPECT_TRUE(root.IsChild(&leaf, true));
    EXPECT_FALSE(root.IsChild(&leaf, false));
    EXPECT_TRUE(leaf.IsAncestor(&root));
    EXPECT_EQ(root.FindBySerial(leaf.GetSerial(), true), &leaf);
    mid.Hide(true);
    EXPECT_FALSE(leaf.IsShown());
    EXPECT_FALSE(mid.isVisible());
    mid.Show(true);
    EXPECT_TRUE(leaf.IsShown());
    EXPECT_TRUE(leaf.isVisible());
}
