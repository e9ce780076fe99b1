// Effect windows: one per effect, reopened where they were, deleted before
// their effect (also when a busy editor postpones it), queued once for the
// asynchronous deletion; the track's effect chain switched with undo; only
// verified installed modules loaded.
#include "EditTestSupport.h"
#include "EffectWindows.h"

#include "tonehub/effects/CEffectChain.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
struct Log
{
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

struct Window : IEffectWindow
{
    explicit Window(Log& log) : log(log) {}
    ~Window() override { log.Add("destroyed " + std::to_string(id)); }
    bool Create(CAudioEffect* e, CPCMAudTrack*, void*, int) override
    {
        effect = e;
        id = static_cast<int>(reinterpret_cast<std::uintptr_t>(e) & 0xFFFF);
        open = true;
        log.Add("created " + std::to_string(id));
        return true;
    }
    CAudioEffect* GetEffect() const override { return effect; }
    int GetEffectID() const override { return id; }
    CTrack* GetTrack() const override { return nullptr; }
    std::uint32_t GetTrackID() const override { return 0; }
    bool IsOpen() const override { return open; }
    bool IsClosing() const override { return false; }
    int GetState() const override { return state; }
    void ShowAndRaise() override { log.Add("raised " + std::to_string(id)); }
    bool IsInHostProcess() const override { return hosted; }
    void UnhideHostedEditor() override { log.Add("unhidden"); }
    void EnsureOnScreen() override {}
    void MoveTo(int left, int top) override { log.Add("moved " + std::to_string(left) + "," + std::to_string(top)); }
    void PrepareForDeletion() override {}
    void Close() override { open = false; }
    bool IsBusy() const override { return busy != nullptr && *busy; }

    Log& log;
    CAudioEffect* effect = nullptr;
    int id = 0;
    bool open = false, hosted = false;
    int state = 0;
    const bool* busy = nullptr;
};

struct WindowWorld
{
    WindowWorld()
    {
        EffectWindowHooks hooks;
        hooks.makeWindow = [this] {
            auto w = std::make_unique<Window>(log);
            w->busy = &busy;
            return w;
        };
        hooks.hasGUI = [this](CAudioEffect* e) { return e != noGUI; };
        hooks.isOnMonitor = [](int x, int y) { return x >= 0 && y >= 0 && x < 1920 && y < 1080; };
        hooks.notifyProject = [this](int message, int value) {
            log.Add(std::to_string(message) + " " + std::to_string(value));
        };
        hooks.triggerAsyncUpdate = [this] { ++asyncUpdates; };
        hooks.findEffect = [this](int id) {
            auto it = effects.find(id);
            return it == effects.end() ? nullptr : it->second;
        };
        hooks.deleteEffect = [this](CAudioEffect* e) {
            for (auto it = effects.begin(); it != effects.end(); ++it)
                if (it->second == e)
                {
                    log.Add("effect deleted " + std::to_string(it->first));
                    effects.erase(it);
                    break;
                }
        };
        windows.SetHooks(hooks);
    }
    // A stand-in address per effect: the windows only compare and hand it on.
    CAudioEffect* Effect(int n)
    {
        auto* e = reinterpret_cast<CAudioEffect*>(static_cast<std::uintptr_t>(0x10000 + n));
        effects[n] = e;
        return e;
    }
    Log log;
    std::map<int, CAudioEffect*> effects;
    CAudioEffect* noGUI = reinterpret_cast<CAudioEffect*>(static_cast<std::uintptr_t>(0x20000));
    int asyncUpdates = 0;
    bool busy = false;
    CEffectWindows windows;
};
} // namespace

