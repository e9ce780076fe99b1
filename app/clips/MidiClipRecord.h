// The plain records of a MIDI clip: its editor view blocks, its state record
// (undo, redo and loading apply it; compared byte for byte) and the 664-byte
// 'CpMD' record of its 'ClpM' list in a project file.
#pragma once

#include "fileutil/CRIFF.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr DWORD FOURCC_MIDI_CLIP_LIST = MakeChunkID('C', 'l', 'p', 'M');
constexpr DWORD FOURCC_MIDI_CLIP = MakeChunkID('C', 'p', 'M', 'D');
constexpr DWORD FOURCC_MIDI_VOICE_COUNT = MakeChunkID('M', 'c', 'V', 'h');
constexpr DWORD FOURCC_MIDI_VOICE_DATA = MakeChunkID('M', 'c', 'V', 'd');
constexpr double kMidiClipRecordVersion = 10.0;

// An editor's view of a clip: a flag and four values; a smaller one of a flag
// and two. Stored as they lie in memory (flag, 7 zero bytes, doubles).
struct TMidiViewLarge
{
    BYTE flag;
    BYTE gap[7];
    double value[4];
};
struct TMidiViewSmall
{
    BYTE flag;
    BYTE gap[7];
    double value[2];
};
static_assert(sizeof(TMidiViewLarge) == 40 && sizeof(TMidiViewSmall) == 24);

struct TMidiViewPair
{
    TMidiViewLarge large;
    TMidiViewSmall small;
};

// Flag off, 1.0, 1.0, 0.0, 0.0 and flag off, 0.0, 0.0.
TMidiViewPair DefaultMidiViewPair();

// Filled by CMIDIClip::GetUndoState after memset to zero, so that equal
// settings compare equal with memcmp.
struct TMIDIClipState
{
    double start;
    double length;
    double cropOffset;
    double loopStart;
    double loopEnd;
    double mediaLength;
    std::int32_t timeSigDenominator;
    std::int32_t timeSigNumerator;
    std::int32_t trackIndex;
    std::int32_t laneIndex;
    double rate;
    std::int32_t transpose;
    double tempo;
    std::int32_t key;
    bool minor;
    bool obeyKeyMap;
    bool obeyTempoMap;
    char name[256];
    bool selected;
    bool locked;
    bool muted;
    bool isEditorClip;
    std::uint64_t groupKey;
    std::int32_t placement;
    std::int32_t slotId;
    std::int32_t perfTriggerMode;
    std::int32_t perfSnapInterval;
    bool perfUseGlobalSnap;
    std::int32_t perfControlMode;
    std::int32_t perfLoop;
    std::int32_t snapLevel;
    std::int32_t drumMapId;
    std::int32_t scale;
    bool drumMapOn;
    TMidiViewPair viewA;
    TMidiViewPair viewB;
    TMidiViewPair viewC;
    std::int32_t editorViewMode;
    std::int32_t colourIndex;
    bool useTrackColour;
    std::int32_t pianoRollSetting;
    bool detached;
};

// The 'CpMD' record; every byte without a field is zero.
struct MIDIClipSaveLoad
{
    double version;
    std::int32_t libraryId;
    char name[260];
    std::int32_t trackIndex;
    BYTE selected;
    BYTE gap1[3];
    std::uint64_t groupKey;
    BYTE isEditorClip;
    BYTE gap2[3];
    std::int32_t laneIndex;
    std::int32_t placement;
    std::int32_t slotId;
    std::int32_t perfTriggerMode;
    std::int32_t perfSnapInterval;
    std::int32_t perfControlMode;
    BYTE perfUseGlobalSnap;
    BYTE playOnce;
    BYTE gap3[2];
    std::int32_t snapLevel;
    char drumMapName[64];
    std::int32_t drumMapIdAtSave;
    std::int32_t scale;
    BYTE gap4[4];
    TMidiViewLarge viewALarge;
    TMidiViewLarge viewBLarge;
    TMidiViewLarge viewCLarge;
    BYTE drumMapOn;
    BYTE gap5[3];
    std::int32_t editorViewMode;
    std::int32_t perfLoop;
    BYTE locked;
    BYTE gap6[3];
    std::int32_t colourIndex;
    BYTE useTrackColour;
    BYTE gap7[3];
    std::int32_t pianoRollSetting;
    BYTE gap8[4];
    TMidiViewSmall viewASmall;
    TMidiViewSmall viewCSmall;
    BYTE reserved[64];
};
static_assert(sizeof(MIDIClipSaveLoad) == 664);
static_assert(offsetof(MIDIClipSaveLoad, trackIndex) == 272 && offsetof(MIDIClipSaveLoad, groupKey) == 280);
static_assert(offsetof(MIDIClipSaveLoad, laneIndex) == 292 && offsetof(MIDIClipSaveLoad, perfUseGlobalSnap) == 316);
static_assert(offsetof(MIDIClipSaveLoad, snapLevel) == 320 && offsetof(MIDIClipSaveLoad, drumMapIdAtSave) == 388);
static_assert(offsetof(MIDIClipSaveLoad, viewALarge) == 400 && offsetof(MIDIClipSaveLoad, drumMapOn) == 520);
static_assert(offsetof(MIDIClipSaveLoad, colourIndex) == 536 && offsetof(MIDIClipSaveLoad, pianoRollSetting) == 544);
static_assert(offsetof(MIDIClipSaveLoad, viewASmall) == 552 && offsetof(MIDIClipSaveLoad, reserved) == 600);

// Copies text into a fixed field of size bytes: at most limit bytes, never
// cutting a UTF-8 sequence, zero-filled after.
void CopyTextField(char* field, std::size_t size, std::size_t limit, const char* text);
// The text of a field of size bytes, read up to its first zero or limit bytes.
std::string ReadTextField(const char* field, std::size_t size, std::size_t limit);

// What the clip keeps when a record does not carry a value.
struct TMidiClipRecordDefaults
{
    bool perfUseGlobalSnap = true;
    std::int32_t colourIndex = 9;
    bool useTrackColour = true;
    TMidiViewSmall viewBSmall = DefaultMidiViewPair().small; // never stored
};

// Takes the record's fields into a state that already holds the sound's
// values, by the version that introduced each field: before 7.0 placement 1,
// snap interval 10, loop on, snap level 11 and everything else 0; the small
// view blocks from 10.0; colour and piano roll setting from 10.0. drumMapName
// receives the stored drum map name (7.0 and later); the caller resolves it.
void ApplyMidiClipRecord(const MIDIClipSaveLoad& record, const TMidiClipRecordDefaults& defaults,
                         TMIDIClipState& state, std::string& drumMapName);
