#include "VSTHostEditor.h"

#include "InventoryStore.h"
#include "fileutil/Log.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"
#include "tonehub/plugins/VSTHostWrapper.h"
#include "utilities/CSmartLock.h"

using namespace pluginhost;

unsigned char VSTEditorModifiers()
{
    unsigned char m = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= vst2::MODIFIER_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        m |= vst2::MODIFIER_CONTROL;
    if (GetKeyState(VK_MENU) < 0)
        m |= vst2::MODIFIER_ALTERNATE;
    return m;
}

// --- Editor container ------------------------------------------------------------------------

VSTEditorWindow::VSTEditorWindow(VSTHostWrapper& owner) : mOwner(owner)
{
    setOpaque(true);
    setName("VST Editor");
}

VSTEditorWindow::~VSTEditorWindow()
{
    stopTimer();
}

void VSTEditorWindow::Open(void* parentNativeHandle, int width, int height)
{
    setBounds(0, 0, width, height);
    addToDesktop(juce::ComponentPeer::windowIgnoresKeyPresses, parentNativeHandle);
    setVisible(true);
}

void VSTEditorWindow::StartIdle()
{
    if (!isTimerRunning())
        startTimer(50);
}

void VSTEditorWindow::timerCallback()
{
    if (isVisible() && mOwner.GetAEffect())
    {
        ++mIdleCount;
        mOwner.GetAEffect()->dispatcher(mOwner.GetAEffect(), vst2::effEditIdle, 0, 0, nullptr, 0.0f);
    }
}

// --- Generic dialog ------------------------------------------------------------------------------

VSTHostDialog::VSTHostDialog(VSTHostWrapper& owner) : mOwner(owner), mPlugin(owner.GetAEffect())
{
    setName("Orvendale VST Effect Dialog");
}

VSTHostDialog::~VSTHostDialog() = default;

juce::Component* VSTHostDialog::GetWindow()
{
    if (mCreated)
        return this;
    mCreated = true;
    mRowCount = mPlugin ? std::max(0, mPlugin->numParams) : 0;
    const int height = std::max(1, kRowHeight * mRowCount);
    setSize(kWidth, height);
    // A vertical ramp from black to mid grey.
    mBackground = juce::Image(juce::Image::RGB, kWidth, height, true);
    {
        juce::Graphics g(mBackground);
        double level = 0.0;
        const double step = mRowCount > 0 ? 4.266667 / mRowCount : 0.0;
        for (int y = 0; y < height; ++y)
        {
            const auto grey = static_cast<juce::uint8>(std::min(255, static_cast<int>(level)));
            g.setColour(juce::Colour(grey, grey, grey));
            g.fillRect(0, y, kWidth, 1);
            level += step;
        }
    }
    for (int row = 0; row < mRowCount; ++row)
    {
        auto slider = std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider->setRange(0.0, 1000.0, 1.0);
        slider->setBounds(125, kRowHeight * row + 5, 202, 15);
        slider->setComponentID(juce::String(row));
        slider->setValue(static_cast<int>(mPlugin->getParameter(mPlugin, row) * 1000.0f), juce::dontSendNotification);
        slider->onValueChange = [this, row] { SliderMoved(row); };
        addAndMakeVisible(*slider);
        mRows.push_back(std::move(slider));
    }
    return this;
}

juce::Slider* VSTHostDialog::SliderOfRow(int row)
{
    return row >= 0 && row < static_cast<int>(mRows.size()) ? mRows[static_cast<size_t>(row)].get() : nullptr;
}

namespace
{
juce::String AskText(vst2::AEffect* plugin, std::int32_t opcode, int row)
{
    char text[256] = {};
    plugin->dispatcher(plugin, opcode, row, 0, text, 0.0f);
    text[sizeof(text) - 1] = 0;
    return juce::String::fromUTF8(text);
}
} // namespace

juce::String VSTHostDialog::NameOfRow(int row) const
{
    return mPlugin ? AskText(mPlugin, vst2::effGetParamName, row) : juce::String();
}

juce::String VSTHostDialog::ValueTextOfRow(int row) const
{
    if (mPlugin == nullptr)
        return {};
    return AskText(mPlugin, vst2::effGetParamDisplay, row) + AskText(mPlugin, vst2::effGetParamLabel, row);
}

void VSTHostDialog::paint(juce::Graphics& g)
{
    g.drawImageAt(mBackground, 0, 0);
    g.setFont(juce::Font("Verdana", 14.0f, juce::Font::bold));
    g.setColour(juce::Colours::white);
    for (int row = 0; row < mRowCount; ++row)
    {
        const int y = kRowHeight * row;
        g.drawText(NameOfRow(row), 0, y, 120, 29, juce::Justification::centred, true);
        const int position = static_cast<int>(mPlugin->getParameter(mPlugin, row) * 1000.0f);
        if (auto* slider = SliderOfRow(row); slider && static_cast<int>(slider->getValue()) != position)
            slider->setValue(position, juce::dontSendNotification);
        g.drawText(ValueTextOfRow(row), 332, y, 120, 29, juce::Justification::centred, true);
    }
}

