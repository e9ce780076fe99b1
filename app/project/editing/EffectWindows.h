// The windows of effects and instruments the project owns: at most one per
// effect, opened or brought forward on request, reopened after a load where it
// was, closed and destroyed (at once or later on the message thread) when its
// effect goes away — always before the effect itself is deleted. Also muting a
// track's effect chain with undo, loading newly installed effect modules and
// pointing the engine at its effect folders.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CAudioEffect;
class CEffectChain;
class CPCMAudTrack;
class CTrack;

// An effect's window (the effect chain views implement it).
class IEffectWindow
{
public:
    virtual ~IEffectWindow() = default;
    // Builds the window for an effect; false when it cannot.
    virtual bool Create(CAudioEffect* effect, CPCMAudTrack* track, void* owner, int mode) = 0;
    virtual CAudioEffect* GetEffect() const = 0;
    virtual int GetEffectID() const = 0;
    virtual CTrack* GetTrack() const = 0;
    virtual std::uint32_t GetTrackID() const = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsClosing() const = 0;
    virtual int GetState() const = 0;
    virtual void ShowAndRaise() = 0;
    // A plug-in running in the separate host process shows its own editor there.
    virtual bool IsInHostProcess() const = 0;
    virtual void UnhideHostedEditor() = 0;
    virtual void EnsureOnScreen() = 0;
    // Moves without activating, resizing or restacking.
    virtual void MoveTo(int left, int top) = 0;
    virtual void PrepareForDeletion() = 0;
    // The window closes (its own close; it stays an object until destroyed).
    virtual void Close() = 0;
    // The plug-in editor or the preset browser is still busy.
    virtual bool IsBusy() const = 0;
};

// A window open when the project was saved, and where.
struct TOpenEffectWindow
{
    CAudioEffect* effect = nullptr;
    int left = 0;
    int top = 0;
};

// What the windows ask of the program and the engine.
struct EffectWindowHooks
{
    std::function<std::unique_ptr<IEffectWindow>()> makeWindow;
    std::function<bool(CAudioEffect* effect)> hasGUI;
    // Whether a point lies on a monitor.
    std::function<bool(int x, int y)> isOnMonitor;
    // The program-wide setting for the separate plug-in host.
    std::function<bool()> hostProcessEditorsShown;
    // Notifications to the project's observers (1215, 1216, 1063, 1192) and the engine's (24).
    std::function<void(int message, int value)> notifyProject;
    std::function<void(CAudioEffect* effect)> notifyEngineWindowMade;
    // The project's asynchronous update.
    std::function<void()> triggerAsyncUpdate;
    // Deferred event 1062 for a track's views (the master track when null).
    std::function<void(CTrack* track, std::uint32_t trackID)> queueTrackRefresh;
    // The engine's effects by id and their deletion.
    std::function<CAudioEffect*(int id)> findEffect;
    std::function<void(CAudioEffect* effect)> deleteEffect;
    // Installed modules: whether the store's installer verified the file, and loading it.
    std::function<bool(const std::string& path)> isVerifiedInstall;
    // Loads a module into the inventory; instrument tells what it is.
    std::function<bool(const std::string& path, bool vst3, bool& instrument)> loadModule;
    std::function<void()> refreshPluginCollections;
    // The wait cursor shown (true) and restored (false).
    std::function<void(bool on)> waitCursor;
};

class CEffectWindows
{
public:
    CEffectWindows() = default;
    ~CEffectWindows();
    CEffectWindows(const CEffectWindows&) = delete;
    CEffectWindows& operator=(const CEffectWindows&) = delete;

    void SetHooks(EffectWindowHooks hooks) { m_hooks = std::move(hooks); }

    IEffectWindow* OpenEffectDialog(CAudioEffect* effect, CPCMAudTrack* track, void* owner, int mode);
    void ReopenEffectWindows(const std::vector<TOpenEffectWindow>& open, CEffectChain* chain, int mode,
                             CPCMAudTrack* track);
    bool HasUsableEffectWindow(CAudioEffect* effect) const;
    IEffectWindow* FindWindow(CAudioEffect* effect) const;
    // The window goes first; the effect follows once its window is gone.
    void DeleteEffect(int effectID);
    void DeleteEffectDialog(int effectID, bool doAsync);
    // The project's asynchronous update: deletes the windows (and effects) waiting for it.
    void HandleAsyncUpdate();

    void SetTrackEffectsActive(CPCMAudTrack* track, bool active, bool withUndo);
    // The number of modules loaded.
    int AddInstalledEffects(const std::vector<std::string>& files);

    int WindowCount() const;
    std::vector<int> PendingDeletions() const;
    bool IsEffectDeletionPending(int effectID) const;

private:
    IEffectWindow* FindByID(const std::map<CAudioEffect*, std::unique_ptr<IEffectWindow>>& list, int id) const;
    void DeleteDeferredEffect(int effectID);

    EffectWindowHooks m_hooks;
    mutable std::recursive_mutex m_lock;
    std::map<CAudioEffect*, std::unique_ptr<IEffectWindow>> m_windows;
    std::map<CAudioEffect*, std::unique_ptr<IEffectWindow>> m_closing;
    std::vector<int> m_pendingDeletion;
    // Effects whose deletion waits for their window's.
    std::set<int> m_deferredEffects;
    bool m_bDeleting = false;
};

// The engine's effect and preset folders, as the main window sets them up.
struct EffectFolders
{
    std::string earlierVersionFolder; // empty: none
    std::string sharedDataFolder;     // ends with a separator
    std::string userDataFolder;       // ends with a separator
    std::string storeDownloadFolder;  // empty: no store
    bool readPluginLists = true;
};
// Gives the engine its folders and scans its effects (mode: the scan flags).
void RescanEffects(const EffectFolders& folders, int mode);
