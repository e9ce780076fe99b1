#include "EffectEditorWindows.h"

#include "CTrack.h"

#include "platform/win32/juce_bridge.h"
#include "tonehub/effects/CAudioEffect.h"
#include "fileutil/Log.h"

namespace
{
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;
}

// The window: a native-framed window whose content holds the effect's editor
// as a child of its native window.
class CEffectEditorWindows::EditorWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    EditorWindow(CEffectEditorWindows& owner, CAudioEffect* effect, const juce::String& title)
        : juce::DocumentWindow(title, juce::Colour(0xFF202020), juce::DocumentWindow::closeButton, true),
          m_owner(owner), m_effect(effect)
    {
        setName("effect editor window");
        setUsingNativeTitleBar(true);
        m_holder.setName("effect editor holder");
        m_holder.setSize(kDefaultWidth, kDefaultHeight);
        setContentNonOwned(&m_holder, true);
        if (effect->GetWindowX() >= 0 && effect->GetWindowY() >= 0)
            setTopLeftPosition(effect->GetWindowX(), effect->GetWindowY());
        else
            centreWithSize(getWidth(), getHeight());
        setVisible(true);
    }
    ~EditorWindow() override
    {
        stopTimer();
        Release();
    }

    // Asks the effect for its editor inside this window; false when it gives none.
    bool Show()
    {
        m_handle = pv::win32::WrapComponent(m_holder, nullptr, nullptr, 0);
        HWND shown = m_effect->ShowGUI(m_handle);
        if (shown == nullptr)
            return false;
        m_editor = pv::win32::ComponentOfWindow(shown);
        FitToEditor();
        // Editors that change their size later are followed.
        startTimer(250);
        return true;
    }

    // The effect destroys its editor first; an editor it keeps (the generic
    // dialog) leaves this window's native window before that goes.
    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        m_effect->SetWindowPosition(getX(), getY());
        m_effect->DestroyGuiWindow();
        if (juce::Component* editor = m_editor.getComponent(); editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        if (m_handle != nullptr)
            ::DestroyWindow(m_handle);
        m_handle = nullptr;
    }

    void closeButtonPressed() override
    {
        // The owner deletes this window after the call returns.
        juce::MessageManager::callAsync([owner = &m_owner, effect = m_effect, alive = juce::Component::SafePointer<EditorWindow>(this)] {
            if (alive != nullptr)
                owner->CloseEditor(effect);
        });
    }

    juce::Component* Editor() const { return m_editor.getComponent(); }

private:
    void timerCallback() override { FitToEditor(); }
    void FitToEditor()
    {
        juce::Component* editor = m_editor.getComponent();
        if (editor == nullptr)
            return;
        const int w = std::max(1, editor->getWidth());
        const int h = std::max(1, editor->getHeight());
        if (w != m_holder.getWidth() || h != m_holder.getHeight())
            m_holder.setSize(w, h);
    }

    CEffectEditorWindows& m_owner;
    CAudioEffect* m_effect;
    juce::Component m_holder;
    juce::Component::SafePointer<juce::Component> m_editor;
    HWND m_handle = nullptr;
    bool m_released = false;
};

CEffectEditorWindows::CEffectEditorWindows() = default;

CEffectEditorWindows::~CEffectEditorWindows()
{
    CloseAll();
}

juce::String CEffectEditorWindows::TitleOf(CAudioEffect* effect, CTrack* track)
{
    juce::String title = juce::String::fromUTF8(effect->GetEffectName() != nullptr ? effect->GetEffectName() : "");
    if (track != nullptr && track->GetName() != nullptr && track->GetName()[0] != 0)
        title << " - " << juce::String::fromUTF8(track->GetName());
    return title;
}

void CEffectEditorWindows::OpenEditor(CAudioEffect* effect, CTrack* track, CEffectChain*)
{
    if (effect == nullptr)
        return;
    if (auto found = m_windows.find(effect); found != m_windows.end())
    {
        found->second->toFront(true);
        return;
    }
    const std::string name = effect->GetEffectName() != nullptr ? effect->GetEffectName() : "";
    if (!effect->HasGUI())
    {
        LogFmtA("The effect %s has no editor to open", name.c_str());
        m_refused.push_back(name);
        return;
    }
    auto window = std::make_unique<EditorWindow>(*this, effect, TitleOf(effect, track));
    if (!window->Show())
    {
        LogFmtA("The editor of the effect %s did not open", name.c_str());
        m_refused.push_back(name);
        return;
    }
    m_windows.emplace(effect, std::move(window));
}

std::vector<CAudioEffect*> CEffectEditorWindows::OpenEffects() const
{
    std::vector<CAudioEffect*> effects;
    for (const auto& [effect, window] : m_windows)
        effects.push_back(effect);
    return effects;
}

void CEffectEditorWindows::CloseEditor(CAudioEffect* effect)
{
    auto found = m_windows.find(effect);
    if (found == m_windows.end())
        return;
    std::unique_ptr<EditorWindow> window = std::move(found->second);
    m_windows.erase(found);
    window->Release();
}

void CEffectEditorWindows::CloseAll()
{
    while (!m_windows.empty())
        CloseEditor(m_windows.begin()->first);
}

juce::DocumentWindow* CEffectEditorWindows::WindowOf(CAudioEffect* effect) const
{
    auto found = m_windows.find(effect);
    return found == m_windows.end() ? nullptr : found->second.get();
}
