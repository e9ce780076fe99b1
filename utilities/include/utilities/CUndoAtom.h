// The base of every undo record. Records are made by the document code and
// handed to CUndoMgr, which stamps them with their undo set number and node id
// and owns the stored copies from then on.
#pragma once

#include <cstdint>

class CUndoMgr;

class CUndoAtom
{
public:
    // A new record: set and node number -1, created now.
    CUndoAtom();
    virtual ~CUndoAtom();

    // A new heap copy of the record. A derived record's copy begins as a new
    // record; the base's own copy keeps the set number.
    virtual CUndoAtom* Clone();
    // Performs the change: false while undoing, true while redoing. New
    // records are not recorded meanwhile. The base does nothing.
    virtual void Apply(bool redo);
    // The record's display text, terminated, into buffer of size bytes; the
    // base fills the buffer with zeros.
    virtual void GetUndoText(char* buffer, unsigned size);

    std::int64_t GetUndoSetID() const { return m_setNumber; }
    std::int64_t GetNodeID() const { return m_nodeId; }
    // Milliseconds since system start when the record was made.
    std::uint64_t GetCreationTime() const { return m_created; }

protected:
    // Copies begin as new records (set and node number -1, created now).
    CUndoAtom(const CUndoAtom& other);
    CUndoAtom& operator=(const CUndoAtom& other);

private:
    friend class CUndoMgr;
    std::int64_t m_setNumber;
    std::int64_t m_nodeId;
    std::uint64_t m_created;
};
