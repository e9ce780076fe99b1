// Lamps that flash when MIDI messages arrive: a tracker that remembers, per
// device and channel, when the last message came (notification 1082 of the
// project's observable), a 6 x 6 lamp component and a drop-down item with a
// device lamp.
#pragma once

#include "utilities/Observer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

class Observable;

constexpr int kMidiActivityNotification = 1082;

// Data of notification 1082.
struct MIDIActivityEvent
{
    std::uint32_t message;   // short message; the low byte is the status byte
    std::int32_t device;
    std::int32_t kind;       // 1: an internal MIDI source, else an input device
};

struct MIDIActivityRecord
{
    std::int32_t device = 0;
    bool kind = false;
    std::int64_t lastMessage[16] = {};   // milliseconds; 0: none yet
};

// Abstract base of custom drop-down items: caption and enabled/ticked flags.
class CDropdownItemCustomComponent : public juce::PopupMenu::CustomComponent
{
public:
    CDropdownItemCustomComponent() = default;
    ~CDropdownItemCustomComponent() override = default;

    juce::String itemText;
    bool enabled = true;
    bool ticked = false;
};

class MIDIActivityLightTracker : public Observer
{
public:
    using Clock = std::function<std::int64_t()>;
    static std::int64_t NowMs();

    // project: the observable that carries 1082 (may be null).
    MIDIActivityLightTracker(Observable* project, int device, bool sourceKind, Clock clock = NowMs);
    virtual ~MIDIActivityLightTracker();
    MIDIActivityLightTracker(const MIDIActivityLightTracker&) = delete;
    MIDIActivityLightTracker& operator=(const MIDIActivityLightTracker&) = delete;

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // One device's record (made on first lookup), or for a negative device the
    // latest message per channel over every device of the kind.
    MIDIActivityRecord GetActivity(int device, bool sourceKind);
    // Opacity of the glow for a device and channel (-1: all); 0 when dark.
    float GetGlow(int device, int channel);
    void DrawLight(int device, int channel, juce::Graphics& g, juce::Rectangle<float> area);
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }

protected:
    bool m_sourceKind;

private:
    Observable* m_project;
    int m_deviceFilter;
    Clock m_clock;
    std::vector<MIDIActivityRecord> m_records;
    juce::Colour m_lit, m_outline, m_unlit;
};

class MIDIActivityLightLED : public juce::Component, public MIDIActivityLightTracker, private juce::Timer
{
public:
    MIDIActivityLightLED(Observable* project, int device, int channel, bool sourceKind, Clock clock = NowMs);
    ~MIDIActivityLightLED() override;
    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override { repaint(); }
    int m_channel;
    int m_device;
};

class MIDIDeviceComboItem : public CDropdownItemCustomComponent, public MIDIActivityLightTracker, private juce::Timer
{
public:
    MIDIDeviceComboItem(Observable* project, int device, bool sourceKind, juce::String caption,
                        juce::LookAndFeel* lookAndFeel, Clock clock = NowMs);
    ~MIDIDeviceComboItem() override;
    void paint(juce::Graphics& g) override;
    void getIdealSize(int& width, int& height) override;
    // Where the lamp stands in an item of this size.
    static juce::Rectangle<float> LampArea(int width, int height);

private:
    void timerCallback() override { repaint(); }
    int m_device;
    juce::LookAndFeel* m_lookAndFeel;
};
