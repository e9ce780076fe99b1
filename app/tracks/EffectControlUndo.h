// An effect's audio-control items and LFOs taken away together (an effect that
// is deleted loses them), and the undo record that puts them back. The record
// names the track and the effect by their ids, so it does nothing once either
// is gone.
#pragma once

#include "tonehub/effects/CEffectAudioControl.h"
#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <vector>

class CAudioEffectV2;
class CPCMAudTrack;

class CEffectControlUndo : public CUndoAtom
{
public:
    // The items and LFOs removed from the effect's audio controller.
    CEffectControlUndo(std::uint32_t trackID, std::int32_t effectID, std::vector<_tAudControlStructBase> items,
                       std::vector<TLFOInfo> lfos);
    CUndoAtom* Clone() override { return new CEffectControlUndo(*this); }
    // Undo adds them back in their order; redo removes them again by their controller ids.
    void Apply(bool redo) override;

    std::int32_t GetEffectID() const { return m_effectID; }
    const std::vector<_tAudControlStructBase>& GetItems() const { return m_items; }
    const std::vector<TLFOInfo>& GetLFOs() const { return m_lfos; }

private:
    std::uint32_t m_trackID;
    std::int32_t m_effectID;
    std::vector<_tAudControlStructBase> m_items;
    std::vector<TLFOInfo> m_lfos;
};

// The effect with that id in the track's chains, else among the effects in use.
CAudioEffectV2* FindTrackEffectByID(CPCMAudTrack* track, std::int32_t effectID);

// Remove every audio-control item (or every LFO) of the track's effect with
// that id; with undo, one record in the current undo set. False when the id
// names no effect of interface version 2 or later; true otherwise, also when
// it had none.
bool RemoveAllAudioControl(CPCMAudTrack* track, std::int32_t effectID, bool withUndo);
bool RemoveAllLFOControllers(CPCMAudTrack* track, std::int32_t effectID, bool withUndo);
