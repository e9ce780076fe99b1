// The program's effect editor windows as the project's editing reaches them:
// the windows the effect-window queue rebuilds (after the display scale
// changed) and the side-chain routing's questions about open windows.
#pragma once

#include "EffectSidechain.h"

#include <cstdint>

class CEffectEditorWindows;
class CProjectEditor;

class CProgramEffectWindows final : public IEffectWindows
{
public:
    CProgramEffectWindows(CEffectEditorWindows& windows, CProjectEditor& editor);
    ~CProgramEffectWindows();
    CProgramEffectWindows(const CProgramEffectWindows&) = delete;
    CProgramEffectWindows& operator=(const CProgramEffectWindows&) = delete;

    // The one the start-up made (null before and after).
    static CProgramEffectWindows* Current();

    CEffectWindowQueue& Queue() { return m_queue; }
    // Every open editor of an effect on a track goes on the queue; the number queued.
    int QueueOpenWindows();
    // Rebuilds the queued windows (the project's "processEffectWdoQueue" message); the number rebuilt.
    int ProcessQueue() { return m_queue.ProcessEffectWindowQueue(); }

    // ---- IEffectWindows ----
    bool HasEditor(CAudioEffect& effect) override;
    bool HasWindow(CAudioEffect& effect) override;
    void DeleteEffectDialog(CAudioEffect& effect, bool doAsync) override;
    bool OpenEffectDialog(CAudioEffect& effect, CPCMAudTrack& track, std::intptr_t owner, int mode) override;
    bool IsWindowOnScreen(CAudioEffect& effect) override;
    void ShowWindow(CAudioEffect& effect, bool withMainWindowOwner) override;

private:
    CEffectEditorWindows& m_windows;
    CProjectEditor& m_editor;
    CEffectWindowQueue m_queue;
};
