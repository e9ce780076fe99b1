// Undo records of a track's routing: the level and tap point of one send,
// and the output destination. Tracks are named by trackID, so a record never
// reaches a track that has gone; the mixer view makes them too.
#pragma once

#include "utilities/CUndoAtom.h"

#include <cstdint>

class CTrack;

class CTrackSendUndo : public CUndoAtom
{
public:
    // Tap points: 1 dry, 2 wet, 3 post-fader.
    CTrackSendUndo(CTrack* source, CTrack* sendTrack, double oldLevel, int oldTapPoint, double newLevel,
                   int newTapPoint);
    CUndoAtom* Clone() override { return new CTrackSendUndo(*this); }
    // Sets the level and the tap point of that side (the send made when missing).
    void Apply(bool redo) override;
    void SetNewLevel(double level) { m_newLevel = level; }

    std::uint32_t GetSourceID() const { return m_sourceID; }
    std::uint32_t GetSendTrackID() const { return m_sendTrackID; }
    double GetOldLevel() const { return m_oldLevel; }
    double GetNewLevel() const { return m_newLevel; }
    int GetOldTapPoint() const { return m_oldTap; }
    int GetNewTapPoint() const { return m_newTap; }

private:
    std::uint32_t m_sourceID;
    std::uint32_t m_sendTrackID;
    double m_oldLevel;
    int m_oldTap;
    double m_newLevel;
    int m_newTap;
};

class CTrackDestinationUndo : public CUndoAtom
{
public:
    // A destination is the receiving track, or none for the master.
    CTrackDestinationUndo(CTrack* track, CTrack* previousDestination, CTrack* newDestination);
    CUndoAtom* Clone() override { return new CTrackDestinationUndo(*this); }
    void Apply(bool redo) override;

private:
    std::uint32_t m_trackID;
    std::uint32_t m_previousID; // 0: the master
    std::uint32_t m_newID;
};
