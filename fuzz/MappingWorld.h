// A MIDI-learn provider whose mappings store one small data chunk after their
// record and read it back bounded, as the program's mappings do.
#pragma once

#include "MIDIMappingManager.h"

#include "fileutil/CRIFF.h"

#include <cstdint>

namespace fuzz
{
constexpr DWORD kMappingDataChunk = MakeChunkID('M', 'A', 'P', 'D');

// Reads the data chunk a mapping stores after its record, bounded.
inline bool ReadMappingData(CRIFF* riff)
{
    BYTE data[64] = {};
    riff->ReadCurrentSubChunk(data, sizeof data);
    return riff->SeekToNextChunk() != 0;
}

class DataMapping : public IMappedMIDIControl
{
public:
    explicit DataMapping(int kind) : kind(kind) {}
    int GetMappingKind() const override { return kind; }
    bool MatchesMIDIMessage(int, int, int, int, int) override { return false; }
    bool ProcessMIDIMessage(int, int, int, int, int) override { return false; }
    void LearnMIDIMessage(int, int, int, int, double, bool, int) override {}
    double GetCurrentValue() const override { return 0.0; }
    bool MatchesKey(int, bool, bool) override { return false; }
    bool AcceptsKeyMapping() const override { return false; }
    void LearnKey(int, bool) override {}
    void MarkChanged() override {}
    bool Save(CRIFF* riff) override
    {
        const std::int32_t data[4] = {kind, 1, 7, 64};
        return riff->WriteSubChunk(kMappingDataChunk, data, sizeof data) != 0;
    }
    bool Load(CRIFF* riff) override { return ReadMappingData(riff); }
    void ResolveMIDIInputDevice() override {}
    bool IsSameMapping(const IMappedMIDIControl& other) const override { return &other == this; }
    bool IsControlSurface() const override { return kind == kMappingSurface; }

private:
    int kind;
};

class DataMappingProvider : public IMidiMappingProvider
{
public:
    IMappedMIDIControl* CreateEffectMapping(CAudioEffect*, CTrack*) override
    {
        return new DataMapping(kMappingEffect);
    }
    IMappedMIDIControl* CreateMIDILearnSurface() override { return new DataMapping(kMappingSurface); }
    bool LoadPerformancePanelMappings(CRIFF* riff) override { return ReadMappingData(riff); }
    void SkipMappingData(CRIFF* riff, int) override { riff->SeekToNextChunk(); }
    IMappedMIDIControl* FindMappingForControl(MidiLearnControl*, bool) override { return nullptr; }
    void ShowUnlearnMenu(MidiLearnControl*) override {}
    void PaintMappingOverlay(MidiLearnControl*, juce::Graphics&, const juce::Rectangle<int>&) override {}
    void RefreshLearnButton() override {}
};
}