TEST(EffectWindows, OneWindowPerEffect)
{
    WindowWorld w;
    CAudioEffect* e = w.Effect(1);
    IEffectWindow* first = w.windows.OpenEffectDialog(e, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, first);
    IEffectWindow* again = w.windows.OpenEffectDialog(e, nullptr, nullptr, 0);
    EXPECT_EQ(first, again) << "brought forward, not made again";
    EXPECT_EQ(1, w.log.Count("created 1"));
    EXPECT_EQ(1, w.log.Count("raised 1"));
    EXPECT_EQ(1, w.log.Count("1215 1"));
    EXPECT_EQ(1, w.windows.WindowCount());
    EXPECT_EQ(nullptr, w.windows.OpenEffectDialog(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, w.windows.OpenEffectDialog(w.noGUI, nullptr, nullptr, 0)) << "no GUI, no window";
    EXPECT_EQ(1, w.windows.WindowCount());
}

TEST(EffectWindows, UsableWindowsAndReopeningWhereTheyWere)
{
    WindowWorld w;
    CAudioEffect* a = w.Effect(1);
    CAudioEffect* b = w.Effect(2);
    w.windows.ReopenEffectWindows({{a, 100, 200}, {b, 5000, 200}, {w.noGUI, 1, 1}}, nullptr, 0, nullptr);
    EXPECT_EQ(1, w.log.Count("moved 100,200"));
    EXPECT_EQ(0, w.log.Count("moved 5000,200")) << "a position on no monitor leaves the window where it was made";
    EXPECT_EQ(2, w.windows.WindowCount());
    EXPECT_TRUE(w.windows.HasUsableEffectWindow(a));
    auto* hosted = static_cast<Window*>(w.windows.FindWindow(b));
    hosted->hosted = true;
    EXPECT_FALSE(w.windows.HasUsableEffectWindow(b));
    hosted->state = 2;
    EXPECT_TRUE(w.windows.HasUsableEffectWindow(b));
    EXPECT_FALSE(w.windows.HasUsableEffectWindow(w.Effect(3)));
}

TEST(EffectWindows, TheWindowGoesBeforeItsEffect)
{
    WindowWorld w;
    w.windows.OpenEffectDialog(w.Effect(1), nullptr, nullptr, 0);
    w.windows.DeleteEffect(1);
    const auto window = std::find(w.log.events.begin(), w.log.events.end(), "destroyed 1");
    const auto effect = std::find(w.log.events.begin(), w.log.events.end(), "effect deleted 1");
    ASSERT_NE(w.log.events.end(), window);
    ASSERT_NE(w.log.events.end(), effect);
    EXPECT_LT(window, effect);
    EXPECT_EQ(1, w.log.Count("1216 1"));
    EXPECT_EQ(0, w.windows.WindowCount());

    w.windows.DeleteEffectDialog(7, false);
    EXPECT_EQ(0, w.log.Count("1216 7")) << "no window: nothing";
}

TEST(EffectWindows, ABusyEditorPostponesTheWindowAndItsEffect)
{
    WindowWorld w;
    w.windows.OpenEffectDialog(w.Effect(1), nullptr, nullptr, 0);
    w.busy = true;
    w.windows.DeleteEffect(1);
    EXPECT_EQ(0, w.log.Count("destroyed 1"));
    EXPECT_EQ(0, w.log.Count("effect deleted 1")) << "the effect stays while its window lives";
    EXPECT_TRUE(w.windows.IsEffectDeletionPending(1));
    EXPECT_GE(w.asyncUpdates, 1);
    w.windows.HandleAsyncUpdate();
    EXPECT_EQ(0, w.log.Count("effect deleted 1")) << "still busy";
    w.busy = false;
    w.windows.HandleAsyncUpdate();
    EXPECT_EQ(1, w.log.Count("destroyed 1"));
    EXPECT_EQ(1, w.log.Count("effect deleted 1"));
    EXPECT_FALSE(w.windows.IsEffectDeletionPending(1));
}

TEST(EffectWindows, AsynchronousDeletionQueuesAnEffectOnce)
{
    WindowWorld w;
    auto* window = static_cast<Window*>(w.windows.OpenEffectDialog(w.Effect(1), nullptr, nullptr, 0));
    window->open = false; // closed by the user
    w.windows.DeleteEffectDialog(1, true);
    w.windows.DeleteEffectDialog(1, true);
    EXPECT_EQ((std::vector<int>{1}), w.windows.PendingDeletions());
    EXPECT_EQ(2, w.asyncUpdates);
    EXPECT_EQ(0, w.log.Count("destroyed 1")) << "nothing destroyed off the message thread's drain";
    w.windows.HandleAsyncUpdate();
    EXPECT_EQ(1, w.log.Count("destroyed 1"));
    EXPECT_TRUE(w.windows.PendingDeletions().empty());

    WindowWorld open;
    open.windows.OpenEffectDialog(open.Effect(2), nullptr, nullptr, 0);
    open.windows.DeleteEffectDialog(2, true);
    EXPECT_EQ(1, open.log.Count("1216 2")) << "an open window is closed at once";
    EXPECT_EQ(0, open.asyncUpdates);
    EXPECT_EQ(1, open.windows.WindowCount()) << "its own close asks again";
}

TEST(EffectWindows, MutingATrackChainIsOneUndoStep)
{
    edittest::EditWorld w;
    auto* track = dynamic_cast<CPCMAudTrack*>(w.Append(kTrackAudio));
    ASSERT_NE(nullptr, track);
    ASSERT_NE(nullptr, track->GetEffectChain());
    CEffectWindows windows;
    std::vector<CTrack*> refreshed;
    EffectWindowHooks hooks;
    hooks.queueTrackRefresh = [&](CTrack* t, std::uint32_t) { refreshed.push_back(t); };
    windows.SetHooks(hooks);
    const auto before = w.SavedTracks();
    windows.SetTrackEffectsActive(track, false, true);
    EXPECT_FALSE(track->GetEffectChain()->IsActive());
    EXPECT_STREQ("UNDO_MuteFx", w.undo.GetUndoSetName());
    EXPECT_EQ((std::vector<CTrack*>{track}), refreshed);
    const auto after = w.SavedTracks();
    EXPECT_NE(before, after);
    w.ExpectUndoRedo(before, after);
    windows.SetTrackEffectsActive(track, true, true);
    EXPECT_STREQ("UNDO_UnmuteFx", w.undo.GetUndoSetName());
    EXPECT_TRUE(track->GetEffectChain()->IsActive());
}

TEST(EffectWindows, OnlyVerifiedInstalledModulesAreLoaded)
{
    CEffectWindows windows;
    std::vector<std::string> loaded, notices;
    EffectWindowHooks hooks;
    hooks.isVerifiedInstall = [](const std::string& path) { return path.find("unsigned") == std::string::npos; };
    hooks.loadModule = [&](const std::string& path, bool vst3, bool& instrument) {
        loaded.push_back(path + (vst3 ? " vst3" : ""));
        instrument = path.find("synth") != std::string::npos;
        return path.find("broken") == std::string::npos;
    };
    hooks.notifyProject = [&](int message, int) { notices.push_back(std::to_string(message)); };
    windows.SetHooks(hooks);
    EXPECT_EQ(2, windows.AddInstalledEffects({"/i/delay.so", "/i/unsigned.so", "/i/broken.so", "/i/synth.VST3"}));
    EXPECT_EQ((std::vector<std::string>{"/i/delay.so", "/i/broken.so", "/i/synth.VST3 vst3"}), loaded)
        << "the unverified file is never loaded; a failure does not stop the rest";
    EXPECT_EQ((std::vector<std::string>{"1063", "1192"}), notices);
}
