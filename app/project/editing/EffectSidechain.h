// Side-chain inputs of effects and the queue of effect windows to build
// again. A side-chain change is one undo record of the effect's before and
// after state; the effect windows are reached through IEffectWindows, which
// the program's effect windows implement.
#pragma once

#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <vector>

class CAudioEffect;
class CEffectChain;
class CPCMAudTrack;
class CProjectEditor;

// One side of a side-chain change.
struct TEffectSidechainState
{
    std::int32_t effectIndex = 0;
    std::int32_t effectID = 0;
    std::uint32_t sourceTrackID = 0; // 0: no side chain
    std::int32_t sourceType = 0;
    std::int32_t chainIndex = 0;
};

class CEffectSidechainUndo : public CUndoAtom
{
public:
    static constexpr int kKind = 6;
    // hostTrackIndex -1: an effect on no track (masterChain names its chain).
    CEffectSidechainUndo(CProjectEditor& editor, int hostTrackIndex, CEffectChain* masterChain,
                         const TEffectSidechainState& before, const TEffectSidechainState& after);
    CUndoAtom* Clone() override { return new CEffectSidechainUndo(*this); }
    void Apply(bool redo) override;

    int GetKind() const { return kKind; }
    int GetHostTrackIndex() const { return m_hostTrackIndex; }
    const TEffectSidechainState& Before() const { return m_before; }
    const TEffectSidechainState& After() const { return m_after; }

private:
    CProjectEditor& m_editor;
    int m_hostTrackIndex;
    CEffectChain* m_masterChain;
    TEffectSidechainState m_before;
    TEffectSidechainState m_after;
};

// The effect windows of the program.
class IEffectWindows
{
public:
    virtual bool HasEditor(CAudioEffect& effect) = 0;
    virtual bool HasWindow(CAudioEffect& effect) = 0;
    virtual void DeleteEffectDialog(CAudioEffect& effect, bool doAsync) = 0;
    virtual bool OpenEffectDialog(CAudioEffect& effect, CPCMAudTrack& track, std::intptr_t owner, int mode) = 0;
    virtual bool IsWindowOnScreen(CAudioEffect& effect) = 0;
    // withMainWindowOwner: owned by the main window, else a window of its own.
    virtual void ShowWindow(CAudioEffect& effect, bool withMainWindowOwner) = 0;

protected:
    ~IEffectWindows() = default;
};

// Effect windows that asked to be built again (after a display scale change),
// drained by the project's "processEffectWdoQueue" action message.
class CEffectWindowQueue
{
public:
    struct Entry
    {
        std::int32_t effectID = 0;
        std::int32_t trackID = -1;
        std::intptr_t owner = 0;
        std::int32_t mode = 0;
    };
    static constexpr const char* kActionMessage = "processEffectWdoQueue";

    CEffectWindowQueue(CProjectEditor& editor, IEffectWindows* windows) : m_editor(editor), m_windows(windows) {}
    void SetWindows(IEffectWindows* windows) { m_windows = windows; }
    // Windows were made without display scaling at start-up.
    void SetDpiAwarenessOff(bool off) { m_dpiAwarenessOff = off; }
    void Append(const Entry& entry) { m_entries.push_back(entry); }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Builds every queued window again, in order, and empties the queue; the number rebuilt.
    int ProcessEffectWindowQueue();

private:
    CProjectEditor& m_editor;
    IEffectWindows* m_windows;
    bool m_dpiAwarenessOff = false;
    std::vector<Entry> m_entries;
};
