#include "EffectWindows.h"

#include "CPCMAudTrack.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/plugins/CVstPlugInInventory.h"

#include <algorithm>

namespace
{
constexpr int kMsgWindowShown = 1215;
constexpr int kMsgWindowDeleted = 1216;
constexpr int kMsgEffectInstalled = 1063;
constexpr int kMsgInstrumentInstalled = 1192;
constexpr int kUsableWindowState = 2;

bool EndsWith(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}
} // namespace

CEffectWindows::~CEffectWindows()
{
    for (auto* list : {&m_windows, &m_closing})
        for (auto& [effect, window] : *list)
            if (window != nullptr)
            {
                window->PrepareForDeletion();
                window->Close();
            }
}

IEffectWindow* CEffectWindows::FindWindow(CAudioEffect* effect) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto it = m_windows.find(effect);
    return it == m_windows.end() ? nullptr : it->second.get();
}

IEffectWindow* CEffectWindows::FindByID(const std::map<CAudioEffect*, std::unique_ptr<IEffectWindow>>& list,
                                        int id) const
{
    for (const auto& [effect, window] : list)
        if (window != nullptr && window->GetEffectID() == id)
            return window.get();
    return nullptr;
}

int CEffectWindows::WindowCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return static_cast<int>(m_windows.size());
}

std::vector<int> CEffectWindows::PendingDeletions() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_pendingDeletion;
}

bool CEffectWindows::IsEffectDeletionPending(int effectID) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_deferredEffects.count(effectID) != 0;
}

IEffectWindow* CEffectWindows::OpenEffectDialog(CAudioEffect* effect, CPCMAudTrack* track, void* owner, int mode)
{
    if (effect == nullptr || !(m_hooks.hasGUI && m_hooks.hasGUI(effect)))
        return nullptr;
    if (IEffectWindow* window = FindWindow(effect); window != nullptr && window->IsOpen() && !window->IsClosing())
    {
        window->ShowAndRaise();
        if (window->IsInHostProcess() && m_hooks.hostProcessEditorsShown && m_hooks.hostProcessEditorsShown())
            window->UnhideHostedEditor();
        window->EnsureOnScreen();
        if (m_hooks.notifyProject)
            m_hooks.notifyProject(kMsgWindowShown, window->GetEffect() != nullptr ? window->GetEffectID() : 0);
        return window;
    }
    if (!m_hooks.makeWindow)
        return nullptr;
    if (m_hooks.notifyEngineWindowMade)
        m_hooks.notifyEngineWindowMade(effect);
    std::unique_ptr<IEffectWindow> made = m_hooks.makeWindow();
    if (made == nullptr || !made->Create(effect, track, owner, mode))
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto& slot = m_windows[effect];
    if (slot != nullptr && slot.get() != made.get())
    {
        // A window of the effect that was closed: the new one takes its place.
        slot->PrepareForDeletion();
        slot->Close();
    }
    slot = std::move(made);
    LogFmtA("CProject::OpenEffectDialog() added effect dialog:%016llx effect %016llx",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(slot.get())),
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(effect)));
    return slot.get();
}

void CEffectWindows::ReopenEffectWindows(const std::vector<TOpenEffectWindow>& open, CEffectChain* chain, int mode,
                                         CPCMAudTrack* track)
{
    for (const TOpenEffectWindow& entry : open)
    {
        if (entry.effect == nullptr || !(m_hooks.hasGUI && m_hooks.hasGUI(entry.effect)))
            continue;
        IEffectWindow* window = OpenEffectDialog(entry.effect, track, chain, mode);
        if (window != nullptr && m_hooks.isOnMonitor && m_hooks.isOnMonitor(entry.left, entry.top))
            window->MoveTo(entry.left, entry.top);
    }
}

bool CEffectWindows::HasUsableEffectWindow(CAudioEffect* effect) const
{
    IEffectWindow* window = FindWindow(effect);
    return window != nullptr && ((window->GetState() & kUsableWindowState) != 0 || !window->IsInHostProcess());
}

