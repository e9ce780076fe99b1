// Routes JUCE's log lines (juce::Logger::writeToLog) into the process log.
#pragma once

#include <juce_core/juce_core.h>

class JucedLogger : public juce::Logger
{
public:
    ~JucedLogger() override = default;
    // Passes the message to Log as UTF-8 text.
    void logMessage(const juce::String& message) override;
};
