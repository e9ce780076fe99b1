#include "MidiClipRecord.h"

#include <cstring>

TMidiViewPair DefaultMidiViewPair()
{
    TMidiViewPair pair;
    std::memset(&pair, 0, sizeof pair);
    pair.large.value[0] = 1.0;
    pair.large.value[1] = 1.0;
    return pair;
}

void CopyTextField(char* field, std::size_t size, std::size_t limit, const char* text)
{
    std::memset(field, 0, size);
    if (text == nullptr || size == 0)
        return;
    if (limit > size)
        limit = size;
    std::size_t n = strnlen(text, limit);
    // Back off to the start of a UTF-8 sequence that does not fit whole.
    if (n == limit && text[n] != '\0')
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(field, text, n);
}

std::string ReadTextField(const char* field, std::size_t size, std::size_t limit)
{
    if (limit > size)
        limit = size;
    return std::string(field, strnlen(field, limit));
}

void ApplyMidiClipRecord(const MIDIClipSaveLoad& record, const TMidiClipRecordDefaults& defaults,
                         TMIDIClipState& state, std::string& drumMapName)
{
    drumMapName.clear();
    state.laneIndex = record.laneIndex;
    state.selected = record.selected != 0;
    state.locked = record.locked != 0;
    state.groupKey = record.groupKey;
    CopyTextField(state.name, sizeof state.name, 255, ReadTextField(record.name, sizeof record.name, 255).c_str());

    state.placement = 1;
    state.slotId = 0;
    state.perfTriggerMode = 0;
    state.perfSnapInterval = 10;
    state.perfUseGlobalSnap = defaults.perfUseGlobalSnap;
    state.perfControlMode = 0;
    state.perfLoop = 1;
    state.snapLevel = 11;
    state.scale = 0;
    state.drumMapId = 0;
    state.drumMapOn = false;
    state.editorViewMode = 0;
    std::memset(&state.viewA, 0, sizeof state.viewA);
    std::memset(&state.viewB, 0, sizeof state.viewB);
    std::memset(&state.viewC, 0, sizeof state.viewC);

    if (record.version >= 7.0)
    {
        state.placement = record.placement;
        state.slotId = record.slotId;
        state.perfTriggerMode = record.perfTriggerMode;
        state.perfSnapInterval = record.perfSnapInterval;
        state.perfUseGlobalSnap = record.perfUseGlobalSnap != 0;
        state.perfControlMode = record.perfControlMode;
        state.perfLoop = record.playOnce != 0 ? 0 : 1;
        state.snapLevel = record.snapLevel;
        state.scale = record.scale;
        state.drumMapOn = record.drumMapOn != 0;
        state.editorViewMode = record.editorViewMode;
        drumMapName = ReadTextField(record.drumMapName, sizeof record.drumMapName, sizeof record.drumMapName);
        state.viewA.large = record.viewALarge;
        state.viewB.large = record.viewBLarge;
        state.viewC.large = record.viewCLarge;
        state.viewB.small = defaults.viewBSmall;
        if (record.version >= 10.0)
        {
            state.viewA.small = record.viewASmall;
            state.viewC.small = record.viewCSmall;
        }
        // Gap bytes of the blocks carry nothing.
        for (TMidiViewPair* pair : {&state.viewA, &state.viewB, &state.viewC})
        {
            std::memset(pair->large.gap, 0, sizeof pair->large.gap);
            std::memset(pair->small.gap, 0, sizeof pair->small.gap);
            pair->large.flag = pair->large.flag != 0 ? 1 : 0;
            pair->small.flag = pair->small.flag != 0 ? 1 : 0;
        }
    }

    if (record.version >= 10.0)
    {
        state.colourIndex = record.colourIndex;
        state.useTrackColour = record.useTrackColour != 0;
        state.pianoRollSetting = record.pianoRollSetting;
    }
    else
    {
        state.colourIndex = defaults.colourIndex;
        state.useTrackColour = defaults.useTrackColour;
        state.pianoRollSetting = 0;
    }
}
