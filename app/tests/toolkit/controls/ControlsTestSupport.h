// Helpers of the controls tests: the default skin as the global skin with an
// image manager, a settable clock, a recording observer and mouse events.
#pragma once

#include "controls/KYRGuiControl.h"
#include "utilities/Observer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../object/ObjectTestSupport.h"

namespace ctltest
{
using objtest::DataFolder;
using objtest::HaveDisplay;
using objtest::OutputFolder;
using objtest::RunMessageLoop;
// Loads the default skin into the global skin and gives the toolkit an image manager.
bool UseDefaultSkin();
juce::MouseEvent MouseAt(juce::Component& component, int x, int y);

// A clock the test moves by hand while it is installed.
struct ManualClock
{
    ManualClock(std::uint64_t start);
    ~ManualClock();
    std::uint64_t now;
};
}

// Records every notification it registered for, with the data as an int.
class RecordingObserver : public Observer
{
public:
    explicit RecordingObserver(std::vector<int> wanted) : m_wanted(std::move(wanted)) {}
    void Notify(int message, void* data, Observable*) override
    {
        messages.push_back(message);
        datas.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
        if (onNotify)
            onNotify(message, data);
    }
    void NotificationsWanted(Observable* from) override
    {
        for (int m : m_wanted)
            from->RegisterObservations(this, m, -1);
    }
    int Count(int message) const
    {
        int n = 0;
        for (int m : messages)
            n += m == message;
        return n;
    }
    std::vector<int> messages;
    std::vector<int> datas;
    std::function<void(int, void*)> onNotify;

private:
    std::vector<int> m_wanted;
};
