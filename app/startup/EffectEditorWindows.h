// The editor windows of effects: one window per effect, holding the effect's
// own editor (a plug-in's editor or the generic slider dialog of the plug-in
// hosting, a built-in effect's dialog). Opening an open one raises it;
// closing lets the effect destroy its editor before the window goes.
// Message thread only.
#pragma once

#include "AudioTrackServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CAudioEffect;

class CEffectEditorWindows : public IEffectEditorWindows
{
public:
    CEffectEditorWindows();
    ~CEffectEditorWindows();

    void OpenEditor(CAudioEffect* effect, CTrack* track, CEffectChain* chain) override;
    void CloseEditor(CAudioEffect* effect) override;
    void CloseAll();

    bool IsOpen(CAudioEffect* effect) const { return m_windows.count(effect) != 0; }
    juce::DocumentWindow* WindowOf(CAudioEffect* effect) const;
    int NumOpen() const { return static_cast<int>(m_windows.size()); }
    // The effects whose editor is open.
    std::vector<CAudioEffect*> OpenEffects() const;
    // The names of effects whose editor could not be opened, in order.
    const std::vector<std::string>& Refused() const { return m_refused; }
    // The title of an effect's window: the effect's name, with the track's after " - ".
    static juce::String TitleOf(CAudioEffect* effect, CTrack* track);

private:
    class EditorWindow;

    std::map<CAudioEffect*, std::unique_ptr<EditorWindow>> m_windows;
    std::vector<std::string> m_refused;
};
