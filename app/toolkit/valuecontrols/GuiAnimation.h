// A GUI object that shows one of a list of picture frames, scaled to its
// bounds; the frames come from a numbered list of skin files or from one skin
// image element (every frame of an animated GIF).
#pragma once

#include "object/KYRGuiObject.h"

class GuiAnimation : public KYRGuiObject
{
public:
    GuiAnimation(bool animated, const juce::String& componentName);
    ~GuiAnimation() override;

    // "num frames" files "f1".."fN" of the skin section, shared through the
    // image manager; missing keys and files are skipped.
    void LoadFramesFromSkin(const char* section);
    // Replaces the frames with those of the element's file.
    void LoadImageElement(const char* elementName);
    // The frames of a file: every GIF frame, or the one picture of another format.
    void LoadImageFile(const juce::File& file);
    void ClearFrames();
    int GetFrameCount() const { return m_frames.size(); }
    int GetCurrentFrame() const { return m_current; }
    void SetFrame(int index);
    // The frame paint draws, null for none.
    juce::Drawable* GetShownFrame() const;
    void SetPlacement(juce::RectanglePlacement placement) { m_placement = placement; }

    void paint(juce::Graphics& g) override;

private:
    struct Frame
    {
        juce::Drawable* drawable;
        bool owned;
    };
    juce::Array<Frame> m_frames;
    bool m_animated;
    int m_current = 0;
    juce::RectanglePlacement m_placement{juce::RectanglePlacement::stretchToFit};
    JUCE_DECLARE_WEAK_REFERENCEABLE(GuiAnimation)
};
