// The header's effects strip and the effects dialog over a real track chain:
// one button or row per effect in chain order, the effect menu's items and
// their states per place, edits through the menu and the dialog's buttons
// as single undo steps that the views follow, and screenshots.
#include "KindsGuiSupport.h"

#include "../AudioTrackTestSupport.h"

#include "EffectChainViews.h"
#include "TrackEffectEdits.h"

#include "controls/GuiButton.h"
#include "menus/VyoPopupMenu.h"

#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CGain.h"
#include "utilities/CUndoMgr.h"

#include <map>

using kindstest::KindsWorld;

namespace
{

struct MenuItem
{
    bool enabled;
    bool ticked;
};

// Records the menus shown and answers with a chosen id.
struct MenuRecorder
{
    MenuRecorder()
    {
        SetEffectMenuPresenter([this](VyoPopupMenu& menu) {
            items.clear();
            for (int i = 0; i < menu.NumEntries(); ++i)
                if (const TPopupMenuItem* item = menu.GetEntry(i).item; item != nullptr && !item->separator)
                    items[item->id] = {item->enabled, item->ticked};
            ++shown;
            return choice;
        });
    }
    ~MenuRecorder() { SetEffectMenuPresenter({}); }
    std::map<int, MenuItem> items;
    int choice = 0;
    int shown = 0;
};

struct ViewWorld : KindsWorld
{
    ViewWorld() : track(AddAudio())
    {
        track.SetName("Lead Vocal", false);
        kindsgui::SetUpTexts();
        CEffectChain* chain = track.GetEffectChain();
        chain->Insert(kindstest::Running<CGain>());
        chain->Insert(kindstest::Running<CCompressor>());
        chain->Insert(kindstest::Running<CChannels>());
    }
    std::vector<std::string> Captions(GuiEffectsChain& strip)
    {
        std::vector<std::string> out;
        for (int i = 0; i < strip.GetButtonCount(); ++i)
            out.push_back(strip.GetButton(i)->GetCaption());
        return out;
    }
    std::vector<std::string> ChainNames()
    {
        std::vector<std::string> out;
        for (int i = 0; i < track.GetEffectChain()->NumEffects(); ++i)
            out.push_back(EffectCaption(track, i));
        return out;
    }
    CAudioTrack& track;
};
} // namespace

TEST(EffectChainViews, TheStripHasOneButtonPerEffectAndFollowsEveryEditAndUndo)
{
    ViewWorld w;
    auto* strip = new GuiEffectsChain(w.track, 96, 10, 9.0f);
    w.track.effectsChainView = strip;
    EXPECT_EQ(w.ChainNames(), w.Captions(*strip));
    EXPECT_EQ(3 * GuiEffectsChain::kButtonHeight, strip->GetPreferredHeight());
    EXPECT_EQ(96, strip->GetButton(2)->getWidth());
    EXPECT_EQ(2 * GuiEffectsChain::kButtonHeight, strip->GetButton(2)->getY());

    ASSERT_TRUE(MoveTrackEffect(w.track, 0, 2));
    EXPECT_EQ(w.ChainNames(), w.Captions(*strip));
    ASSERT_TRUE(RemoveTrackEffect(w.track, 0));
    EXPECT_EQ(2, strip->GetButtonCount());
    EXPECT_EQ(w.ChainNames(), w.Captions(*strip));
    w.undo.Undo();
    EXPECT_EQ(3, strip->GetButtonCount());
    w.undo.Undo();
    EXPECT_EQ(w.ChainNames(), w.Captions(*strip));
    EXPECT_EQ(EffectCaption(w.track, 0), strip->GetButton(0)->GetCaption());
}

TEST(EffectChainViews, TheEffectMenuOffersWhatThePlaceAllows)
{
    ViewWorld w;
    auto* strip = new GuiEffectsChain(w.track, 96, 10, 9.0f);
    w.track.effectsChainView = strip;
    MenuRecorder menus;
    struct Case
    {
        int index;
        bool up, down;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}})
    {
        SCOPED_TRACE(c.index);
        strip->OnButton(c.index, true);
        ASSERT_EQ(c.index + 1, menus.shown);
        EXPECT_EQ(c.up, menus.items[kEffectMenuMoveUp].enabled);
        EXPECT_EQ(c.down, menus.items[kEffectMenuMoveDown].enabled);
        EXPECT_TRUE(menus.items[kEffectMenuRemove].enabled);
        EXPECT_TRUE(menus.items[kEffectMenuBypass].enabled);
        EXPECT_FALSE(menus.items[kEffectMenuBypass].ticked);
        // Without an editor window service there is nothing to open.
        EXPECT_FALSE(menus.items[kEffectMenuEdit].enabled);
    }
    ASSERT_TRUE(SetTrackEffectBypass(w.track, 1, true));
    strip->OnButton(1, true);
    EXPECT_TRUE(menus.items[kEffectMenuBypass].ticked);

    w.track.frozen = true;
    strip->OnButton(0, true);
    for (int id : {kEffectMenuBypass, kEffectMenuMoveDown, kEffectMenuRemove})
        EXPECT_FALSE(menus.items[id].enabled) << id;
    w.track.frozen = false;
}

