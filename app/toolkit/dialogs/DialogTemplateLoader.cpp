#include "dialogs/DialogTemplateLoader.h"

#include "dialogs/DialogControls.h"
#include "dialogs/GuiProgress.h"
#include "dialogs/KYRGuiDialog.h"

#include "fileutil/Log.h"
#include "skin/ToolkitSettings.h"
#include "utilities/Observable.h"
#include "windows/KYRGuiWindow.h"

namespace
{
GuiControlFactory* gFactory = nullptr;

KYRGuiDialog* DialogOfContent(juce::Component* content)
{
    if (auto* container = dynamic_cast<WindowContainerComponent*>(content))
        return dynamic_cast<KYRGuiDialog*>(container->GetOwningWindow());
    return nullptr;
}
}

void SetGuiControlFactory(GuiControlFactory* factory) { gFactory = factory; }
GuiControlFactory* GetGuiControlFactory() { return gFactory; }

KYRGuiObject* CreateTemplateControl(juce::Component* content, const TemplateItem& item, KYRGuiObject* parent,
                                    CMyArrayList* controls, const char* skinPrefix, Observer* observer)
{
    const std::string prefix = skinPrefix != nullptr ? skinPrefix : "";
    const TemplateControlPlan plan = DescribeTemplateControl(item, prefix);
    KYRGuiObject* control = nullptr;
    switch (plan.kind)
    {
    case TemplateControlKind::None:
        return nullptr;
    case TemplateControlKind::Progress:
        control = new GuiProgress(plan.skinName.c_str(), plan.width, plan.height);
        break;
    case TemplateControlKind::Placeholder:
        control = new KYRGuiObject(plan.width, plan.height);
        control->Hide();
        break;
    default:
        if (gFactory != nullptr)
            control = gFactory->CreateTemplateControl(plan, prefix);
        if (control == nullptr)
        {
            LogFmtA("Dialog template: no control made for %s item %u (%s)", item.className.c_str(),
                    static_cast<unsigned>(item.record.id), TemplateControlKindName(plan.kind));
            return nullptr;
        }
        break;
    }
    control->SetID(static_cast<int>(item.record.id));
    if (parent != nullptr)
        parent->AddChild(control, item.record.x, item.record.y);
    if (observer != nullptr && plan.kind != TemplateControlKind::GroupBox)
        if (auto* observable = dynamic_cast<Observable*>(control))
            observable->AddObserver(observer);

    if (!plan.visible)
        control->Hide();
    if (!plan.enabled)
        control->Disable();
    if (controls != nullptr)
        controls->AddSorted(control, static_cast<std::int64_t>(item.record.id));
    KYRGuiDialog* dialog = DialogOfContent(content);
    if (plan.tabStop)
    {
        const int position = TakeTemplateTabPosition();
        if (dialog != nullptr)
            dialog->AddToTabOrder(control, position);
        else if (parent != nullptr)
            parent->AddToTabOrder(control, position);
    }
    if (plan.defaultButton && dialog != nullptr)
    {
        dialog->SetFocusControl(control);
        dialog->SetDefaultButton(control);
    }
    return control;
}

bool BuildDialogTemplate(juce::Component* content, const LoadedDialogTemplate& loaded, KYRGuiObject* parent,
                         CMyArrayList* controls, const char* skinPrefix, Observer* observer)
{
    KYRGuiDialog* dialog = DialogOfContent(content);
    if (!loaded.title.empty() && dialog != nullptr)
        dialog->SetTitle(loaded.title.c_str());
    if (content != nullptr)
        content->setSize(loaded.width, loaded.height);
    if (auto* observerDialog = dynamic_cast<KYRGuiDialog*>(observer))
        observerDialog->SetTemplateSize(loaded.width, loaded.height);
    for (const auto& item : loaded.items)
        CreateTemplateControl(content, item, parent, controls, skinPrefix, observer);
    return true;
}

bool LoadDialogTemplate(juce::Component* content, void*, int templateId, KYRGuiObject* parent, CMyArrayList* controls,
                        const char* skinPrefix, Observer* observer, COLORREF, HMODULE module)
{
    if (module == nullptr)
        module = gGuiToolkit.resourceModule;
    LoadedDialogTemplate loaded;
    if (!ReadDialogTemplateResource(module, templateId, loaded))
    {
        LogFmtA("Dialog template %d could not be loaded", templateId);
        return false;
    }
    return BuildDialogTemplate(content, loaded, parent, controls, skinPrefix, observer);
}
