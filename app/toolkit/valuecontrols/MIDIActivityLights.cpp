#include "valuecontrols/MIDIActivityLights.h"

#include "skin/CSkin.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr std::int64_t kGlowMs = 1000;
constexpr int kLampTimerMs = 25;

juce::Colour LampColour(const char* element)
{
    return GetGlobalSkin().GetColour(element, "solid color", juce::Colour(0xFFFFFFFFu));
}
} // namespace

std::int64_t MIDIActivityLightTracker::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

MIDIActivityLightTracker::MIDIActivityLightTracker(Observable* project, int device, bool sourceKind, Clock clock)
    : m_sourceKind(sourceKind), m_project(project), m_deviceFilter(device), m_clock(std::move(clock))
{
    m_lit = LampColour("midi-meter-led-on");
    m_outline = LampColour("midi-meter-outline");
    m_unlit = LampColour("midi-meter-led-off");
    if (m_project)
        m_project->AddObserver(this);
}

MIDIActivityLightTracker::~MIDIActivityLightTracker()
{
    if (m_project)
        m_project->RemoveObserver(this);
}

void MIDIActivityLightTracker::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kMidiActivityNotification, -1);
}

void MIDIActivityLightTracker::Notify(int message, void* data, Observable*)
{
    if (message != kMidiActivityNotification || !data)
        return;
    const auto* event = static_cast<const MIDIActivityEvent*>(data);
    if ((event->kind == 1) != m_sourceKind)
        return;
    if (m_deviceFilter != -1 && m_deviceFilter != event->device)
        return;
    const int channel = static_cast<int>(event->message & 0x0F);
    const std::int64_t now = m_clock();
    for (MIDIActivityRecord& record : m_records)
        if (record.device == event->device)
        {
            record.lastMessage[channel] = now;
            return;
        }
    MIDIActivityRecord record;
    record.device = event->device;
    record.kind = m_sourceKind;
    record.lastMessage[channel] = now;
    m_records.push_back(record);
}

MIDIActivityRecord MIDIActivityLightTracker::GetActivity(int device, bool sourceKind)
{
    MIDIActivityRecord result;
    result.device = device;
    result.kind = sourceKind;
    for (const MIDIActivityRecord& record : m_records)
    {
        if (record.kind != sourceKind)
            continue;
        if (device >= 0)
        {
            if (record.device == device)
                return record;
        }
        else
            for (int c = 0; c < 16; ++c)
                result.lastMessage[c] = std::max(result.lastMessage[c], record.lastMessage[c]);
    }
    if (device >= 0)
        m_records.push_back(result);
    return result;
}

float MIDIActivityLightTracker::GetGlow(int device, int channel)
{
    const MIDIActivityRecord record = GetActivity(device, m_sourceKind);
    std::int64_t t = 0;
    if (channel >= 0 && channel < 16)
        t = record.lastMessage[channel];
    else
        t = *std::max_element(record.lastMessage, record.lastMessage + 16);
    if (t == 0)
        return 0.0f;
    const std::int64_t elapsed = m_clock() - t;
    if (elapsed < 0 || elapsed >= kGlowMs)
        return 0.0f;
    return 1.0f - static_cast<float>(elapsed) * 0.001f;
}

void MIDIActivityLightTracker::DrawLight(int device, int channel, juce::Graphics& g, juce::Rectangle<float> area)
{
    const juce::Rectangle<float> lamp(area.getX() + 1.0f, area.getY() + 1.0f, std::max(0.0f, area.getWidth() - 2.0f),
                                      std::max(0.0f, area.getHeight() - 2.0f));
    const float glow = GetGlow(device, channel);
    g.setColour(m_unlit);
    g.fillEllipse(lamp);
    if (glow > 0.0f)
    {
        g.setColour(m_lit.withAlpha(glow));
        g.fillEllipse(lamp);
    }
    g.setColour(m_outline);
    g.drawEllipse(lamp, 1.0f);
}

MIDIActivityLightLED::MIDIActivityLightLED(Observable* project, int device, int channel, bool sourceKind, Clock clock)
    : MIDIActivityLightTracker(project, device, sourceKind, std::move(clock)), m_channel(channel), m_device(device)
{
    setSize(6, 6);
    setInterceptsMouseClicks(false, false);
    startTimer(kLampTimerMs);
}

MIDIActivityLightLED::~MIDIActivityLightLED() { stopTimer(); }

void MIDIActivityLightLED::paint(juce::Graphics& g) { DrawLight(m_device, m_channel, g, getLocalBounds().toFloat()); }

MIDIDeviceComboItem::MIDIDeviceComboItem(Observable* project, int device, bool sourceKind, juce::String caption,
                                         juce::LookAndFeel* lookAndFeel, Clock clock)
    : MIDIActivityLightTracker(project, device, sourceKind, std::move(clock)), m_device(device),
      m_lookAndFeel(lookAndFeel)
{
    itemText = std::move(caption);
    startTimer(kLampTimerMs);
}

MIDIDeviceComboItem::~MIDIDeviceComboItem() { stopTimer(); }

juce::Rectangle<float> MIDIDeviceComboItem::LampArea(int width, int height)
{
    return {static_cast<float>(width - std::min(width, 11)), static_cast<float>(height) * 0.5f - 3.0f, 6.0f, 6.0f};
}

void MIDIDeviceComboItem::paint(juce::Graphics& g)
{
    juce::LookAndFeel& laf = m_lookAndFeel ? *m_lookAndFeel : getLookAndFeel();
    const juce::Point<int> mouse = getMouseXYRelative();
    const bool highlighted = mouse.x >= 0 && mouse.x <= getWidth() && mouse.y >= 0 && mouse.y < getHeight();
    laf.drawPopupMenuItem(g, getLocalBounds(), false, enabled, highlighted, ticked, false,
                          itemText, {}, nullptr, nullptr);
    DrawLight(m_device, -1, g, LampArea(getWidth(), getHeight()));
}

void MIDIDeviceComboItem::getIdealSize(int& width, int& height)
{
    juce::LookAndFeel& laf = m_lookAndFeel ? *m_lookAndFeel : getLookAndFeel();
    laf.getIdealPopupMenuItemSize(itemText, false, 0, width, height);
}
