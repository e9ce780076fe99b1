#include "valuecontrols/GuiFFT.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "windows/KYRGuiWindowBase.h"

#include "tonehub/effects/CFFTAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kFftSkinElement = "mixer fft";
constexpr int kFftIdlePollMs = 250;
constexpr int kFftInactivePollMs = 1000;
constexpr int kFftFastPollMs = 80;
constexpr int kSilentAnalysesDrawn = 3;

juce::Colour FftSkinColour(const char* key)
{
    return ColourFromCOLORREF(GetGlobalSkin().GetCOLORREF(kFftSkinElement, key, 0)).withAlpha(1.0f);
}
} // namespace

bool FollowEffectActivity(KYRGuiObject& display, int timerId, bool active, bool& lastActive)
{
    if (active != lastActive)
    {
        display.StartTimerSafe(timerId, active ? kFftIdlePollMs : kFftInactivePollMs);
        lastActive = active;
        display.Invalidate();
    }
    return active;
}

int SpectrumColumnBin(int column, int columns, double binWidth)
{
    if (binWidth <= 0.0)
        return 0;
    const float fraction = columns > 1 ? static_cast<float>(column) / static_cast<float>(columns - 1) : 0.0f;
    return static_cast<int>((1.0 / binWidth) * 20.0 * std::pow(2.0, 10.0 * static_cast<double>(fraction)));
}

bool MapSpectrumColumns(const float* values, int count, double binWidth, int columns, std::vector<float>& out)
{
    out.assign(static_cast<size_t>(std::max(columns, 0)), 0.0f);
    bool silent = true;
    float m = 0.0f;
    int j = 0;
    for (int k = 0; k < count && j < columns; ++k)
    {
        m = std::max(m, values[k]);
        if (values[k] > 0.0f)
            silent = false;
        const int target = SpectrumColumnBin(j, columns, binWidth);
        if (k >= target - 1)
        {
            const float value = (m - 0.001f) * 1.001001f;
            out[static_cast<size_t>(j++)] = value;
            while (j < columns && SpectrumColumnBin(j, columns, binWidth) == target)
                out[static_cast<size_t>(j++)] = value;
            m = 0.0f;
        }
    }
    return silent;
}

GuiFFT::GuiFFT(int width, int height) : KYRGuiObject(width, height)
{
    CSkin& skin = GetGlobalSkin();
    m_outlineSize = static_cast<float>(skin.GetInt(kFftSkinElement, "outline size", 1));
    m_outlineColour = FftSkinColour("outline color");
    m_backColour = FftSkinColour("back color");
    m_spectrumColour = FftSkinColour("freq color");
    m_fillColour = FftSkinColour("fill color");
    m_useFill = skin.GetInt(kFftSkinElement, "use fill", 1) != 0;
    KYRGuiObject::Hide();
}

GuiFFT::~GuiFFT() { StopTimerSafe(kTimerId); }

void GuiFFT::RestartTimer(int ms) { StartTimerSafe(kTimerId, ms); }

void GuiFFT::SetAnalyzer(CAudioEffect* analyser)
{
    if (analyser != m_effect)
    {
        m_effect = analyser;
        m_analyser = dynamic_cast<CFFTAnalyzer*>(analyser);
        if (!m_analyser || !GetWindow())
        {
            StopTimerSafe(kTimerId);
            return;
        }
    }
    else if (IsTimerRunning(kTimerId) || !m_analyser || !GetWindow())
        return;
    RestartTimer(m_analyser->isActive() ? kFftIdlePollMs : kFftInactivePollMs);
}

void GuiFFT::Reset()
{
    const int w = static_cast<int>(GetWidth() * GetScale());
    const int h = static_cast<int>(GetHeight() * GetScale());
    if (m_image.isNull() && w > 0 && h > 0)
        m_image = juce::Image(juce::Image::ARGB, w, h, true);
    if (m_image.isValid())
    {
        m_image.clear(m_image.getBounds());
        juce::Graphics g(m_image);
        g.setColour(m_spectrumColour);
        // The image's own last row: the update image is shorter than the widget.
        g.fillRect(0, m_image.getHeight() - 1, m_image.getWidth(), 1);
    }
    Invalidate();
    m_fastPolling = false;
    m_history.clear();
    RestartTimer(kFftIdlePollMs);
}

void GuiFFT::Show(bool deep)
{
    if (IsShown())
        return;
    if (m_analyser)
        m_analyser->setActive(true);
    Invalidate();
    m_fastPolling = false;
    RestartTimer(kFftIdlePollMs);
    KYRGuiObject::Show(deep);
}

void GuiFFT::Hide(bool deep)
{
    if (!IsShown())
        return;
    StopTimerSafe(kTimerId);
    if (m_analyser)
        m_analyser->setActive(false);
    Invalidate();
    m_history.clear();
    KYRGuiObject::Hide(deep);
}

