// What a scan learned about one plug-in file (or one plug-in inside a shell
// file): the records of the inventory's four data files.
#pragma once

#include "platform/wintypes.h"

#include <juce_data_structures/juce_data_structures.h>

struct EffectDescription;

// The "type" field of both records.
enum TPluginRecordType : int
{
    kRecordOldUnknown = 0,
    kRecordEffect = 1,
    kRecordInstrument = 2,
    kRecordShell = 3,
    kRecordUnknown = 4,
};

struct VstRegistryData2
{
    int type = kRecordUnknown;
    juce::int64 filesize = 0;
    juce::Uuid guid = juce::Uuid::null();
    int bits = 0;
    int category = 0;
    int numInputs = -1;
    int numOutputs = -1;
    int version = 0;
    juce::String description;
    juce::String manufacturer;
    juce::String name;
    juce::String dll;
    juce::String fileVersion;
    juce::Time dateAdded = juce::Time::getCurrentTime();
    juce::Time lastModTime;

    void SetFromDescription(const EffectDescription* description);
    void ReadFromValueTree(const juce::ValueTree& tree);
    void WriteToValueTree(juce::ValueTree& tree) const;
};

struct Vst3RegistryDataV2
{
    float version = 0.0f;
    juce::int64 filesize = 0;
    int type = kRecordUnknown;
    juce::String name;
    juce::String manufacturer;
    juce::String description;
    juce::String category;
    juce::String pluginVersion;
    juce::String fileVersion;
    juce::String dll;
    juce::Uuid guid = juce::Uuid::null();
    int bits = 0;
    int numInputs = -1;
    int numOutputs = -1;
    juce::Time dateAdded = juce::Time::getCurrentTime();
    juce::Time lastModDate;

    void ReadFromValueTree(const juce::ValueTree& tree);
    void WriteToValueTree(juce::ValueTree& tree) const;
};

// The per-plug-in COM threading rule (kept for stored settings; no COM here).
struct TPluginComModel
{
    juce::Uuid guid;
    juce::String fileName;
    int comModel = -1; // 0 multithreaded, 2 apartment-threaded, other values no option
};
