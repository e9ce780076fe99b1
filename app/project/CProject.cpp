#include "CProject.h"

#include "ProjectLayout.h"

#include "utilities/LanguageStrings.h"

CProject* g_pProject = nullptr;

CProject::CProject() : m_deferredQueue([this] { triggerAsyncUpdate(); })
{
    setName("PalaveenCustomWindow");
    setWantsKeyboardFocus(true);
}

CProject::~CProject() { cancelPendingUpdate(); }

bool CProject::Initialize(int width, int height)
{
    m_bInitialized = true;
    const pvlayout::Size size = pvlayout::ClampArrangementSize(width, height);
    setSize(size.width, size.height);
    return m_bInitialized;
}

void CProject::Resize(int width, int height)
{
    if (!m_bInitialized)
        return;
    const pvlayout::Size size = pvlayout::ClampArrangementSize(width, height);
    setSize(size.width, size.height);
}

bool CProject::SetZoomLevel(int level)
{
    if (level < 0 || level >= pvlayout::kZoomLevels || level == m_nZoomLevel)
        return false;
    m_nZoomLevel = level;
    repaint();
    return true;
}

void CProject::QueueDeferredEvent(int kind, void* payload, bool ownsPayload, bool toPerformancePanel)
{
    m_deferredQueue.QueueDeferredEvent(kind, payload, ownsPayload, toPerformancePanel);
}

void CProject::handleAsyncUpdate()
{
    m_deferredQueue.Drain(m_panelReceiver, [this](int kind, void* payload) { SendNotification(kind, payload); });
}

void CProject::OnShutdown() { cancelPendingUpdate(); }

void CProject::resized() {}

void CProject::paint(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.fillAll(juce::Colour(0xff1e2126));
    // Toolbar strip, track-header column and the ruler of the empty arrangement.
    g.setColour(juce::Colour(0xff2b2f36));
    g.fillRect(0, 0, width, pvlayout::kToolbarHeight);
    const int header = pvlayout::TrackHeaderWidth(0, false, true);
    g.setColour(juce::Colour(0xff25292f));
    g.fillRect(0, pvlayout::kToolbarHeight, header, height - pvlayout::kToolbarHeight);
    g.setColour(juce::Colour(0xff30353d));
    g.fillRect(header, pvlayout::kToolbarHeight, width - header, 50);

    // Ruler ticks every second of the current zoom.
    const double msPerPixel = pvlayout::MsPerPixel(m_nZoomLevel);
    g.setColour(juce::Colour(0xff8a93a0));
    g.setFont(12.0f);
    const double stepMs = msPerPixel * 100.0 >= 1000.0 ? 1000.0 * std::ceil(msPerPixel * 100.0 / 1000.0) : 1000.0;
    int second = 0;
    for (double ms = 0.0; header + ms / msPerPixel < width; ms += stepMs, ++second)
    {
        const int x = header + static_cast<int>(ms / msPerPixel);
        g.drawVerticalLine(x, static_cast<float>(pvlayout::kToolbarHeight + 30),
                           static_cast<float>(pvlayout::kToolbarHeight + 50));
        g.drawText(juce::String(static_cast<int>(ms / 1000.0)) + "s", x + 3, pvlayout::kToolbarHeight + 8, 60, 18,
                   juce::Justification::left);
    }

    char text[256];
    MyLoadString("Arrangement_Empty", text, sizeof text);
    g.setColour(juce::Colour(0xffb8c0cc));
    g.setFont(15.0f);
    g.drawText(juce::String::fromUTF8(text), header, pvlayout::kToolbarHeight + 50, width - header,
               height - pvlayout::kToolbarHeight - 50, juce::Justification::centred);
}
