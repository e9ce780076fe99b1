#include "controls/ToolkitControlFactory.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "controls/GuiVarWidthButton.h"
#include "controls/GuiEditDrop.h"
#include "controls/GuiEditSpin.h"
#include "controls/KYRGuiCheckbox.h"
#include "controls/KYRGuiTabControl.h"
#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

namespace
{
juce::Colour SkinTextColour(const char* element, juce::Colour def)
{
    TSkinElement e;
    if (GetGlobalSkin().GetElement(element, e, 1))
        return ColourFromCOLORREF(e.solidColour);
    return def;
}

GuiButton* MakeCaptionButton(int id, const std::string& skinName, const std::string& caption, int width, int height)
{
    auto* button = new GuiVarWidthButton(id, skinName.c_str(), nullptr, nullptr, width, height);
    button->SetCaption(caption.c_str());
    button->SetShowCaption(true);
    button->SetTextColor(SkinTextColour("mdgeneric-buttonTextColor", gGuiToolkit.defaultTextColour), 4, true);
    return button;
}
}

KYRGuiObject* ToolkitControlFactory::CreateTemplateControl(const TemplateControlPlan& plan, const std::string&)
{
    const int id = static_cast<int>(plan.record.id);
    switch (plan.kind)
    {
    case TemplateControlKind::PushButton:
        return MakeCaptionButton(id, plan.skinName, plan.caption, plan.width, plan.height);
    case TemplateControlKind::CheckBox:
    {
        auto* box = new KYRGuiCheckbox(id, plan.skinName.c_str(), plan.secondSkinName.c_str(), plan.width, plan.height,
                                       plan.caption.c_str(), plan.textFlags);
        if (plan.rightAligned)
            box->SetBoxOnRight(true);
        return box;
    }
    case TemplateControlKind::RadioButton:
        return new KYRGuiRadioButton(id, plan.skinName.c_str(), plan.secondSkinName.c_str(), plan.width, plan.height,
                                     plan.caption.c_str(), plan.textFlags);
    case TemplateControlKind::TextPanel:
    {
        auto* panel = new GuiTextPanel(plan.width, plan.height, gGuiToolkit.controlFont,
                                       SkinTextColour("mdgeneric-textColor", gGuiToolkit.defaultTextColour),
                                       plan.textFlags);
        panel->SetText(plan.caption.c_str());
        return panel;
    }
    case TemplateControlKind::EditBox:
    {
        auto* edit = new GuiEditBox(plan.width, plan.height, gGuiToolkit.editFont, gGuiToolkit.editTextColour,
                                    plan.multiLine ? 0 : 0x24, id);
        edit->SetBackgroundColour(true, gGuiToolkit.editBackgroundColour);
        if (plan.password)
            edit->SetPasswordMode(true);
        if (plan.multiLine)
            edit->SetEditable(true, true, false);
        edit->SetText(plan.caption.c_str());
        return edit;
    }
    case TemplateControlKind::EditSpin:
        return new GuiEditSpin(id, plan.skinName.c_str(), gGuiToolkit.editFont, gGuiToolkit.editTextColour, 0x24, 2,
                               plan.width, plan.height);
    case TemplateControlKind::Spinner:
    {
        auto* spinner = new KYRGuiSpinner(id, plan.skinName.c_str());
        spinner->SetSize(plan.width, plan.height);
        return spinner;
    }
    case TemplateControlKind::DropDown:
    {
        auto* drop = new GuiEditDrop(id, plan.width, "mdgeneric-drop", nullptr, gGuiToolkit.editFont,
                                     gGuiToolkit.controlFont, gGuiToolkit.editTextColour.getARGB(), false);
        drop->SetEditText(juce::String::fromUTF8(plan.caption.c_str()));
        return drop;
    }
    case TemplateControlKind::GroupBox:
        return new GuiGroupBox(plan.width, plan.height, plan.caption.c_str(),
                               GetGlobalSkin().GetCOLORREF("mdgeneric-borderColor", "solid color", 0x3A3D44), 20);
    case TemplateControlKind::ColourPanel:
    {
        auto* panel = new GuiColorPanel(plan.width, plan.height);
        panel->setInterceptsMouseClicks(false, true);
        switch (plan.staticType)
        {
        case 4: case 5: case 6:
            // Black, grey and white rectangles.
            panel->m_filled = true;
            panel->SetColorRef(plan.staticType == 4 ? 0x000000 : plan.staticType == 5 ? 0x808080 : 0xFFFFFF);
            break;
        case 7: case 8: case 9: case 18:
        {
            // Black, grey and white frames.
            const juce::uint8 level = plan.staticType == 7 ? 0 : plan.staticType == 9 ? 255 : 128;
            panel->SetBorder(1, 1.0f, juce::Colour::greyLevel(level / 255.0f).withAlpha(1.0f), juce::Colour());
            panel->SetTransparent(true);
            break;
        }
        default:
            break;
        }
        return panel;
    }
    case TemplateControlKind::TabControl:
        // The owning dialog adds the pages and gives the owners (SetOwners).
        return new KYRGuiTabControl(plan.width, plan.height, plan.skinName.c_str(), nullptr, nullptr);
    default:
        return nullptr;
    }
}

KYRGuiObject* ToolkitControlFactory::CreateButton(int id, const std::string& skinName, const std::string& caption,
                                                  const std::string& tooltip, int message)
{
    auto* button = new GuiButton(id, skinName.c_str(), nullptr, nullptr, message, 0, -1, true);
    if (!caption.empty())
    {
        button->SetCaption(caption.c_str());
        button->SetShowCaption(true);
    }
    button->SetTooltip(tooltip.c_str());
    return button;
}

KYRGuiObject* ToolkitControlFactory::CreateTextPanel(int, int width, int height, COLORREF colour, COLORREF,
                                                     const char* text, int textFlags)
{
    auto* panel = new GuiTextPanel(width, height, gGuiToolkit.controlFont, ColourFromCOLORREF(colour), textFlags);
    panel->SetText(text);
    return panel;
}

KYRGuiObject* ToolkitControlFactory::CreateColourPanel(int width, int height, juce::Colour fill, float borderWidth,
                                                       juce::Colour border)
{
    auto* panel = new GuiColorPanel(width, height);
    if (!fill.isTransparent())
    {
        panel->m_filled = true;
        panel->SetColour(fill);
    }
    if (borderWidth > 0.0f)
        panel->SetBorder(1, borderWidth, border, juce::Colour());
    return panel;
}

void RegisterToolkitControls()
{
    static ToolkitControlFactory factory;
    SetGuiControlFactory(&factory);
}
