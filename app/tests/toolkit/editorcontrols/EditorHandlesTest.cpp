// The audio editor's handles and wave view, and the clip editors' loop flags:
// snapping, limits, undo steps and the overlays, against a recording editor.
#include "../controls/ControlsTestSupport.h"
#include "controls/GuiColorPanel.h"
#include "editorcontrols/CLoopFlag.h"
#include "editorcontrols/EditorHosts.h"
#include "editorcontrols/GuiSnap.h"
#include "editorcontrols/GuiWarpMarker.h"
#include "editorcontrols/GuiWavePlus.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"
#include "valuecontrols/SimplePanels.h"
#include "windows/KYRGuiWindow.h"

#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct Clip : IEditorClip
{
    double loopStart = 1000.0, loopEnd = 3000.0;
    bool editorTime = false, obeysTempo = true, performance = false;
    double rate = 1.0, origin = 0.0;
    int soundLoopPoints = 0;
    double startInSound = 0.0, endInSound = 3000.0;
    int drawCalls = 0;
    double GetLoopStart() override { return loopStart; }
    double GetLoopEnd() override { return loopEnd; }
    bool UsesEditorTime() override { return editorTime; }
    bool ObeysTempoMap() override { return obeysTempo; }
    double GetRate() override { return rate; }
    bool IsPerformancePanelClip() override { return performance; }
    double GetOrigin() override { return origin; }
    int GetSoundLoopPointCount() override { return soundLoopPoints; }
    double GetStartInSoundTime() override { return startInSound; }
    double GetEndInSoundTime() override { return endInSound; }
    bool DrawWaveform(juce::Graphics& g, juce::Rectangle<int> bounds, double, double, juce::Colour colour,
                      juce::Point<int>) override
    {
        ++drawCalls;
        g.setColour(colour);
        for (int x = bounds.getX(); x < bounds.getRight(); x += 2)
        {
            const int h = 4 + (x * 7) % (bounds.getHeight() / 2);
            g.fillRect(x, bounds.getCentreY() - h, 1, 2 * h);
        }
        return true;
    }
};

// An audio editor whose snap is a 100-unit grid when asked for the grid, else none.
struct Editor : IAudioEditorHost
{
    CUndoMgr undo;
    double tpp = 10.0;
    bool sound = true;
    double length = 5000.0;
    double snapOffset = 1000.0;
    std::vector<std::pair<double, bool>> offsetCalls;
    struct Marker
    {
        double unwarped, warped;
    };
    std::map<unsigned, Marker> markers{{7u, {2000.0, 2500.0}}};
    bool refuse = false;
    struct Move
    {
        unsigned id;
        double warped;
        bool undo;
        double unwarped;
    };
    std::vector<Move> moves;
    std::vector<std::string> undoSetsAtMove;
    double lastWarp = -1.0;
    int refreshes = 0, updates = 0, deletes = 0;
    KYRGuiObject* wave = nullptr;

