// Rules of the details panel's pages that need no window: which page shows
// when the shown one leaves, the store tab and its counter, the windows of
// floating panes remembered in the preferences and brought back onto a
// display, and which tracks the mixer page lists and where.
#pragma once

#include "DetailsPanelModel.h"

#include <string>
#include <vector>

class CRegKey;

namespace pvdetails
{
// The first page, in index order, whose tab is shown; -1 when none is.
int FirstPageWithTab(const bool tabShown[kNumPages]);
// The first docked page among project, sound, mixer and library (the store
// tab went away); -1 when all four float.
int FirstDockedMainPage(const bool docked[kNumPages]);

// The store tab shows while the preference is on, the store client exists
// and the user is logged in.
bool IsStoreTabAvailable(bool preferenceOn, bool clientCreated, bool loggedIn);

// The store tab's counter: the first tick after the store appeared only
// switches to the fast interval; every later tick moves the shown count
// towards the target by 2000 / target (at least 1).
class StoreTabCounter
{
public:
    static constexpr int kFirstInterval = 500;
    static constexpr int kStepInterval = 150;
    void Start(int target);
    // One timer tick; false when the counter stopped.
    bool Tick();
    int Shown() const { return m_shown; }
    int Target() const { return m_target; }
    int Interval() const { return m_interval; }
    bool IsRunning() const { return m_running; }
    // "Store (12)"
    static std::string Caption(const std::string& storeText, int shown);

private:
    int m_target = 0;
    int m_shown = 0;
    int m_interval = kFirstInterval;
    bool m_running = false;
};

// What the preferences keep of one floating pane ("DetailsContainer",
// "ProjectTab", "SoundTab", "MixerTab", "LibraryTab", "StoreTab").
struct PaneWindowState
{
    bool undocked = false;
    int windowState = 0; // 0 normal, 1, 2 maximised
    bool locked = false;
    PanelRect rect;
};
PaneWindowState ReadPaneWindowState(CRegKey& key, const std::string& pane);
bool WritePaneWindowState(CRegKey& key, const std::string& pane, const PaneWindowState& state);
// The preferences key of the program (current user); null when it cannot be opened.
CRegKey* OpenProgramKey();

// Brings a rectangle that is not wholly on one display onto the display it
// overlaps most (the nearest when it overlaps none), shrunk to that display
// when larger. False when it already lay on one, or there is no display.
bool PullRectOntoDisplay(PanelRect& rect, const std::vector<PanelRect>& workAreas);
bool LiesOnOneDisplay(const PanelRect& rect, const std::vector<PanelRect>& workAreas);

// Track kinds as the mixer page sorts them.
constexpr int kKindVideo = 2;
constexpr int kKindSend = 5;
constexpr int kKindMaster = 7;
constexpr int kKindOutputBus = 8;
constexpr int kKindText = 9;
constexpr int kKindPreview = 10;
// Send, master, output-bus and preview strips go to the busses area.
bool IsBusStripKind(int kind);
// The mixer's track walk skips video, master, text and preview tracks (the
// master and preview strips are added after it).
bool IsWalkedByMixer(int kind);
}
