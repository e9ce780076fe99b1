#include "ProgramEditingEffectWindows.h"

#include "EffectEditorWindows.h"

#include "CPCMAudTrack.h"
#include "ProjectEditor.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"

namespace
{
CProgramEffectWindows* g_current = nullptr;
}

CProgramEffectWindows::CProgramEffectWindows(CEffectEditorWindows& windows, CProjectEditor& editor)
    : m_windows(windows), m_editor(editor), m_queue(editor, this)
{
    g_current = this;
}

CProgramEffectWindows::~CProgramEffectWindows()
{
    if (g_current == this)
        g_current = nullptr;
}

CProgramEffectWindows* CProgramEffectWindows::Current() { return g_current; }

int CProgramEffectWindows::QueueOpenWindows()
{
    int queued = 0;
    for (CAudioEffect* effect : m_windows.OpenEffects())
    {
        CPCMAudTrack* track = m_editor.FindTrackOfEffect(effect);
        if (track == nullptr)
            continue;
        CEffectWindowQueue::Entry entry;
        entry.effectID = effect->ID();
        entry.trackID = static_cast<std::int32_t>(track->GetTrackID());
        m_queue.Append(entry);
        ++queued;
    }
    return queued;
}

bool CProgramEffectWindows::HasEditor(CAudioEffect& effect) { return effect.HasGUI(); }

bool CProgramEffectWindows::HasWindow(CAudioEffect& effect) { return m_windows.IsOpen(&effect); }

// The window closes at once either way: its effect may go right after.
void CProgramEffectWindows::DeleteEffectDialog(CAudioEffect& effect, bool) { m_windows.CloseEditor(&effect); }

bool CProgramEffectWindows::OpenEffectDialog(CAudioEffect& effect, CPCMAudTrack& track, std::intptr_t, int)
{
    m_windows.OpenEditor(&effect, &track, nullptr);
    if (!m_windows.IsOpen(&effect))
    {
        LogFmtA("CProgramEffectWindows: the editor of effect %d did not open", effect.ID());
        return false;
    }
    return true;
}

bool CProgramEffectWindows::IsWindowOnScreen(CAudioEffect& effect)
{
    juce::DocumentWindow* window = m_windows.WindowOf(&effect);
    return window != nullptr && window->isOnDesktop() && window->isVisible();
}

void CProgramEffectWindows::ShowWindow(CAudioEffect& effect, bool)
{
    if (juce::DocumentWindow* window = m_windows.WindowOf(&effect))
    {
        window->setVisible(true);
        window->toFront(false);
    }
}