    double GetTimePerPixel() override { return tpp; }
    double SnapTime(double t, bool, bool grid, int, bool, bool) override
    {
        return grid ? std::round(t / 100.0) * 100.0 : t;
    }
    CUndoMgr* GetUndoManager() override { return &undo; }
    void Refresh() override { ++refreshes; }
    KYRGuiObject* GetWaveView() override { return wave; }
    bool HasSound() override { return sound; }
    double GetSoundLength() override { return length; }
    double GetSnapOffset() override { return snapOffset; }
    void SetSnapOffset(double offset, bool withUndo) override
    {
        snapOffset = offset;
        offsetCalls.push_back({offset, withUndo});
        if (withUndo)
            undo.AddUndoNode(new CUndoAtom());
    }
    void TriggerProjectUpdate() override { ++updates; }
    bool GetWarpMarker(unsigned id, double& u, double& w) override
    {
        auto it = markers.find(id);
        if (it == markers.end())
            return false;
        u = it->second.unwarped;
        w = it->second.warped;
        return true;
    }
    bool AdjustWarpMarker(unsigned id, double w) override
    {
        if (refuse)
            return false;
        markers[id].warped = w;
        return true;
    }
    void AdjustWarpMarkerOriginalTime(unsigned id, double u) override { markers[id].unwarped = u; }
    void MoveWarpMarker(unsigned id, double w, bool withUndo, double u) override
    {
        moves.push_back({id, w, withUndo, u});
        if (withUndo)
            undo.AddUndoNode(new CUndoAtom());
        markers[id].warped = w;
        if (u >= 0.0)
            markers[id].unwarped = u;
    }
    void DeleteWarpMarker(unsigned id, bool, bool) override
    {
        markers.erase(id);
        ++deletes;
        undo.AddUndoNode(new CUndoAtom());
    }
    void SetLastWarpPosition(double w) override { lastWarp = w; }
    void SuspendSnapForModifiers(int) override {}
    void ShowNoSnapping(bool) override {}
    void RepaintClip() override {}
    void UpdateTransients() override {}
};

TTextureDragRecord Drag(int phase, int offsetX, int keyFlags = 0)
{
    TTextureDragRecord r{};
    r.phase = phase;
    r.offsetX = offsetX;
    r.keyFlags = keyFlags;
    return r;
}

class Handles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ctltest::UseDefaultSkin()); }
};

// The flag's own mouse at an absolute x of the window's content.
void MouseAbs(CLoopFlag& flag, int code, int absX, int y = 3)
{
    const int x = absX - flag.GetAbsX();
    flag.OnMouse(code, POINT{x, y}, 0, ctltest::MouseAt(flag, x, y));
}

struct FlagMoves : Observer
{
    std::vector<TLoopFlagNotification> seen;
    void Notify(int message, void* data, Observable*) override
    {
        if (message == kNotifyLoopFlagMoved)
            seen.push_back(*static_cast<TLoopFlagNotification*>(data));
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, kNotifyLoopFlagMoved, -1); }
};
} // namespace

TEST_F(Handles, LoopFlagsKeepTheLoopApartAndReportEachMove)
{
    KYRGuiWindow window{"loop flags"};
    Clip clip;
    CLoopFlag end(41, 60, 1, nullptr);
    ASSERT_EQ(end.GetArrowWidth(), 9);
    end.SetClip(&clip);
    end.SetPixelsPerUnit(0.1);
    window.AddChild(&end, 0, 0);
    end.SetTime(3000.0);
    EXPECT_EQ(end.GetX(), 296);   // 300 - half the arrow
    FlagMoves moves;
    end.AddObserver(&moves);

    // Dragging the end flag far left stops 100 after the loop start.
    MouseAbs(end, kGuiMouseLeftDown, 300);
    EXPECT_TRUE(end.HasCapture());
    MouseAbs(end, kGuiMouseMove, 50);
    MouseAbs(end, kGuiMouseMove, 40);
    MouseAbs(end, kGuiMouseLeftUp, 40);
    ASSERT_EQ(moves.seen.size(), 3u);
    EXPECT_EQ(moves.seen[0].phase, 1);
    EXPECT_EQ(moves.seen[1].phase, 2);
    EXPECT_EQ(moves.seen[2].phase, 3);
    EXPECT_EQ(moves.seen[2].controlId, 41);
    EXPECT_DOUBLE_EQ(moves.seen[0].time, 1100.0);
    EXPECT_DOUBLE_EQ(end.GetTime(), 1100.0);
    EXPECT_FALSE(end.HasCapture());

    // A click on the arrow without moving drops it at its old time.
    moves.seen.clear();
    MouseAbs(end, kGuiMouseLeftDown, end.GetAbsX() + 4);
    MouseAbs(end, kGuiMouseLeftUp, end.GetAbsX() + 4);
    ASSERT_EQ(moves.seen.size(), 1u);
    EXPECT_EQ(moves.seen[0].phase, 3);
    EXPECT_DOUBLE_EQ(moves.seen[0].time, 1100.0);
    end.RemoveObserver(&moves);

    // The start flag stays 100 before the loop end and never below 0.
    CLoopFlag start(40, 60, 0, nullptr);
    start.SetClip(&clip);
    start.SetPixelsPerUnit(0.1);
    window.AddChild(&start, 0, 0);
    start.SetTime(1000.0);
    MouseAbs(start, kGuiMouseLeftDown, 100);
    MouseAbs(start, kGuiMouseMove, 900);
    EXPECT_EQ(start.GetX(), start.TimeToX(2900.0));
    MouseAbs(start, kGuiMouseMove, -500);
    MouseAbs(start, kGuiMouseLeftUp, -500);
    EXPECT_DOUBLE_EQ(start.GetTime(), 0.0);

    // A press beside the arrow is not the flag's.
    MouseAbs(start, kGuiMouseLeftDown, start.GetAbsX() + 4, 40);
    EXPECT_FALSE(start.HasCapture());
    window.RemoveChild(&start);
    window.RemoveChild(&end);
}

