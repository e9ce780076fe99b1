// The sound page of the details panel: the clip being edited, by name, track,
// place and file, drawn as its waveform or notes. It holds no clip: it asks for
// the editor's clip each time it draws. Message thread only.
#pragma once

#include "tabpages/CGuiTabPage.h"

#include <functional>

class CClip;

class CSoundTab2 : public CDockableGuiTabPage
{
public:
    // editorClip: the clip the editor shows (null none).
    explicit CSoundTab2(std::function<CClip*()> editorClip);

    bool Create(int x, int y, int width, int height) override;
    void Resize(int width, int height) override;
    void Update(bool force) override;
    juce::String GetDockName() override { return "sound"; }
    juce::String GetDockTitle() override;
    juce::String GetHelpPage() const override { return "sound-tab"; }
    void paint(juce::Graphics& g) override;

    // The clip shown at the last update (its id, 0 none) and its description.
    int ShownClipID() const { return m_clipID; }
    const juce::String& Description() const { return m_description; }

private:
    std::function<CClip*()> m_editorClip;
    int m_clipID = 0;
    juce::String m_description;
};
