#include "dialogs/DialogTemplateReader.h"

#include "fileutil/Log.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform/win32/dlgtemplate.h"
#include "utilities/LanguageStrings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>

namespace
{
std::string FromTemplateText(const std::u16string& text, size_t maxBytes)
{
    std::string out = pv::FromUtf16(text, GetCurrentCodePage());
    if (out.size() > maxBytes)
        out.resize(maxBytes);
    return out;
}

std::string ClassNameOf(const pv::win32::SzOrOrd& windowClass)
{
    if (!windowClass.isOrdinal)
        return FromTemplateText(windowClass.text, 255);
    switch (windowClass.ordinal)
    {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "List box";
    case 0x84: return "Scroll bar";
    case 0x85: return "Combo box";
    default: return "";
    }
}

std::string Filled(const char* format, const std::string& prefix)
{
    char out[512];
    std::snprintf(out, sizeof out, format, prefix.c_str());
    return out;
}

std::atomic<int> gTabCounter{1};

// Style bits of the items.
constexpr DWORD kVisible = 0x10000000;
constexpr DWORD kDisabled = 0x08000000;
constexpr DWORD kTabStop = 0x00010000;
constexpr DWORD kExRight = 0x1000;
}

int DialogUnitsToPixelsX(int units) { return static_cast<int>(units * 1.75); }
int DialogUnitsToPixelsY(int units) { return static_cast<int>(units * 1.9); }

bool ReadDialogTemplateBytes(const void* data, size_t size, LoadedDialogTemplate& out)
{
    out = LoadedDialogTemplate{};
    pv::win32::DialogTemplate parsed;
    if (!pv::win32::ParseDialogTemplate(data, size, parsed))
        return false;
    out.title = FromTemplateText(parsed.title, 511);
    out.width = DialogUnitsToPixelsX(parsed.cx);
    out.height = DialogUnitsToPixelsY(parsed.cy) + kDialogTitleBarHeight;
    for (const auto& source : parsed.items)
    {
        TemplateItem item;
        item.record.helpId = source.helpId;
        item.record.exStyle = source.exStyle;
        item.record.style = source.style;
        item.record.x = static_cast<short>(DialogUnitsToPixelsX(source.x));
        item.record.y = static_cast<short>(DialogUnitsToPixelsY(source.y));
        item.record.cx = static_cast<short>(DialogUnitsToPixelsX(source.cx));
        item.record.cy = static_cast<short>(DialogUnitsToPixelsY(source.cy));
        item.record.id = source.id;
        item.className = ClassNameOf(source.windowClass);
        if (!source.title.isOrdinal)
            item.caption = FromTemplateText(source.title.text, 511);
        if (!source.windowClass.isOrdinal)
            LogFmtA("Create %s called %s", item.className.c_str(), item.caption.c_str());
        out.items.push_back(std::move(item));
    }
    return true;
}

bool ReadDialogTemplateResource(HMODULE module, int templateId, LoadedDialogTemplate& out)
{
    const pv::ResourceBytes bytes =
        pv::LoadResourceBytes(module, MAKEINTRESOURCEA(static_cast<WORD>(templateId)), RT_DIALOG);
    if (bytes.data == nullptr)
    {
        out = LoadedDialogTemplate{};
        return false;
    }
    return ReadDialogTemplateBytes(bytes.data, bytes.size, out);
}

const char* TemplateControlKindName(TemplateControlKind kind)
{
    switch (kind)
    {
    case TemplateControlKind::None: return "none";
    case TemplateControlKind::EditSpin: return "edit spin";
    case TemplateControlKind::PushButton: return "push button";
    case TemplateControlKind::CheckBox: return "check box";
    case TemplateControlKind::RadioButton: return "radio button";
    case TemplateControlKind::GroupBox: return "group box";
    case TemplateControlKind::Spinner: return "spinner";
    case TemplateControlKind::ListBox: return "list box";
    case TemplateControlKind::EditBox: return "edit box";
    case TemplateControlKind::ColourPanel: return "colour panel";
    case TemplateControlKind::TextPanel: return "text panel";
    case TemplateControlKind::DropDown: return "drop-down";
    case TemplateControlKind::Slider: return "slider";
    case TemplateControlKind::TabControl: return "tab control";
    case TemplateControlKind::Progress: return "progress bar";
    case TemplateControlKind::Placeholder: return "placeholder";
    }
    return "?";
}

int StaticTextFlags(DWORD style)
{
    int flags;
    switch (style & 0x1F)
    {
    case 0: flags = 0x10; break;   // left, word break
    case 1: flags = 0x11; break;   // centre
    case 2: flags = 0x12; break;   // right
    case 12: flags = 0; break;     // left, no word wrap
    default: flags = 0x10; break;
    }
    if (style & 0x200)
        flags |= 0x24;             // centred image: vertically centred, single line
    switch (style & 0xC000)
    {
    case 0x4000: flags |= 0x8000; break;
    case 0x8000: flags |= 0x4000; break;
    case 0xC000: flags |= 0x40000; break;
    default: break;
    }
    return flags;
}