void VSTHostDialog::SliderMoved(int row)
{
    auto* slider = SliderOfRow(row);
    if (slider == nullptr || mPlugin == nullptr)
        return;
    {
        CSmartLock lock(mOwner.GetWrapperLock());
        mPlugin->setParameter(mPlugin, row, static_cast<float>(slider->getValue() * 0.001));
    }
    mLastRepaint = juce::Rectangle<int>(0, kRowHeight * row, kWidth, 29);
    repaint(mLastRepaint);
}

// --- The wrapper's editor operations -----------------------------------------------------------

bool VSTHostWrapper::HasGUI()
{
    return aEffect && ((aEffect->flags & vst2::effFlagsHasEditor) || aEffect->numParams > 0);
}

HWND VSTHostWrapper::ShowGUI(HWND parent)
{
    if (aEffect == nullptr)
        return nullptr;
    if (NeedToDestroyWindowBeforeReshowing())
    {
        DestroyGuiWindow();
        SetNeedToDestroyWindowBeforeReshowing(false);
    }
    RefreshGui();
    juce::Component* parentComponent = parent ? pv::win32::ComponentOfWindow(parent) : nullptr;
    void* parentNative = parentComponent ? parentComponent->getWindowHandle() : nullptr;

    if (!mEditorWindow && (aEffect->flags & vst2::effFlagsHasEditor))
    {
        auto window = std::make_unique<VSTEditorWindow>(*this);
        int width = 100, height = 100;
        vst2::ERect* rect = nullptr;
        Dispatch(vst2::effEditGetRect, 0, 0, &rect);
        if (rect)
        {
            width = rect->right - rect->left;
            height = rect->bottom - rect->top;
        }
        window->Open(parentNative, std::max(width, 1), std::max(height, 1));
        try
        {
            aEffect->dispatcher(aEffect, vst2::effEditOpen, 0, 0, window->NativeHandle(), 0.0f);
            vst2::ERect* second = nullptr;
            aEffect->dispatcher(aEffect, vst2::effEditGetRect, 0, 0, &second, 0.0f);
            if (second)
            {
                const int w2 = second->right - second->left;
                const int h2 = second->bottom - second->top;
                if (w2 != width || h2 != height)
                {
                    width = w2;
                    height = h2;
                }
                LogFmtA("Effect rect: width = %i, height = %i (%i, %i, %i, %i)", width, height, second->top,
                        second->left, second->bottom, second->right);
                window->setSize(std::max(width, 1), std::max(height, 1));
            }
        }
        catch (const std::exception& e)
        {
            LogFmtA("VST Exception {%s} caught in call to effEditOpen in VST effect %s", e.what(), mName);
            window.reset();
        }
        catch (...)
        {
            LogFmtA("VST Unknown Exception caught in call to effEditOpen in VST effect %s", mName);
            window.reset();
        }
        if (!window)
        {
            mActive = false;
            SendMixerNotification(52, this);
            return nullptr;
        }
        window->StartIdle();
        if (Dispatch(vst2::effIdle) == 0)
            mNeedsIdle = 0;
        mEditorWindow = std::move(window);
    }
    else if (!mEditorWindow && !mGenericDialog && aEffect->numParams > 0)
    {
        mGenericDialog = std::make_unique<VSTHostDialog>(*this);
        juce::Component* dialog = mGenericDialog->GetWindow();
        dialog->addToDesktop(juce::ComponentPeer::windowIgnoresKeyPresses, parentNative);
        dialog->setVisible(true);
    }

    juce::Component* shown = mEditorWindow ? static_cast<juce::Component*>(mEditorWindow.get())
                                           : static_cast<juce::Component*>(mGenericDialog.get());
    if (shown == nullptr)
        return nullptr;
    if (shown->isShowing())
        shown->grabKeyboardFocus();
    HWND handle = pv::win32::WindowOfComponent(shown);
    return handle ? handle : pv::win32::WrapComponent(*shown, nullptr, parent, 0);
}

void VSTHostWrapper::DestroyGuiWindow()
{
    if (mEditorWindow)
    {
        Dispatch(vst2::effEditClose);
        mEditorWindow.reset();
    }
}

void VSTHostWrapper::RefreshGui()
{
    if (mEditorWindow)
        Dispatch(vst2::effEditIdle);
    if (mGenericDialog)
        mGenericDialog->repaint();
}