TEST_F(Handles, LoopFlagTimeFollowsTheClipAndTheZoom)
{
    Clip clip;
    CLoopFlag flag(40, 60, 0, nullptr);
    flag.SetClip(&clip);
    flag.SetPixelsPerUnit(0.1);
    clip.editorTime = true;
    clip.obeysTempo = false;
    clip.rate = 2.0;
    clip.origin = 500.0;
    EXPECT_EQ(flag.TimeToX(1000.0), 246);   // (1000 x 2 + 500) x 0.1 - 4
    EXPECT_DOUBLE_EQ(flag.XToTime(246), 1000.0);
    clip.performance = true;   // no origin for the performance panel's clips
    EXPECT_EQ(flag.TimeToX(1000.0), 196);
    clip.editorTime = false;
    flag.SetTime(3000.0);
    double timePerPixel = 20.0;
    flag.Notify(CLoopFlag::kEditorZoomChanged, &timePerPixel, nullptr);
    EXPECT_EQ(flag.GetX(), 146);   // 3000 / 20 - 4
}

TEST_F(Handles, SnapOffsetDragStaysInTheSoundAndMakesOneUndoStep)
{
    Editor editor;
    KYRGuiObject wave(800, 100);
    editor.wave = &wave;
    GuiSnap snap(&editor);
    wave.AddChild(&snap, 0, 0);
    const int half = snap.GetTopHandle()->GetWidth() / 2;
    ASSERT_EQ(half, 4);
    snap.UpdatePosition();
    EXPECT_EQ(snap.GetX(), 100 - half);
    snap.SetSize(snap.GetWidth(), 80);
    EXPECT_EQ(snap.GetBottomHandle()->GetY(), 80 - snap.GetBottomHandle()->GetHeight());
    EXPECT_EQ(snap.GetLine()->GetHeight(), 80 - snap.GetBottomHandle()->GetHeight());

    Observable* handle = snap.GetTopHandle();
    auto press = Drag(0, 0), past = Drag(1, 600), release = Drag(2, 600);
    snap.Notify(kTextureDrag, &press, handle);
    snap.Notify(kTextureDrag, &past, handle);
    EXPECT_DOUBLE_EQ(editor.snapOffset, 5000.0);   // the sound's end
    EXPECT_EQ(snap.GetX(), 500 - half);
    snap.Notify(kTextureDrag, &release, handle);
    int withUndo = 0;
    for (const auto& call : editor.offsetCalls)
        withUndo += call.second;
    EXPECT_EQ(withUndo, 1);
    ASSERT_GE(editor.offsetCalls.size(), 2u);
    EXPECT_EQ(editor.offsetCalls[editor.offsetCalls.size() - 2], std::make_pair(1000.0, false));   // back to the press
    EXPECT_EQ(editor.offsetCalls.back(), std::make_pair(5000.0, true));
    EXPECT_STREQ(editor.undo.GetUndoSetName(), "UNDO_SetSnapOffset");

    // Before the start it stops at 0; a right click on a handle is claimed.
    auto press2 = Drag(0, 0), before = Drag(1, -900);
    snap.Notify(kTextureDrag, &press2, handle);
    snap.Notify(kTextureDrag, &before, handle);
    EXPECT_DOUBLE_EQ(editor.snapOffset, 0.0);
    TTextureRightClickRecord right{};
    snap.Notify(kTextureRightClick, &right, handle);
    EXPECT_TRUE(right.handled);
    wave.RemoveChild(&snap, true);
}

