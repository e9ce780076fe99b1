// The undo record that brings a clip editor back to the view it showed.
#pragma once

#include "utilities/CRefObject.h"
#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <functional>

class CUndoMgr;

constexpr int kViewStateSize = 64;
constexpr int kViewStateTimeModeOffset = 40;

// What the record needs of a clip; the clips implement it.
class IEditorViewClip : public CRefObject
{
public:
    enum Block
    {
        kPrimaryBlock = 0,
        kScoreBlock = 1,
        kStepBlock = 2
    };
    virtual int GetClipID() const = 0;
    // 0 audio, 1 MIDI, other kinds above.
    virtual int GetClipKind() const = 0;
    // MIDI clips: 0 piano roll, 1 score editor, 2 step editor.
    virtual int GetEditorPage() const = 0;
    virtual void SetEditorPage(int page) = 0;
    virtual std::uint8_t* ViewStateBlock(Block block) = 0;
    virtual int GetStepGrid() const = 0;
    virtual void SetStepGrid(int grid) = 0;
    // Makes the open editor reread its block.
    virtual void SetEditorStateChanged() = 0;
};

// Which clip the sound tab shows (0 none) and the project's time mode.
struct EditorStateContext
{
    std::function<int()> shownClipID;
    std::function<bool()> timeMode;
};
void SetEditorStateContext(EditorStateContext context);

class CEditorStateUndo : public CUndoAtom
{
public:
    // Captures the clip's present view for its editor (a reference is held).
    explicit CEditorStateUndo(IEditorViewClip* clip);
    CEditorStateUndo(const CEditorStateUndo& other);
    ~CEditorStateUndo() override;
    CEditorStateUndo& operator=(const CEditorStateUndo&) = delete;

    CUndoAtom* Clone() override { return new CEditorStateUndo(*this); }
    // The same in both directions: restores the recorded view.
    void Apply(bool redo) override;

    int GetEditorKind() const { return m_editorKind; }
    const std::uint8_t* GetViewState() const { return m_viewState; }
    int GetStepGrid() const { return m_stepGrid; }

private:
    IEditorViewClip* m_clip;
    std::int32_t m_editorKind = 1;
    std::uint8_t m_viewState[kViewStateSize] = {};
    std::int32_t m_stepGrid = 0;
};

// Records the editor state of the clip in the current set of manager, at most
// once per set, and only for the clip the sound tab shows.
void AddEditorStateUndo(CUndoMgr& manager, IEditorViewClip* clip);
