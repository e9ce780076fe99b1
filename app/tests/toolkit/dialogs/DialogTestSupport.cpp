#include "DialogTestSupport.h"

#include "display/DisplayHelpers.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace dialogtest
{
TestControl::TestControl(TemplateControlKind kind, int id, int width, int height, const std::string& text)
    : KYRGuiObject(width, height), m_kind(kind), m_text(text)
{
    SetID(id);
    setOpaque(false);
}

int TestControl::GetControlText(char* buffer, int length) const
{
    if (buffer == nullptr || length < 1)
        return 0;
    const int n = std::min(static_cast<int>(m_text.size()), length - 1);
    std::memcpy(buffer, m_text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

void TestControl::Activate()
{
    ++m_activations;
    if (m_kind == TemplateControlKind::PushButton)
        SendNotification(kGuiButtonPressed, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetID())));
}

bool TestControl::OnMouse(int code, POINT, int, const juce::MouseEvent&)
{
    if (m_kind != TemplateControlKind::PushButton && m_kind != TemplateControlKind::CheckBox)
        return false;
    if (code == kGuiMouseLeftUp)
    {
        if (m_kind == TemplateControlKind::CheckBox)
            m_checked = !m_checked;
        SendNotification(kGuiButtonPressed, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetID())));
    }
    return code == kGuiMouseLeftDown || code == kGuiMouseLeftUp;
}

void TestControl::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (!m_fill.isTransparent())
    {
        g.setColour(m_fill);
        g.fillRect(area);
    }
    switch (m_kind)
    {
    case TemplateControlKind::PushButton:
        g.setColour(juce::Colour(0xFF3A3F47));
        g.fillRoundedRectangle(area.reduced(0.5f), 4.0f);
        g.setColour(GetFocusMark() ? juce::Colour(0xFFE3EF7A) : juce::Colour(0xFF70757D));
        g.drawRoundedRectangle(area.reduced(0.5f), 4.0f, 1.0f);
        break;
    case TemplateControlKind::EditBox:
        g.setColour(juce::Colour(0xFF1E2126));
        g.fillRect(area);
        g.setColour(juce::Colour(0xFF5A5F66));
        g.drawRect(area, 1.0f);
        break;
    case TemplateControlKind::CheckBox:
        g.setColour(juce::Colour(0xFFD0D0D0));
        g.drawRect(juce::Rectangle<float>(1.0f, 2.0f, 12.0f, 12.0f), 1.0f);
        if (m_checked)
            g.fillRect(juce::Rectangle<float>(4.0f, 5.0f, 6.0f, 6.0f));
        break;
    default:
        break;
    }
    if (m_frameWidth > 0.0f && !m_frame.isTransparent())
    {
        g.setColour(m_frame);
        g.drawRect(area, m_frameWidth);
    }
    if (!m_text.empty())
    {
        g.setColour(m_textColour);
        g.setFont(14.0f);
        const int left = m_kind == TemplateControlKind::CheckBox ? 18 : 4;
        const auto justification = m_kind == TemplateControlKind::PushButton ? juce::Justification::centred
                                                                             : juce::Justification::centredLeft;
        g.drawText(juce::String::fromUTF8(m_text.c_str()), getLocalBounds().withTrimmedLeft(left), justification, true);
    }
}

KYRGuiObject* TestFactory::CreateTemplateControl(const TemplateControlPlan& plan, const std::string&)
{
    plans.push_back(plan);
    return new TestControl(plan.kind, static_cast<int>(plan.record.id), plan.width, plan.height, plan.caption);
}

KYRGuiObject* TestFactory::CreateButton(int id, const std::string&, const std::string& caption, const std::string&,
                                        int)
{
    auto* button = new TestControl(TemplateControlKind::PushButton, id, 18, 18, caption);
    return button;
}

KYRGuiObject* TestFactory::CreateTextPanel(int id, int width, int height, COLORREF colour, COLORREF, const char* text,
                                           int)
{
    auto* panel = new TestControl(TemplateControlKind::TextPanel, id, width, height, text != nullptr ? text : "");
    panel->m_textColour = ColourFromCOLORREF(colour);
    return panel;
}

KYRGuiObject* TestFactory::CreateColourPanel(int width, int height, juce::Colour fill, float borderWidth,
                                             juce::Colour border)
{
    auto* panel = new TestControl(TemplateControlKind::ColourPanel, 0, width, height, "");
    panel->m_fill = fill;
    panel->m_frame = border;
    panel->m_frameWidth = borderWidth;
    return panel;
}

TestFactory& Factory()
{
    static TestFactory factory;
    return factory;
}

void SetUpToolkit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static CImageManager images;
    CSkin& skin = GetGlobalSkin();
    const juce::File skinFile = juce::File(PV_TOOLKIT_DATA_DIR).getChildFile("palrez/skins/dark/palskin.ini");
    if (skinFile.existsAsFile())
        skin.LoadSkin(skinFile.getFullPathName().toRawUTF8(), nullptr);
    juce::Colour text, editText, editBackground;
    ReadToolkitColoursFromSkin(skin, text, editText, editBackground);
    InitGuiToolkit(nullptr, &images, &skin, nullptr, nullptr, nullptr, juce::Font(14.0f), juce::Font(14.0f), text,
                   editText, editBackground, nullptr);
    SetGuiControlFactory(&Factory());
}

void Click(KYRGuiObject* control)
{
    ASSERT_NE(nullptr, control);
    const int x = control->GetWidth() / 2;
    const int y = control->GetHeight() / 2;
    const juce::MouseEvent event = MakeMouseEvent(*control, x, y, juce::ModifierKeys::leftButtonModifier);
    control->OnMouse(kGuiMouseLeftDown, POINT{x, y}, 0, event);
    control->OnMouse(kGuiMouseLeftUp, POINT{x, y}, 0, event);
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

std::string SaveScreenshot(const juce::Image& image, const std::string& name)
{
    const juce::File folder(PV_TOOLKIT_TEST_OUTPUT);
    folder.createDirectory();
    const juce::File file = folder.getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (stream.openedOk())
        png.writeImageToStream(image, stream);
    return file.getFullPathName().toStdString();
}
}