void CEffectWindows::DeleteDeferredEffect(int effectID)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_deferredEffects.erase(effectID) == 0)
            return;
    }
    CAudioEffect* effect = m_hooks.findEffect ? m_hooks.findEffect(effectID) : nullptr;
    if (effect != nullptr && m_hooks.deleteEffect)
        m_hooks.deleteEffect(effect);
}

void CEffectWindows::DeleteEffect(int effectID)
{
    CAudioEffect* effect = m_hooks.findEffect ? m_hooks.findEffect(effectID) : nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (effect != nullptr)
            m_deferredEffects.insert(effectID);
    }
    DeleteEffectDialog(effectID, false);
    bool windowLeft = false;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        windowLeft = FindByID(m_windows, effectID) != nullptr || FindByID(m_closing, effectID) != nullptr;
    }
    // A window still busy keeps its effect alive until the retry deletes both.
    if (!windowLeft)
        DeleteDeferredEffect(effectID);
}

void CEffectWindows::DeleteEffectDialog(int effectID, bool doAsync)
{
    LogFmtA("CProject::DeleteEffectDialog, effectID %d doAsync %d bForce %d", effectID, doAsync ? 1 : 0, 0);
    std::unique_lock<std::recursive_mutex> hold(m_lock);
    if (doAsync)
    {
        const bool wasDeleting = m_bDeleting;
        m_bDeleting = true;
        if (std::find(m_pendingDeletion.begin(), m_pendingDeletion.end(), effectID) != m_pendingDeletion.end())
        {
            hold.unlock();
            if (m_hooks.triggerAsyncUpdate)
                m_hooks.triggerAsyncUpdate();
            return;
        }
        bool trigger = true;
        CAudioEffect* key = nullptr;
        for (auto& [effect, window] : m_windows)
            if (window != nullptr && window->GetEffectID() == effectID)
                key = effect;
        if (key != nullptr)
        {
            IEffectWindow* window = m_windows[key].get();
            if (!window->IsOpen() || window->IsClosing())
            {
                window->PrepareForDeletion();
                if (m_closing.count(key) == 0)
                    m_closing[key] = std::move(m_windows[key]);
            }
            else
            {
                window->Close();
                if (m_hooks.notifyProject)
                    m_hooks.notifyProject(kMsgWindowDeleted, effectID);
                if (!wasDeleting)
                    m_bDeleting = false;
                trigger = false;
            }
        }
        if (m_bDeleting)
        {
            if (key != nullptr && m_windows.count(key) != 0)
            {
                // Still in the list: it moves to the closing list for the drain.
                if (m_windows[key] != nullptr && m_closing.count(key) == 0)
                    m_closing[key] = std::move(m_windows[key]);
                m_windows.erase(key);
            }
            m_pendingDeletion.push_back(effectID);
        }
        hold.unlock();
        if (trigger && m_hooks.triggerAsyncUpdate)
            m_hooks.triggerAsyncUpdate();
        return;
    }

    IEffectWindow* window = FindByID(m_closing, effectID);
    if (window == nullptr)
        window = FindByID(m_windows, effectID);
    if (window == nullptr)
        return;
    hold.unlock();
    if (window->IsBusy())
    {
        if (m_hooks.triggerAsyncUpdate)
            m_hooks.triggerAsyncUpdate();
        hold.lock();
        if (std::find(m_pendingDeletion.begin(), m_pendingDeletion.end(), effectID) == m_pendingDeletion.end())
            m_pendingDeletion.push_back(effectID);
        return;
    }
    LogFmtA("CProject::DeleteEffectDialog() about to delete effect dialog:%llx effect ID: %d",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)), effectID);
    if (m_hooks.queueTrackRefresh)
        m_hooks.queueTrackRefresh(window->GetTrack(), window->GetTrackID());
    window->PrepareForDeletion();
    LogFmtA("EffectDialog::CloseAndDeleteWindow() for %llx",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    window->Close();
    std::unique_ptr<IEffectWindow> owned;
    hold.lock();
    for (auto* list : {&m_closing, &m_windows})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->second.get() == window)
            {
                owned = std::move(it->second);
                list->erase(it);
                break;
            }
    hold.unlock();
    owned.reset();
    if (m_hooks.notifyProject)
        m_hooks.notifyProject(kMsgWindowDeleted, effectID);
}

