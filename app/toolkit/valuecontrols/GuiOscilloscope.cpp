#include "valuecontrols/GuiOscilloscope.h"

#include "valuecontrols/GuiFFT.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "windows/KYRGuiWindowBase.h"

#include "tonehub/effects/COscilloscope.h"

#include <cmath>

namespace
{
constexpr int kScopeActivePollMs = 40;
constexpr int kScopeIdlePollMs = 250;
constexpr int kScopeInactivePollMs = 1000;
constexpr double kScopeSilence = 0.0000001;
} // namespace

GuiOscilloscope::GuiOscilloscope(const char* skinName, int width, int height, bool secondaryReader)
    : KYRGuiObject(width, height), m_secondaryReader(secondaryReader)
{
    CSkin& skin = GetGlobalSkin();
    auto colour = [&](const char* key) {
        return ColourFromCOLORREF(skin.GetCOLORREF(skinName, key, 0)).withAlpha(1.0f);
    };
    m_outlineSize = skin.GetInt(skinName, "outline size", 1);
    m_outline = colour("outline color");
    m_back = colour("back color");
    m_grid = colour("grid color");
    m_waveform = colour("waveform color");
    m_fill = colour("fill color");
    m_useFill = skin.GetInt(skinName, "use fill", 1) != 0;
    KYRGuiObject::Hide();
}

GuiOscilloscope::~GuiOscilloscope()
{
    StopTimerSafe(kTimerId);
    ClearImages();
}

int GuiOscilloscope::InnerDeviceWidth() const
{
    return static_cast<int>(GetScale() * static_cast<float>(GetWidth()) - 2.0f * static_cast<float>(m_outlineSize));
}

void GuiOscilloscope::FitScopeWindow()
{
    m_scope->SetWindowSize(InnerDeviceWidth(), false);
    m_scope->SetSamplesPerPixel(static_cast<int>(GetScale() * 0.5f));
}

void GuiOscilloscope::SetScope(COscilloscope* scope, bool force, bool isMasterScope)
{
    if (scope == m_scope && !force)
        return;
    m_scope = scope;
    if (!m_scope)
    {
        StopTimerSafe(kTimerId);
        return;
    }
    m_masterScope = isMasterScope;
    if (!m_secondaryReader)
        FitScopeWindow();
    if (GetWindow() && IsShown())
    {
        Invalidate();
        StartTimerSafe(kTimerId, !m_scope->isActive() ? kScopeInactivePollMs : m_history.empty() ? kScopeIdlePollMs : kScopeActivePollMs);
    }
}

void GuiOscilloscope::ClearImages()
{
    m_history.clear();
    m_spare.clear();
}

void GuiOscilloscope::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (m_scope && !m_secondaryReader && InnerDeviceWidth() != m_scope->GetWindowSize())
    {
        ClearImages();
        FitScopeWindow();
    }
}

void GuiOscilloscope::Show(bool deep)
{
    if (IsShown() || !GetWindow())
        return;
    if (m_scope)
    {
        m_scope->setActive(true);
        m_lastActive = true;
    }
    ClearImages();
    Invalidate();
    StartTimerSafe(kTimerId, kScopeIdlePollMs);
    KYRGuiObject::Show(deep);
}

void GuiOscilloscope::Hide(bool deep)
{
    if (!IsShown())
        return;
    StopTimerSafe(kTimerId);
    if (m_scope && !m_masterScope)
    {
        m_scope->setActive(false);
        m_lastActive = false;
    }
    ClearImages();
    Invalidate();
    KYRGuiObject::Hide(deep);
}

bool GuiOscilloscope::OnMouse(int code, POINT, int, const juce::MouseEvent&)
{
    KYRGuiWindowBase* window = GetWindow();
    if (code == 3)
    {
        if (window && !window->GetCapture())
        {
            window->SetCapture(this);
            m_frozen = true;
            return true;
        }
        return false;
    }
    if (code == 4)
    {
        m_frozen = false;
        if (window && window->GetCapture() == this)
        {
            window->ReleaseCapture();
            return true;
        }
    }
    return false;
}