int CheckButtonTextFlags(DWORD style)
{
    int flags = 0;
    if (style & 0x100)
    {
        // BS_LEFT set (alone or as part of BS_CENTER): centred, vertically too with any vertical bit.
        flags = 1;
        if (style & 0xC00)
            flags |= 4;
    }
    else if (style & 0x200)
    {
        flags = 2;
    }
    if (!(style & 0x2000))
        flags |= 0x20;
    return flags;
}

TemplateControlPlan DescribeTemplateControl(const TemplateItem& item, const std::string& prefix)
{
    TemplateControlPlan plan;
    plan.record = item.record;
    plan.className = item.className;
    plan.caption = item.caption;
    plan.width = item.record.cx;
    plan.height = item.record.cy;
    plan.visible = (item.record.style & kVisible) != 0;
    plan.enabled = (item.record.style & kDisabled) == 0;
    plan.tabStop = (item.record.style & kTabStop) != 0;
    const DWORD style = item.record.style;
    // Window class names compare without case (resource compilers may store them in capitals).
    const juce::String c(juce::CharPointer_UTF8(item.className.c_str()));

    if (c.equalsIgnoreCase("EditSpin") || c.equalsIgnoreCase("EditSpinWide"))
    {
        plan.kind = TemplateControlKind::EditSpin;
        plan.skinName = Filled(c.equalsIgnoreCase("EditSpin") ? "%s-edit-spin-big" : "%s-edit-spin-bigandwide", prefix);
    }
    else if (c.equalsIgnoreCase("Button"))
    {
        switch (style & 0xF)
        {
        case 0:
        case 1:
            plan.kind = TemplateControlKind::PushButton;
            plan.skinName = Filled("%s-button-generic", prefix);
            plan.height = 23;
            plan.defaultButton = (style & 0xF) == 1;
            break;
        case 2:
        case 3:
            plan.kind = TemplateControlKind::CheckBox;
            plan.skinName = Filled("%s-checkbox-off", prefix);
            plan.secondSkinName = Filled("%s-checkbox-on", prefix);
            plan.textFlags = CheckButtonTextFlags(style);
            plan.rightAligned = (item.record.exStyle & kExRight) != 0;
            break;
        case 4:
        case 9:
            plan.kind = TemplateControlKind::RadioButton;
            plan.skinName = Filled("%s-radio", prefix);
            plan.secondSkinName = Filled("%s-radio-on", prefix);
            plan.textFlags = CheckButtonTextFlags(style);
            break;
        case 7:
            plan.kind = TemplateControlKind::GroupBox;
            plan.skinName = Filled("%s-groupOutlineColor", prefix);
            break;
        default:
            plan.kind = TemplateControlKind::None;
            break;
        }
    }
    else if (c.equalsIgnoreCase("msctls_updown32"))
    {
        plan.kind = TemplateControlKind::Spinner;
        plan.skinName = Filled(item.record.cy < 21 ? "%s-spinner" : "%s-big-spinner", prefix);
    }
    else if (c.equalsIgnoreCase("List box"))
    {
        plan.kind = TemplateControlKind::ListBox;
        plan.skinName = Filled("%s-listbox", prefix);
        plan.secondSkinName = "flat-scroll";
    }
    else if (c.equalsIgnoreCase("Edit"))
    {
        plan.kind = TemplateControlKind::EditBox;
        plan.multiLine = (style & 0x4) != 0;
        plan.password = (style & 0x20) != 0;
        if (!plan.multiLine)
            plan.height = 23;
    }
    else if (c.equalsIgnoreCase("Static"))
    {
        plan.staticType = static_cast<int>(style & 0x1F);
        switch (plan.staticType)
        {
        case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 14: case 18:
            plan.kind = TemplateControlKind::ColourPanel;
            break;
        default:
            plan.kind = TemplateControlKind::TextPanel;
            plan.textFlags = StaticTextFlags(style);
            break;
        }
    }
    else if (c.equalsIgnoreCase("Combo box"))
    {
        plan.kind = TemplateControlKind::DropDown;
        plan.skinName = Filled("%s-drop", prefix);
    }
    else if (c.equalsIgnoreCase("msctls_trackbar32"))
    {
        plan.kind = TemplateControlKind::Slider;
        plan.skinName = prefix;
    }
    else if (c.equalsIgnoreCase("SysTabControl32"))
    {
        plan.kind = TemplateControlKind::TabControl;
        plan.skinName = Filled("%s-tab", prefix);
    }
    else if (c.equalsIgnoreCase("msctls_progress32"))
    {
        plan.kind = TemplateControlKind::Progress;
        plan.skinName = Filled("%s-progress", prefix);
    }
    else
    {
        plan.kind = TemplateControlKind::Placeholder;
    }
    return plan;
}

int TakeTemplateTabPosition() { return gTabCounter.fetch_add(1); }