TEST_F(Handles, WarpMarkerDragsSnapUndoOnceAndFollowRefusals)
{
    Editor editor;
    KYRGuiObject view(800, 100);
    editor.wave = &view;
    GuiWarpMarker marker(&editor, 7);
    view.AddChild(&marker, 0, 0);
    const int half = marker.GetHandle()->GetWidth() / 2;
    marker.UpdatePosition();
    EXPECT_EQ(marker.GetX() + half, 250);
    Observable* handle = marker.GetHandle();

    // Hovering shows the displacement band from the unwarped to the warped time.
    marker.Notify(kTextureHoverEnter, nullptr, handle);
    ASSERT_NE(marker.GetBand(), nullptr);
    EXPECT_EQ(marker.GetBand()->GetX(), 200);
    EXPECT_EQ(marker.GetBand()->GetWidth(), 50);
    EXPECT_EQ(marker.GetBand()->GetHeight(), 20);
    marker.Notify(kTextureHoverLeave, nullptr, handle);
    EXPECT_EQ(marker.GetBand(), nullptr);

    // A warped-time drag snaps to the grid and makes one undo step at the release.
    auto press = Drag(0, 0), move = Drag(1, 33), release = Drag(2, 33);
    marker.Notify(kTextureDrag, &press, handle);
    marker.Notify(kTextureDrag, &move, handle);
    EXPECT_DOUBLE_EQ(editor.markers[7].warped, 2800.0);   // (250 + 33) x 10 on a 100 grid
    EXPECT_EQ(marker.GetX() + half, 280);
    marker.Notify(kTextureDrag, &release, handle);
    ASSERT_EQ(editor.moves.size(), 2u);
    EXPECT_DOUBLE_EQ(editor.moves[0].warped, 2500.0);
    EXPECT_FALSE(editor.moves[0].undo);
    EXPECT_DOUBLE_EQ(editor.moves[1].warped, 2800.0);
    EXPECT_TRUE(editor.moves[1].undo);
    EXPECT_DOUBLE_EQ(editor.lastWarp, 2800.0);
    EXPECT_EQ(marker.GetBand(), nullptr);

    // A drag that ends where it began still makes its one step.
    editor.moves.clear();
    auto again = Drag(0, 0), still = Drag(2, 0);
    marker.Notify(kTextureDrag, &again, handle);
    marker.Notify(kTextureDrag, &still, handle);
    ASSERT_EQ(editor.moves.size(), 2u);
    EXPECT_DOUBLE_EQ(editor.moves[1].warped, 2800.0);
    EXPECT_TRUE(editor.moves[1].undo);

    // A refused position sends the handle back to the marker's warped time.
    editor.refuse = true;
    auto p = Drag(0, 0), m = Drag(1, 100);
    marker.Notify(kTextureDrag, &p, handle);
    marker.Notify(kTextureDrag, &m, handle);
    EXPECT_EQ(marker.GetX() + half, 280);
    editor.refuse = false;
    auto r = Drag(2, 0);
    marker.Notify(kTextureDrag, &r, handle);

    // With Shift at the press the unwarped time moves; the warped time stays.
    editor.moves.clear();
    auto sp = Drag(0, 0, MK_SHIFT), sm = Drag(1, 20, MK_SHIFT), sr = Drag(2, 20, MK_SHIFT);
    marker.Notify(kTextureDrag, &sp, handle);
    EXPECT_TRUE(marker.IsUnwarpedDrag());
    marker.Notify(kTextureDrag, &sm, handle);
    EXPECT_DOUBLE_EQ(editor.markers[7].unwarped, 2200.0);
    EXPECT_DOUBLE_EQ(editor.markers[7].warped, 2800.0);
    marker.Notify(kTextureDrag, &sr, handle);
    ASSERT_EQ(editor.moves.size(), 1u);
    EXPECT_DOUBLE_EQ(editor.moves[0].warped, 2800.0);
    EXPECT_DOUBLE_EQ(editor.moves[0].unwarped, 2200.0);
    EXPECT_TRUE(editor.moves[0].undo);

    // The context menu deletes the marker with undo.
    marker.showMenu = [](VyoPopupMenu&, juce::Component&) { return 1; };
    TTextureRightClickRecord right{};
    marker.Notify(kTextureRightClick, &right, handle);
    EXPECT_TRUE(right.handled);
    EXPECT_EQ(editor.deletes, 1);
    EXPECT_STREQ(editor.undo.GetUndoSetName(), "UNDO_DeleteWarpMarker");
    view.RemoveChild(&marker, true);
}

