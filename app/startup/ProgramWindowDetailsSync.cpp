#include "ProgramWindowDetailsSync.h"

namespace
{
IDetailsPageSync* g_detailsSync = nullptr;
}

namespace pvdetails
{
void SetDetailsPageSync(IDetailsPageSync* sync) { g_detailsSync = sync; }
IDetailsPageSync* GetDetailsPageSync() { return g_detailsSync; }
} // namespace pvdetails

CDetailsSyncUndo::CDetailsSyncUndo(int page, int timing) : m_page(page), m_timing(timing) {}

CUndoAtom* CDetailsSyncUndo::Clone() { return new CDetailsSyncUndo(m_page, m_timing); }

bool CDetailsSyncUndo::ActsOn(int timing, bool redo)
{
    return redo ? timing == kOnRedo || timing == kOnBoth : timing == kOnUndo || timing == kOnBoth;
}

bool CDetailsSyncUndo::StillApplies(IDetailsPageSync&) const { return true; }

void CDetailsSyncUndo::Apply(bool redo)
{
    IDetailsPageSync* sync = pvdetails::GetDetailsPageSync();
    if (sync != nullptr && ActsOn(m_timing, redo) && StillApplies(*sync))
        sync->UpdateDetailsPage(m_page);
}

void CDetailsSyncUndo::GetUndoText(char*, unsigned) {}

CSoundDetailsSyncUndo::CSoundDetailsSyncUndo(int page, int timing, const IEditorViewClip* clip)
    : CDetailsSyncUndo(page, timing), m_clip(clip)
{
}

CUndoAtom* CSoundDetailsSyncUndo::Clone() { return new CSoundDetailsSyncUndo(GetPage(), GetTiming(), m_clip); }

bool CSoundDetailsSyncUndo::StillApplies(IDetailsPageSync& sync) const
{
    const IEditorViewClip* first = sync.FirstSelectedClip();
    return first != nullptr && first == m_clip;
}
