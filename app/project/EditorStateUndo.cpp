#include "EditorStateUndo.h"

#include "utilities/CUndoMgr.h"

#include <cstring>

namespace
{
EditorStateContext& Context()
{
    static EditorStateContext context;
    return context;
}

// The set that got the last editor-state record, its manager and the record's
// node (a manager made later at the same address holds no such node yet).
const CUndoMgr* g_lastManager = nullptr;
std::int64_t g_lastSet = 0;
std::int64_t g_lastNode = -1;

bool ProjectTimeMode() { return Context().timeMode ? Context().timeMode() : false; }

int KindOfClip(const IEditorViewClip& clip)
{
    if (clip.GetClipKind() != 1)
        return 1;
    const int page = clip.GetEditorPage();
    return page == 0 ? 2 : page == 1 ? 3 : 4;
}

// The clip's present state for an editor kind.
void Capture(IEditorViewClip& clip, int kind, std::uint8_t* block, std::int32_t& stepGrid)
{
    stepGrid = 0;
    const IEditorViewClip::Block source = kind == 3   ? IEditorViewClip::kScoreBlock
                                          : kind == 4 ? IEditorViewClip::kStepBlock
                                                      : IEditorViewClip::kPrimaryBlock;
    std::memcpy(block, clip.ViewStateBlock(source), kViewStateSize);
    if (kind == 4)
        stepGrid = clip.GetStepGrid();
    block[kViewStateTimeModeOffset] = ProjectTimeMode() ? 1 : 0;
}

void InitialViewState(std::uint8_t* block)
{
    std::memset(block, 0, kViewStateSize);
    const double one = 1.0;
    std::memcpy(block + 8, &one, sizeof one);
    std::memcpy(block + 16, &one, sizeof one);
}
}

void SetEditorStateContext(EditorStateContext context) { Context() = std::move(context); }

CEditorStateUndo::CEditorStateUndo(IEditorViewClip* clip) : m_clip(clip)
{
    InitialViewState(m_viewState);
    if (m_clip == nullptr)
        return;
    m_clip->IncrementRefCount();
    if (m_clip->GetClipKind() == 1)
    {
        m_editorKind = KindOfClip(*m_clip);
        Capture(*m_clip, m_editorKind, m_viewState, m_stepGrid);
    }
    else
    {
        m_editorKind = 1;
        std::memcpy(m_viewState, m_clip->ViewStateBlock(IEditorViewClip::kPrimaryBlock), kViewStateSize);
        m_stepGrid = 0;
        m_viewState[kViewStateTimeModeOffset] = ProjectTimeMode() ? 1 : 0;
    }
}

CEditorStateUndo::CEditorStateUndo(const CEditorStateUndo& other)
    : CUndoAtom(other), m_clip(other.m_clip), m_editorKind(other.m_editorKind), m_stepGrid(other.m_stepGrid)
{
    std::memcpy(m_viewState, other.m_viewState, kViewStateSize);
    if (m_clip != nullptr)
        m_clip->IncrementRefCount();
}

CEditorStateUndo::~CEditorStateUndo() { DeleteMyObject(m_clip); }

void CEditorStateUndo::Apply(bool)
{
    if (m_clip == nullptr)
        return;
    std::uint8_t present[kViewStateSize];
    std::int32_t presentGrid = 0;
    Capture(*m_clip, m_editorKind, present, presentGrid);
    if (presentGrid == m_stepGrid && std::memcmp(present, m_viewState, kViewStateSize) == 0)
        return;
    const int clipKind = m_clip->GetClipKind();
    if (clipKind == 0)
        std::memcpy(m_clip->ViewStateBlock(IEditorViewClip::kPrimaryBlock), m_viewState, kViewStateSize);
    else if (clipKind == 1)
    {
        m_clip->SetEditorPage(m_editorKind == 2 ? 0 : m_editorKind == 3 ? 1 : 2);
        if (m_editorKind == 2)
            std::memcpy(m_clip->ViewStateBlock(IEditorViewClip::kPrimaryBlock), m_viewState, kViewStateSize);
        else if (m_editorKind == 3)
            std::memcpy(m_clip->ViewStateBlock(IEditorViewClip::kScoreBlock), m_viewState, kViewStateSize);
        else if (m_editorKind == 4)
        {
            std::memcpy(m_clip->ViewStateBlock(IEditorViewClip::kStepBlock), m_viewState, kViewStateSize);
            if (m_stepGrid >= 7 && m_stepGrid != m_clip->GetStepGrid())
                m_clip->SetStepGrid(m_stepGrid);
        }
    }
    m_clip->SetEditorStateChanged();
}

void AddEditorStateUndo(CUndoMgr& manager, IEditorViewClip* clip)
{
    if (clip == nullptr)
        return;
    const int shown = Context().shownClipID ? Context().shownClipID() : 0;
    if (clip->GetClipID() != shown)
        return;
    const std::int64_t set = manager.CurrentUndoID();
    if (g_lastManager == &manager && g_lastSet == set && manager.GetUndoNodeByID(g_lastNode) != nullptr)
        return;
    CEditorStateUndo record(clip);
    g_lastNode = manager.AddUndoNode(record);
    g_lastManager = &manager;
    g_lastSet = set;
}
