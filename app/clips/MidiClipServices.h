// What a MIDI clip asks of the piano roll's drum maps and voice sets and of the
// built-in pad sampler. Those subsystems register their implementations here;
// until then no drum map is loaded and a clip keeps its shown drum voices in
// a plain list (CMidiClipVoiceList).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAudioEffect;
class CClip;
class IClipSlot;
class CRIFF;
class CTrack;

// The drum and step voices a MIDI clip shows: notes 0-127, each either shown
// (at a display position) or hidden.
class IMidiVoiceSet
{
public:
    virtual ~IMidiVoiceSet() = default;
    virtual std::unique_ptr<IMidiVoiceSet> Clone() const = 0;
    virtual int NumShown() const = 0;
    // The note shown at that display position, -1 when there is none.
    virtual int ShownNoteAt(int position) const = 0;
    virtual bool IsHidden(int note) const = 0;
    // Moves a hidden note to the shown voices at the position (negative or
    // past the end: at the end).
    virtual void AddVoice(int note, int position, bool withUndo) = 0;
    // Shows 36, 38, 42, 46, 49, 51, 41, 43, 45 in that order.
    virtual void SetDefaultDrumVoices() = 0;
};

// The loaded drum maps, the assignment list (effect GUID, effect name, preset
// number) and the pad sampler's own map.
class IMidiDrumMaps
{
public:
    virtual ~IMidiDrumMaps() = default;
    // 0 when no loaded map has that name (compared without case).
    virtual int FindIdByName(const std::string& name) = 0;
    // False when no loaded map has that id.
    virtual bool FindNameById(int id, std::string& name) = 0;
    // The id of the map at that index of the list of drum maps; 0 when none.
    virtual int FindIdByIndex(int index) = 0;
    // The map the assignment list gives an effect; 0 when none.
    virtual int FindIdForEffect(const GUID& effect, const std::string& effectName, int presetNumber) = 0;
    virtual bool IsPadSampler(const GUID& effect) = 0;
    // The pad sampler's map (0 none); padAssigned[n] tells whether note n has a pad.
    virtual int PadSamplerDrumMap(CAudioEffect* sampler, bool padAssigned[128]) = 0;
    // Either of the flags that suppress automatic assignment is set.
    virtual bool AutoAssignSuppressed() = 0;
};

// The project, performance panel, transport and editors as a MIDI clip
// reaches them.
class IMidiClipHost
{
public:
    virtual ~IMidiClipHost() = default;
    virtual IClipSlot* FindSlot(std::int32_t slotId) = 0;
    virtual bool IsSaveCancelled() = 0;
    // The editors (sound tab, piano roll) show the editor clip again.
    virtual void RefreshEditor() = 0;
    // The sound tab shows this clip.
    virtual void ShowInSoundTab(CClip* clip) = 0;
    virtual bool IsTransportPlaying() = 0;
    virtual bool IsTransportRecording() = 0;
    virtual void StopTransport() = 0;
    virtual bool IsPlayingInPanel(CClip* clip) = 0;
    // The project's engine-restart lock, taken without waiting.
    virtual bool TryLockRestart() = 0;
    virtual void UnlockRestart() = 0;
    // The drum-map index a MIDI track keeps (-1 none), for clips of files
    // older than 7.0 that did not store their own drum map.
    virtual int GetTrackDrumMapIndex(CTrack* track) = 0;
};


void SetMidiClipHost(IMidiClipHost* host);
IMidiClipHost* GetMidiClipHost();

// Whether clips draw their contents (notes) at all.
bool& MidiClipContentsShown();

using MidiVoiceSetFactory = std::unique_ptr<IMidiVoiceSet> (*)();
void SetMidiVoiceSetFactory(MidiVoiceSetFactory factory);
std::unique_ptr<IMidiVoiceSet> MakeMidiVoiceSet();

void SetMidiDrumMaps(IMidiDrumMaps* maps);
IMidiDrumMaps* GetMidiDrumMaps();

// The voice set a clip gets while no piano roll registered its own.
class CMidiClipVoiceList : public IMidiVoiceSet
{
public:
    std::unique_ptr<IMidiVoiceSet> Clone() const override;
    int NumShown() const override { return static_cast<int>(m_shown.size()); }
    int ShownNoteAt(int position) const override;
    bool IsHidden(int note) const override;
    void AddVoice(int note, int position, bool withUndo) override;
    void SetDefaultDrumVoices() override;

private:
    std::vector<int> m_shown; // display order
};

// Shows the stored drum voices in file order: each note 0-127 that is still
// hidden moves to the end of the shown voices; others are skipped.
void ShowStoredVoices(IMidiVoiceSet& voices, const std::int32_t* notes, int count);