void GuiOscilloscope::OnTimer(int id)
{
    if (id != kTimerId || !IsShown() || !m_scope)
        return;
    if (!FollowEffectActivity(*this, kTimerId, m_scope->isActive(), m_lastActive))
        return;
    if (!m_secondaryReader && InnerDeviceWidth() != m_scope->GetWindowSize())
    {
        ClearImages();
        FitScopeWindow();
    }
    Update();
}

void GuiOscilloscope::RetireOldest()
{
    m_spare.push_back(std::move(m_history.back()));
    m_history.pop_back();
}

void GuiOscilloscope::Update()
{
    if (m_frozen || !m_scope)
        return;
    const int n = m_scope->GetWindowSize();
    if (n <= 0)
        return;
    if (static_cast<int>(m_samples.size()) != n)
        m_samples.assign(static_cast<size_t>(n), 0.0f);
    const int got = m_scope->ReadWindow(m_samples.data(), n, m_secondaryReader);
    if (got == n)
    {
        if (m_history.empty())
            StartTimerSafe(kTimerId, kScopeActivePollMs);
        const int h = static_cast<int>(static_cast<float>(GetHeight()) * GetScale() - 2.0f * static_cast<float>(m_outlineSize));
        std::unique_ptr<juce::Image> image;
        while (!m_spare.empty() && !image)
        {
            std::unique_ptr<juce::Image> candidate = std::move(m_spare.back());
            m_spare.pop_back();
            if (candidate->getWidth() == n && candidate->getHeight() == h)
            {
                candidate->clear(candidate->getBounds());
                image = std::move(candidate);
            }
        }
        bool silent = true;
        for (float v : m_samples)
            if (!(static_cast<double>(v) > -kScopeSilence && static_cast<double>(v) < kScopeSilence))
            {
                silent = false;
                break;
            }
        if (!(silent && m_lastSilent) && h > 0)
        {
            if (!image)
                image = std::make_unique<juce::Image>(juce::Image::ARGB, n, h, true);
            DrawTrace(*image, n);
            m_history.insert(m_history.begin(), std::move(image));
            Invalidate();
            m_idleDrawn = false;
        }
        m_lastSilent = silent;
    }
    else if (m_scope->GetFreezeType() == kFreezeOscFreeRunning)
    {
        if (!m_history.empty())
        {
            m_idleDrawn = false;
            RetireOldest();
            Invalidate();
        }
        else if (!m_idleDrawn)
        {
            m_idleDrawn = true;
            Invalidate();
            StartTimerSafe(kTimerId, kScopeIdlePollMs);
        }
    }
    while (static_cast<int>(m_history.size()) > std::max(historyLength, 0))
        RetireOldest();
}

void GuiOscilloscope::DrawTrace(juce::Image& image, int count)
{
    juce::Graphics g(image);
    const float c = static_cast<float>(image.getHeight()) * 0.5f;
    float px = 0.0f, py = c;
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(i);
        const float y = (m_samples[static_cast<size_t>(i)] * gain + 1.0f) * c;
        if (m_useFill && y != c)
        {
            g.setColour(m_fill);
            g.drawVerticalLine(i, std::min(c, y), std::max(c, y));
        }
        g.setColour(m_waveform);
        g.drawLine(px, py, x, y, 1.0f);
        px = x;
        py = y;
    }
}

void GuiOscilloscope::paint(juce::Graphics& g)
{
    const int w = GetWidth(), h = GetHeight();
    g.setColour(m_back);
    g.fillRect(0, 0, w, h);
    if (!m_history.empty())
        g.drawImage(*m_history.front(),
                    juce::Rectangle<float>(static_cast<float>(m_outlineSize), static_cast<float>(m_outlineSize),
                                           static_cast<float>(w - 2 * m_outlineSize), static_cast<float>(h - 2 * m_outlineSize)),
                    juce::RectanglePlacement::stretchToFit);
    g.setColour(m_grid);
    g.drawHorizontalLine(static_cast<int>(h * 0.5), 0.0f, static_cast<float>(w));
    g.setColour(m_outline);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)),
               static_cast<float>(m_outlineSize));
}