TEST(EffectChainViews, AChoiceOfTheStripsMenuIsOneUndoStep)
{
    struct Case
    {
        const char* name;
        int index;
        int choice;
        std::vector<int> order; // positions of the original effects afterwards
        bool bypassed;
    };
    for (const Case& c : {Case{"bypass", 1, kEffectMenuBypass, {0, 1, 2}, true},
                          Case{"move up", 1, kEffectMenuMoveUp, {1, 0, 2}, false},
                          Case{"move down", 0, kEffectMenuMoveDown, {1, 0, 2}, false},
                          Case{"remove", 2, kEffectMenuRemove, {0, 1}, false}})
    {
        SCOPED_TRACE(c.name);
        ViewWorld w;
        auto* strip = new GuiEffectsChain(w.track, 96, 10, 9.0f);
        w.track.effectsChainView = strip;
        const std::vector<std::string> before = w.ChainNames();
        const std::vector<BYTE> saved = kindstest::SavedTrack(w.track);
        MenuRecorder menus;
        menus.choice = c.choice;
        strip->OnButton(c.index, true);
        std::vector<std::string> expected;
        for (int from : c.order)
            expected.push_back(before[static_cast<std::size_t>(from)]);
        EXPECT_EQ(expected, w.Captions(*strip));
        EXPECT_EQ(c.bypassed, IsTrackEffectBypassed(w.track, c.index));
        w.undo.Undo();
        EXPECT_EQ(saved, kindstest::SavedTrack(w.track));
        EXPECT_EQ(before, w.Captions(*strip));
        EXPECT_EQ(0, w.undo.CanUndo());
    }
}

TEST(EffectChainViews, TheDialogListsTheChainAndItsButtonsEditTheSelectedEffect)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    ViewWorld w;
    auto* dialog = new CModelessFXDlg(w.track);
    w.track.effectsDialog = dialog;
    EXPECT_EQ(3, dialog->GetRowCount());
    EXPECT_TRUE(dialog->getName().contains(w.track.GetName()));

    // Nothing selected: only adding can be offered.
    for (int id : {CModelessFXDlg::kBypassId, CModelessFXDlg::kUpId, CModelessFXDlg::kDownId, CModelessFXDlg::kRemoveId})
        EXPECT_FALSE(dialog->GetCommandButton(id)->IsEnabled()) << id;

    const std::vector<std::string> start = w.ChainNames();
    dialog->Click(CModelessFXDlg::kRowIdBase + 0);
    EXPECT_EQ(0, dialog->GetSelected());
    EXPECT_FALSE(dialog->GetCommandButton(CModelessFXDlg::kUpId)->IsEnabled());
    EXPECT_TRUE(dialog->GetCommandButton(CModelessFXDlg::kDownId)->IsEnabled());

    // Down twice: the selection goes with the effect.
    dialog->Click(CModelessFXDlg::kDownId);
    dialog->Click(CModelessFXDlg::kDownId);
    EXPECT_EQ(2, dialog->GetSelected());
    EXPECT_EQ((std::vector<std::string>{start[1], start[2], start[0]}), w.ChainNames());
    EXPECT_EQ(start[0], dialog->GetRowButton(2)->GetCaption());
    EXPECT_FALSE(dialog->GetCommandButton(CModelessFXDlg::kDownId)->IsEnabled());

    // A row's own bypass toggle, then the bypass button on the selection.
    dialog->Click(CModelessFXDlg::kBypassIdBase + 0);
    EXPECT_TRUE(IsTrackEffectBypassed(w.track, 0));
    dialog->Click(CModelessFXDlg::kBypassId);
    EXPECT_TRUE(IsTrackEffectBypassed(w.track, 2));
    kindsgui::SavePng(*dialog, "effects-dialog.png");

    dialog->Click(CModelessFXDlg::kRemoveId);
    EXPECT_EQ(2, dialog->GetRowCount());
    EXPECT_EQ(1, dialog->GetSelected()) << "the selection stays on the last row";

    // Five steps, each undone on its own, back to the start.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(0, w.undo.CanUndo()) << "step " << i;
        w.undo.Undo();
    }
    EXPECT_EQ(0, w.undo.CanUndo());
    EXPECT_EQ(start, w.ChainNames());
    EXPECT_EQ(3, dialog->GetRowCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(IsTrackEffectBypassed(w.track, i));
    w.track.effectsDialog = nullptr;
    delete dialog;
}

TEST(EffectChainViews, StripScreenshotWithABypassedEffect)
{
    ViewWorld w;
    auto* strip = new GuiEffectsChain(w.track, 96, 10, 9.0f);
    w.track.effectsChainView = strip;
    ASSERT_TRUE(SetTrackEffectBypass(w.track, 1, true));
    EXPECT_EQ(3 * GuiEffectsChain::kButtonHeight, strip->getHeight());
    kindsgui::SavePng(*strip, "effects-strip.png");
}
