// JUCE's core module for the 32-bit helper programs.
#include <juce_core/juce_core.cpp>
