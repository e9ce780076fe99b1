#include "utilities/CUndoSetFreezer.h"
#include "utilities/CUndoMgr.h"

CUndoSetFreezer::CUndoSetFreezer(CUndoMgr* manager, const char* name) : m_manager(manager), m_started(false)
{
    if (!m_manager)
        return;
    if (name)
        m_started = m_manager->NextUndoSet(name);
    m_manager->FreezeUndoSet();
}

CUndoSetFreezer::~CUndoSetFreezer()
{
    if (!m_manager)
        return;
    m_manager->UnfreezeUndoSet();
    if (m_started && m_manager->GetUndoSetFreezeCount() <= 0)
        m_manager->DeleteCurrentUndoSetIfEmpty();
}
