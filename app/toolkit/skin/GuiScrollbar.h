// The toolkit's skinned scroll bar: arrow buttons, a track with end pieces and
// a thumb of three pieces per state (or a solid colour), a 64-bit range, page
// and position, and position changes sent to observers with a record. The
// container variant scrolls its container directly and hides itself when the
// content fits.
#pragma once

#include "skin/GuiTexturePanel.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <utility>

// Message of the arrow buttons to their bar.
constexpr int kScrollArrowMessage = 666;
constexpr int kScrollBackButtonId = 1000;
constexpr int kScrollForwardButtonId = 1001;
constexpr int kScrollTimerFirstRepeat = 1020;
constexpr int kScrollTimerRepeat = 999;

// Data of the position notification.
struct TScrollPosition
{
    int id;
    std::int64_t newPosition;
    std::int64_t oldPosition;
};

class GuiScrollbarArrow;
class GuiScrollbarImage;

class GuiScrollbar : public KYRGuiObject, public Observer, public Observable
{
public:
    GuiScrollbar(int id, bool vertical, const char* skinName, CImageManager* images, CSkin* skin, int message);
    ~GuiScrollbar() override;

    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;
    bool IsRectVisible(const RECT* rect) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool DispatchVerticalWheel(POINT point, int amount, int keyFlags) override;
    void OnTimer(int id) override;
    void Enable() override;
    void Disable() override;
    void SetOwnerObject(void* owner) override;
    virtual void SetRange(std::int64_t minimum, std::int64_t maximum);
    // The bar's value; the object's place in its parent is KYRGuiObject::SetPosition(x, y).
    virtual std::int64_t SetPosition(std::int64_t position, bool notify);
    virtual bool GetThumbMetrics(int& thumbLength, double& unitsPerPixel, int trackLength) { return false; }

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    void LoadSkin(const char* skinName);
    void SetPageSize(std::int64_t page);
    void SetStepSizes(std::int64_t line, std::int64_t page);

    std::int64_t GetMinimum() const { return m_minimum; }
    std::int64_t GetMaximum() const { return m_maximum; }
    std::int64_t GetPageSize() const { return m_page; }
    std::int64_t GetPosition() const { return m_position; }
    int GetBarId() const { return m_id; }
    bool IsVertical() const { return m_vertical; }
    int GetThumbLength() const { return m_thumbLength; }
    int GetTrackLength() const { return m_trackLength; }
    double GetUnitsPerPixel() const { return m_unitsPerPixel; }
    int GetThumbState() const { return m_thumbState; }
    // The thumb's rectangle along the bar (current state's middle piece, else the solid thumb).
    RECT GetThumbRect() const;
    bool IsOnThumb(POINT point) const;
    bool IsBeforeThumb(POINT point) const;
    GuiScrollbarArrow* GetBackButton() const { return m_backButton; }
    GuiScrollbarArrow* GetForwardButton() const { return m_forwardButton; }
    bool HasSolidThumb() const { return m_solidThumb != nullptr; }
    juce::Colour GetBackgroundColour() const { return m_background; }
    juce::Colour GetThumbColour(int state) const
    {
        return state == 2 ? m_thumbPressed : state == 1 ? m_thumbHover : m_thumbNormal;
    }
    juce::Colour GetThumbBorderColour() const { return m_thumbBorder; }

    std::int64_t m_backStep = 1;
    std::int64_t m_forwardStep = 1;
    std::int64_t m_stepBeforeThumb = 1;
    std::int64_t m_stepAfterThumb = 1;

protected:
    void LayoutThumb();

private:
    void DeletePieces();
    void SetThumbState(int state);
    int BackButtonLength(bool alongAxis) const;
    // The back button's size, else the thumb's near end's, else zero.
    std::pair<int, int> EndPieceSize() const;
    void EnablePieces(bool enable);
    bool IsLeftButtonDown() const;

    int m_id;
    int m_message;
    bool m_vertical;
    std::int64_t m_minimum = 0;
    std::int64_t m_maximum = 100;
    std::int64_t m_page = 50;
    std::int64_t m_position = 0;
    std::int64_t m_lineStep = 1;
    std::int64_t m_pageStep = 1;
    CImageManager* m_images;
    CSkin* m_skin;
    GuiScrollbarArrow* m_backButton = nullptr;
    GuiScrollbarArrow* m_forwardButton = nullptr;
    GuiTexturePanel* m_track = nullptr;
    GuiTexturePanel* m_solidThumb = nullptr;
    GuiTexturePanel* m_thumbMiddle[3] = {};
    GuiScrollbarImage* m_thumbNear[3] = {};
    GuiScrollbarImage* m_thumbFar[3] = {};
    GuiScrollbarImage* m_trackNear = nullptr;
    GuiScrollbarImage* m_trackFar = nullptr;
    GuiScrollbarImage* m_grip = nullptr;
    juce::Colour m_thumbNormal;
    juce::Colour m_thumbHover;
    juce::Colour m_thumbPressed;
    juce::Colour m_thumbBorder;
    juce::Colour m_background;
    juce::Colour m_scrollBorder;
    int m_thumbInset = 1;
    int m_borderWidth = 0;
    int m_thumbState = 0;
    POINT m_pressPoint{0, 0};
    bool m_repeatTowardsMinimum = false;
    POINT m_lastPoint{0, 0};
    std::int64_t m_pressPosition = 0;
    int m_trackLength = 0;
    int m_thumbLength = 0;
    double m_unitsPerPixel = 0.0;
};

class GuiContainerScrollbar : public GuiScrollbar
{
public:
    GuiContainerScrollbar(int id, bool vertical, const char* skinName, CImageManager* images, CSkin* skin,
                          int message);
    void SetRange(std::int64_t minimum, std::int64_t maximum) override;
    std::int64_t SetPosition(std::int64_t position, bool notify) override;

    KYRGuiObject* m_container = nullptr;
    bool m_autoHide = true;
};

// An arrow button of a scroll bar: shows the skin images "<name>-0" (normal),
// "-1" (hover) and "-2" (pressed), repeats while held (first after 250 ms,
// then every 50 ms) and sends kScrollArrowMessage with its id.
class GuiScrollbarArrow : public KYRGuiObject, public Observable
{
public:
    GuiScrollbarArrow(int id, const char* skinName, CImageManager* images, CSkin* skin, float rotationDegrees);
    ~GuiScrollbarArrow() override;
    void paint(juce::Graphics& g) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void OnTimer(int id) override;
    int GetButtonId() const { return m_buttonId; }
    // Sends one click, as a press or a repeat does.
    void Click();
    bool HasStateImage(int state) const { return state >= 0 && state < 3 && m_images[state] != nullptr; }
    // Draws a state's image turned as the button shows it, centred and fitted into area.
    bool DrawStateImageWithin(juce::Graphics& g, int state, juce::Rectangle<float> area) const;

private:
    int m_buttonId;
    juce::Drawable* m_images[3] = {};
    CImageManager* m_manager;
    int m_state = 0;
    juce::AffineTransform m_transform;
};

// A piece of a scroll bar that shows one image file of the skin, turned.
class GuiScrollbarImage : public KYRGuiObject
{
public:
    GuiScrollbarImage(const char* path, CImageManager* images, float rotationDegrees, bool invert);
    ~GuiScrollbarImage() override;
    void paint(juce::Graphics& g) override;
    bool HasImage() const { return m_image != nullptr; }

private:
    juce::Drawable* m_image = nullptr;
    CImageManager* m_manager;
    juce::AffineTransform m_transform;
};
