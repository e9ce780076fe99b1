// The small buttons of a popup menu's button rows: plain JUCE components with
// eight state images from a skin section (normal, hover, pushed, disabled and
// the four toggled ones), a caption, toggling (alone or in a radio group), a
// help bubble after a short hover, and listeners told of clicks.
// CImageButton adds an icon and an extra component; CMenuCheckbox a box with
// its caption beside it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class BubbleMessageComponent;
}

// How a row's layout places a button: 0 in the flow from the left, 1 at the
// right end, 2 in a column under an anchor button (of this row when the
// anchor row id is negative).
struct TMenuButtonLayout
{
    int placement = 0;
    bool centreVertically = false;
    int anchorButtonId = -1;
    int anchorRowId = -1;
};

class CMenuButtonBase : public juce::Component, public juce::Timer
{
public:
    enum ImageState
    {
        kNormal = 0,
        kHover,
        kPushed,
        kDisabled,
        kToggledNormal,
        kToggledHover,
        kToggledPushed,
        kToggledDisabled,
        kStateCount
    };
    static constexpr int kHelpDelayMs = 750;
    static constexpr int kHelpShowMs = 20000;
    static constexpr int kHelpFadeMs = 500;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnButtonClicked(CMenuButtonBase* button) = 0;
    };

    explicit CMenuButtonBase(const juce::String& skinSection);
    ~CMenuButtonBase() override;

    virtual void LoadImages();
    virtual void ReleaseImages();
    virtual void SetText(const juce::String& caption);

    const juce::Drawable* GetStateImage() const;
    const juce::Drawable* GetImage(int state) const { return state >= 0 && state < kStateCount ? m_images[state] : nullptr; }
    bool HasNormalImage() const { return m_images[kNormal] != nullptr; }
    const juce::String& GetText() const { return m_caption; }
    const juce::String& GetSkinSection() const { return m_skinSection; }

    void AddListener(Listener* listener) { m_listeners.addIfNotAlreadyThere(listener); }
    void RemoveListener(Listener* listener) { m_listeners.removeAllInstancesOf(listener); }
    bool HasListener(Listener* listener) const { return m_listeners.contains(listener); }

    // A left click as the mouse gives it (also for keyboard and tests).
    void Click();
    bool IsHelpBubbleShown() const { return m_helpBubble != nullptr; }
    bool IsHelpTimerRunning() const { return isTimerRunning(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void timerCallback() override;

    // Set directly by the row and owners.
    TMenuButtonLayout layout;
    juce::Colour textColour{0xFFFFFFFF};
    juce::Colour disabledTextColour{0xFF808080};
    juce::Colour pressedTextColour{0xFFFFFFFF};
    juce::Colour toggledTextColour{0xFFFFFFFF};
    juce::Colour toggledPressedTextColour{0xFFFFFFFF};
    juce::Font font;
    juce::String helpText;
    int group = -1;
    bool hovering = false;
    bool toggled = false;
    bool enabled = true;
    bool pressed = false;
    bool togglesOnClick = true;

protected:
    juce::Colour CaptionColour() const;
    void HideHelp();
    // The file of a key of the section through the image manager; null without one.
    static juce::Drawable* LoadSectionImage(const juce::String& section, const char* key);
    static void ReleaseImage(juce::Drawable*& image);

    juce::String m_skinSection;
    juce::Drawable* m_images[kStateCount] = {};
    juce::String m_caption;

private:
    void Release(bool inside);

    juce::Point<float> m_lastMouse;
    juce::Array<Listener*> m_listeners;
    std::unique_ptr<juce::BubbleMessageComponent> m_helpBubble;
};

class CImageButton : public CMenuButtonBase
{
public:
    explicit CImageButton(const juce::String& skinSection);
    ~CImageButton() override;

    void ReleaseImages() override;
    // mode 0 no icon, 1 the icon alone, 2 the icon left of the caption.
    void LoadIcon(const juce::String& iconSection, int iconMode);
    const juce::Drawable* GetIconImage() const;
    int GetIconMode() const { return m_iconMode; }
    const juce::String& GetIconSection() const { return m_iconSection; }
    // Replaces (deleting) the extra component and places it at (x, y).
    void SetExtraComponent(juce::Component* component, int x, int y, int gap);
    juce::Component* GetExtraComponent() const { return m_extra.get(); }
    int GetExtraGap() const { return m_extraGap; }

    void paint(juce::Graphics& g) override;

private:
    juce::String m_iconSection;
    int m_iconMode = 0;
    juce::Drawable* m_icons[kStateCount] = {};
    std::unique_ptr<juce::Component> m_extra;
    int m_extraGap = 4;
};

class CMenuCheckbox : public CMenuButtonBase
{
public:
    CMenuCheckbox();
    void SetSkinSection(const juce::String& section);
    void SetText(const juce::String& caption) override;
    void UpdateSize();
    void paint(juce::Graphics& g) override;

    int boxToTextGap = 8;
    int rightMargin = 4;
    float textTop = 4.0f;
};
