// The controls' factory for the dialog-template loader and the dialog frame.
// Start-up registers it once (RegisterToolkitControls); template dialogs then
// get real buttons, text panels, edit boxes, check boxes and radio buttons.
#pragma once

#include "dialogs/DialogControls.h"

class ToolkitControlFactory : public GuiControlFactory
{
public:
    KYRGuiObject* CreateTemplateControl(const TemplateControlPlan& plan, const std::string& skinPrefix) override;
    KYRGuiObject* CreateButton(int id, const std::string& skinName, const std::string& caption,
                               const std::string& tooltip, int message) override;
    KYRGuiObject* CreateTextPanel(int id, int width, int height, COLORREF colour, COLORREF inactiveColour,
                                  const char* text, int textFlags) override;
    KYRGuiObject* CreateColourPanel(int width, int height, juce::Colour fill, float borderWidth,
                                    juce::Colour border) override;
};

// Installs the process-wide factory (idempotent).
void RegisterToolkitControls();
