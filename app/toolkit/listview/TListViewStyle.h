// The look record of the custom list view and the records of its image lists.
#pragma once

#include "display/DisplayHelpers.h"
#include "platform/win32/wingdi.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class CSkin;
class CImageManager;
struct TListViewNotification;
class VyoPopupMenu;

// Nine owner callbacks, each with its user value (style order = view order).
struct TListViewCallbacks
{
    void (*changed)(void* user, const TListViewNotification* notification, int column) = nullptr;
    void* changedUser = nullptr;
    void (*menuFill)(VyoPopupMenu* menu, int row, int column, void* user) = nullptr;
    void* menuFillUser = nullptr;
    void (*menuResult)(int id, int row, int column, void* user) = nullptr;
    void* menuResultUser = nullptr;
    void (*activeRowChanged)(void* user) = nullptr;
    void* activeRowChangedUser = nullptr;
    void (*doubleClick)(void* user) = nullptr;
    void* doubleClickUser = nullptr;
    bool (*rowGroup)(void* user, const char* first, const char* second) = nullptr;
    void* rowGroupUser = nullptr;
    void (*selection)(void* user, bool canMoveUp, bool canMoveDown) = nullptr;
    void* selectionUser = nullptr;
    void (*dragFinished)(void* user, int from, int to) = nullptr;
    void* dragFinishedUser = nullptr;
    void (*sliderValue)(int row, int column, int value, int dragging, void* user) = nullptr;
    void* sliderValueUser = nullptr;
};

struct TListViewStyle
{
    explicit TListViewStyle(CSkin* skin = nullptr, const char* section = nullptr);
    TListViewStyle(const TListViewStyle&) = default;
    TListViewStyle& operator=(const TListViewStyle&) = default;

    // Reads the colour keys of a skin section (empty = "mdgeneric-listview").
    static void LoadColors(TListViewStyle& style, CSkin* skin, const char* section);

    juce::String dropdownElement{"mdgeneric-drop"};
    void* module = nullptr;
    void* ownerWindow = nullptr;
    std::uint32_t flags = 0;
    juce::Font font;
    std::int32_t bounds[4] = {0, 0, 0, 0};
    std::int32_t controlId = 0;
    bool noDefaultContextMenu = false;
    bool externalDrag = false;
    bool hoverRowHighlight = false;
    bool rowsMovable = false;
    bool doubleClickEdits = true;
    juce::String dragDescription;
    TListViewCallbacks callbacks;
    void (*knobValue)(void* user, int row, int column, double value, int dragging) = nullptr;
    void* knobValueUser = nullptr;
    bool (*knobTooltip)(void* user, int row, int column, double value, juce::String& text) = nullptr;
    void* knobTooltipUser = nullptr;
    COLORREF oddRowColour = 0xFFFFFF;
    COLORREF evenRowColour = 0xFFFFFF;
    COLORREF oddRowTextColour = 0;
    COLORREF evenRowTextColour = 0;
    COLORREF disabledTextColour = 0xC0C0C0;
    COLORREF cellHoverColour = 0x3C3C3C;
    juce::Colour rowHoverBackground{128, 128, 128};
    juce::Colour rowHoverText{250, 250, 250};
    juce::Colour selectedRowFrame{juce::Colours::white};
    juce::Colour selectedRowFrameInactive{juce::Colours::white};
    juce::Colour selectedRowText{juce::Colours::white};
    juce::Colour selectedRowTextInactive{juce::Colours::white};
    juce::Colour editModeBorder{juce::Colours::black};
    COLORREF defaultBackground;
    COLORREF noRowsBackground;
    juce::Colour header{juce::Colours::black};
    juce::Colour headerText{juce::Colours::white};
    juce::Colour headerSeparator{55, 55, 55};
    juce::Colour headerPressed{juce::Colours::black};
    juce::Colour searchMatchBackground{0, 0, 255};
    juce::Colour searchMatchText{juce::Colours::white};
    juce::Array<juce::Colour> altTextColours;
    bool fillSelection = false;
    char scrollbarElement[260] = {};
    CSkin* skin = nullptr;
    CImageManager* imageManager = nullptr;
    std::int32_t verticalScrollbarId = 0;
    std::int32_t horizontalScrollbarId = 0;
    juce::Colour borderColour{52, 52, 52};
    juce::Colour secondOutline{52, 52, 52};
    bool highlightSearchMatches = true;
    bool headerMenu = false;
    bool headerEndPiece = false;
};

// Image records; null members are missing images. The view owns the drawables.
struct TCellButtonImages
{
    juce::Drawable* normal = nullptr;
    juce::Drawable* pressed = nullptr;
    juce::Drawable* hot = nullptr;
    juce::Drawable* disabled = nullptr;
};

struct TCheckboxImages
{
    juce::Drawable* checked = nullptr;
    juce::Drawable* unchecked = nullptr;
    juce::Drawable* checkedHot = nullptr;
    juce::Drawable* uncheckedHot = nullptr;
    juce::Drawable* checkedDisabled = nullptr;
    juce::Drawable* uncheckedDisabled = nullptr;
};

// Left cap, track, right cap and thumb, each in the states normal, pressed, hot, disabled.
struct TSliderImages
{
    juce::Drawable* images[4][4] = {};
};

struct TRingImages
{
    juce::Drawable* knob = nullptr;
    juce::Drawable* ringOn = nullptr;
    juce::Drawable* ringOff = nullptr;
    std::int32_t state = 2;
    juce::Drawable* extra = nullptr;
    std::int32_t extraWidth = 0;
};

// The look of a text-button cell: images per state (normal, pressed, hot, disabled)
// or, when drawn, colours per state.
struct TTextButtonStyle
{
    TTextButtonStyle();
    juce::Drawable* left[4] = {};
    juce::Drawable* centre[4] = {};
    juce::Drawable* right[4] = {};
    juce::Colour background[4];
    juce::Colour border[4];
    juce::Colour toggledBackground[4];
    juce::Colour toggledBorder[4];
    juce::Colour text[4];
    juce::Colour toggledText[4];
    bool drawn = false;
    float borderSize = 1.0f;
    float cornerSize = 0.0f;
    bool roundedCorners = false;
};