TEST_F(Handles, WaveViewClampsItsZoomAndShadesOutsideTheLoop)
{
    GuiWavePlus view(400, 80, juce::Colour(0xFF78C8FF));
    Clip clip;
    view.SetClip(&clip);
    view.SetTimePerPixel(0.5);
    EXPECT_DOUBLE_EQ(view.GetWaveForm()->GetTimePerPixel(), 1.0);
    view.SetTimePerPixel(1000.0);
    EXPECT_DOUBLE_EQ(view.GetWaveForm()->GetTimePerPixel(), 800.0);

    view.SetShowLoopCrop(true);
    view.SetShowTrimmed(true);
    clip.loopStart = 0.0;
    clip.loopEnd = 4000.0;
    view.SetTimePerPixel(10.0);
    EXPECT_FALSE(view.GetOverlay(2)->IsShown());   // loop from 0: no left shade
    EXPECT_FALSE(view.GetOverlay(3)->IsShown());   // loop end at the right edge
    clip.loopStart = 500.0;
    clip.loopEnd = 3000.0;
    clip.startInSound = 800.0;
    clip.endInSound = 2000.0;
    view.UpdateOverlays();
    EXPECT_TRUE(view.GetOverlay(2)->IsShown());
    EXPECT_EQ(view.GetOverlay(2)->GetWidth(), 50);
    EXPECT_EQ(view.GetOverlay(3)->GetX(), 300);
    EXPECT_EQ(view.GetOverlay(3)->GetWidth(), 100);
    EXPECT_EQ(view.GetOverlay(0)->GetX(), 50);     // trimmed part after the cropped one
    EXPECT_EQ(view.GetOverlay(0)->GetWidth(), 30);
    EXPECT_EQ(view.GetOverlay(1)->GetX(), 200);
    EXPECT_EQ(view.GetOverlay(1)->GetWidth(), 100);
    clip.soundLoopPoints = 2;   // a sound with loop points shows no trimmed parts
    view.UpdateOverlays();
    EXPECT_FALSE(view.GetOverlay(0)->IsShown());
    EXPECT_FALSE(view.GetOverlay(1)->IsShown());

    juce::Image image(juce::Image::ARGB, 400, 80, true);
    juce::Graphics g(image);
    view.GetWaveForm()->paint(g);
    EXPECT_EQ(clip.drawCalls, 1);
}