void CEffectWindows::HandleAsyncUpdate()
{
    std::vector<int> pending;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        pending.swap(m_pendingDeletion);
        m_bDeleting = false;
    }
    // Copied out first: the deletions take the lock themselves.
    for (int id : pending)
    {
        DeleteEffectDialog(id, false);
        bool windowLeft = false;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            windowLeft = FindByID(m_windows, id) != nullptr || FindByID(m_closing, id) != nullptr;
        }
        if (!windowLeft)
            DeleteDeferredEffect(id);
    }
}

void CEffectWindows::SetTrackEffectsActive(CPCMAudTrack* track, bool active, bool withUndo)
{
    if (track == nullptr)
        return;
    CEffectChain* chain = track->GetEffectChain();
    if (chain == nullptr)
        return;
    track->SnapshotState();
    chain->SetIsActive(active);
    if (withUndo)
        track->AddStateUndo(true, active ? "UNDO_UnmuteFx" : "UNDO_MuteFx", 0);
    if (m_hooks.queueTrackRefresh)
        m_hooks.queueTrackRefresh(track, track->GetTrackID());
}

int CEffectWindows::AddInstalledEffects(const std::vector<std::string>& files)
{
    if (m_hooks.waitCursor)
        m_hooks.waitCursor(true);
    int loaded = 0;
    for (const std::string& file : files)
    {
        LogFmtA("CProject::AddInstalledEffects attempting to scan '%s'", file.c_str());
        // Only what the store's installer verified is loaded into the program.
        const bool verified = m_hooks.isVerifiedInstall && m_hooks.isVerifiedInstall(file);
        bool instrument = false;
        if (verified && m_hooks.loadModule && m_hooks.loadModule(file, EndsWith(file, ".vst3"), instrument))
        {
            ++loaded;
            if (m_hooks.notifyProject)
                m_hooks.notifyProject(instrument ? kMsgInstrumentInstalled : kMsgEffectInstalled, 0);
            if (m_hooks.refreshPluginCollections)
                m_hooks.refreshPluginCollections();
            LogFmtA("CProject::AddInstalledEffects LOADED effect module '%s'", file.c_str());
        }
        else
            LogFmtA("CProject::AddInstalledEffects *Unable* to load effect module '%s'", file.c_str());
    }
    if (m_hooks.waitCursor)
        m_hooks.waitCursor(false);
    return loaded;
}

void RescanEffects(const EffectFolders& folders, int mode)
{
    LogFmtA("CProject::RescanEffects() enter");
    EffectsFactory* factory = EffectsFactory::GetInstance();
    if (factory == nullptr)
        return;
    if (!folders.earlierVersionFolder.empty())
        factory->SetPalaveen6Path(folders.earlierVersionFolder.c_str());
    CVstPlugInInventory* inventory = factory->GetVSTPlugInInventory();
    inventory->SetLocalEffectsPath((folders.sharedDataFolder + "VST/").c_str());
    char local[1024] = {};
    factory->GetLocalEffectsPath(local);
    factory->SetOrvendaleEffectsPath(local);
    if (!folders.storeDownloadFolder.empty())
    {
        std::string extra = folders.storeDownloadFolder;
        if (extra.back() != '/')
            extra += '/';
        factory->SetExtraEffectsPath((extra + "installations/").c_str());
    }
    factory->SetOrvendaleUserPresetPath((folders.userDataFolder + "FX/").c_str());
    factory->SetOrvendaleFactoryPresetPath((folders.sharedDataFolder + "FX/").c_str());
    factory->SetEffectMaxSampleRateFilePath((folders.sharedDataFolder + "pluginsMaxSampleRate.txt").c_str());
    if (folders.readPluginLists)
        inventory->InitializePluginLists();
    factory->ScanAvailableEffects(mode, nullptr, false);
    LogFmtA("CProject::RescanEffects() exit");
}