bool GuiFFT::OnMouse(int code, POINT, int, const juce::MouseEvent&)
{
    if (code == 3)
    {
        KYRGuiWindowBase* window = GetWindow();
        if (!window || !window->GetCapture())
        {
            m_frozen = true;
            Invalidate();
        }
    }
    else if (code == 4 && m_frozen)
    {
        m_frozen = false;
        Invalidate();
    }
    return false;
}

void GuiFFT::OnTimer(int id)
{
    if (id != kTimerId || !IsShown() || !m_analyser)
        return;
    if (FollowEffectActivity(*this, kTimerId, m_analyser->isActive(), m_lastActive))
        Update();
}

void GuiFFT::Update()
{
    if (m_frozen || !m_analyser)
        return;
    if (!m_analyser->HasData())
    {
        if (m_analysesDrawn > 1)
        {
            if (m_analysesDrawn - 1 < static_cast<int>(m_history.size()))
                m_history.erase(m_history.begin() + (m_analysesDrawn - 1));
            --m_analysesDrawn;
            DrawImage(false);
            Invalidate();
        }
        else if (!m_resetDone)
        {
            m_resetDone = true;
            Reset();
        }
        return;
    }
    if (!m_fastPolling)
    {
        RestartTimer(kFftFastPollMs);
        m_fastPolling = true;
    }
    const float scale = GetScale();
    const int w = static_cast<int>(GetWidth() * scale);
    const int h = static_cast<int>(GetHeight() * scale - 2.0f * m_outlineSize);
    if (w <= 0 || h <= 0)
        return;
    if (w != m_lastImageWidth && m_lastImageWidth != 0)
        m_history.clear();
    m_lastImageWidth = w;
    if (m_image.isValid() && (m_image.getWidth() != w || m_image.getHeight() != h))
        m_image = juce::Image();
    if (m_image.isNull())
        m_image = juce::Image(juce::Image::ARGB, w, h, true);

    const int n = m_analyser->FrequencyBufferSize();
    const float* values = m_analyser->GetFrequencyReadBuffer();
    const double binWidth = m_analyser->GetFrequenciesPerValue();
    if (static_cast<int>(m_history.size()) >= kHistoryLength)
        m_history.pop_back();
    std::vector<float> columns;
    const bool silent = values ? MapSpectrumColumns(values, n, binWidth, w, columns) : true;
    if (!values)
        columns.assign(static_cast<size_t>(w), 0.0f);
    if (silent)
    {
        if (m_silentCount > kSilentAnalysesDrawn)
        {
            ++m_silentCount;
            return;
        }
        ++m_silentCount;
    }
    else
        m_silentCount = 0;
    m_history.push_front(std::move(columns));
    m_analysesDrawn = static_cast<int>(m_history.size());
    DrawImage(silent);
    Invalidate();
    m_resetDone = false;
}

void GuiFFT::DrawImage(bool silent)
{
    if (m_image.isNull())
        return;
    m_image.clear(m_image.getBounds());
    juce::Graphics g(m_image);
    const int W = m_image.getWidth();
    const int H = m_image.getHeight();
    if (silent)
    {
        g.setColour(m_spectrumColour);
        g.fillRect(0, H - 1, W, 1);
        return;
    }
    const int d = std::min(std::max(m_analysesDrawn, 0), static_cast<int>(m_history.size()));
    float px = 0.0f, py = static_cast<float>(H - 1);
    for (int x = 0; x < W; ++x)
    {
        float sum = 0.0f;
        for (int e = 0; e < d; ++e)
        {
            const std::vector<float>& column = m_history[static_cast<size_t>(e)];
            if (x < static_cast<int>(column.size()))
                sum += column[static_cast<size_t>(x)];
        }
        const float a = d > 0 && !std::isnan(sum) ? sum / static_cast<float>(d) : 0.0f;
        const float y = std::clamp(static_cast<float>(H) - a * static_cast<float>(H) - 1.0f, 0.0f, static_cast<float>(H - 1));
        g.setColour(m_spectrumColour);
        g.drawLine(px, py, static_cast<float>(x), y, 1.0f);
        if (m_useFill && y < static_cast<float>(H - 1))
        {
            g.setColour(m_fillColour);
            g.drawVerticalLine(x, y, static_cast<float>(H - 1));
        }
        px = static_cast<float>(x);
        py = y;
    }
}

void GuiFFT::paint(juce::Graphics& g)
{
    const int w = GetWidth(), h = GetHeight();
    g.setColour(m_backColour);
    g.fillRect(0, 0, w, h);
    if (m_image.isValid())
    {
        const int inset = static_cast<int>(m_outlineSize);
        const int twice = static_cast<int>(2.0f * m_outlineSize);
        g.drawImage(m_image, juce::Rectangle<float>(static_cast<float>(inset), static_cast<float>(inset),
                                                    static_cast<float>(w - twice), static_cast<float>(h - twice)),
                    juce::RectanglePlacement::stretchToFit);
    }
    g.setColour(m_outlineColour);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)), m_outlineSize);
}
