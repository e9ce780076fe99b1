// Reading the program's dialog templates (RT_DIALOG resources, extended
// layout) for the toolkit: the size and items converted from dialog units to
// pixels with the toolkit's fixed factors, class names and captions in the
// current code page, and for each item the control the toolkit makes of it
// (kind, skin name, size, text flags). Building the controls is the
// loader's (DialogTemplateLoader.h); this part needs no GUI.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

// Dialog units to pixels: x and widths x 1.75, y and heights x 1.9, truncated.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
constexpr int kDialogTitleBarHeight = 30;

// The record of a template item, its place and size already in pixels.
struct TemplateControlRecord
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
};

struct TemplateItem
{
    TemplateControlRecord record;
    std::string className; // "Button", "Edit", "Static", "List box", "Scroll bar", "Combo box" or the name given
    std::string caption;   // in the current code page; empty for an ordinal title
};

struct LoadedDialogTemplate
{
    std::string title;     // in the current code page
    int width = 0;         // pixels
    int height = 0;        // pixels, the title bar included
    std::vector<TemplateItem> items;
};

// Finds, loads and reads template id of the module (null: the program).
// False when the resource is missing or cannot be read.
bool ReadDialogTemplateResource(HMODULE module, int templateId, LoadedDialogTemplate& out);
// The same over the bytes of a template.
bool ReadDialogTemplateBytes(const void* data, size_t size, LoadedDialogTemplate& out);

// The controls the toolkit makes of template items.
enum class TemplateControlKind
{
    None,          // an item that is skipped: no control, no list entry
    EditSpin,      // GuiEditSpin
    PushButton,    // GuiVarWidthButton
    CheckBox,      // KYRGuiCheckbox
    RadioButton,   // KYRGuiRadioButton
    GroupBox,      // GuiGroupBox
    Spinner,       // KYRGuiSpinner
    ListBox,       // GuiListbox
    EditBox,       // GuiEditBox
    ColourPanel,   // GuiColorPanel (static frames and rectangles)
    TextPanel,     // GuiTextPanel
    DropDown,      // GuiEditDrop
    Slider,        // CGuiSlider
    TabControl,    // KYRGuiTabControl
    Progress,      // GuiProgress
    Placeholder,   // a hidden plain object, so that look-ups by id still work
};
const char* TemplateControlKindName(TemplateControlKind kind);

// What to make of one item with the skin prefix P.
struct TemplateControlPlan
{
    TemplateControlKind kind = TemplateControlKind::None;
    TemplateControlRecord record;
    std::string className;
    std::string caption;
    std::string skinName;        // "%s-button-generic" and so on, filled with P
    std::string secondSkinName;  // check and radio "on" skins, the list box's scroll-bar skin
    int width = 0;
    int height = 0;
    int textFlags = 0;           // DrawText flags of text, check and radio controls
    bool defaultButton = false;  // a default push button
    bool multiLine = false;      // edit boxes
    bool password = false;       // edit boxes
    bool rightAligned = false;   // check boxes with WS_EX_RIGHT
    int staticType = 0;          // the SS_ type of static items
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
};
TemplateControlPlan DescribeTemplateControl(const TemplateItem& item, const std::string& skinPrefix);

// DrawText flags of a static text item and of a check box or radio button.
int StaticTextFlags(DWORD style);
int CheckButtonTextFlags(DWORD style);

// The process-wide position of the next tab-stop control (starts at 1).
int TakeTemplateTabPosition();
