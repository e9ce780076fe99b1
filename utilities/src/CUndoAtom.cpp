#include "utilities/CUndoAtom.h"

#include "platform/winsync.h"

#include <cstring>
#include <new>

CUndoAtom::CUndoAtom() : m_setNumber(-1), m_nodeId(-1), m_created(GetTickCount64()) {}

CUndoAtom::CUndoAtom(const CUndoAtom&) : CUndoAtom() {}

CUndoAtom& CUndoAtom::operator=(const CUndoAtom&) { return *this; }

CUndoAtom::~CUndoAtom() = default;

CUndoAtom* CUndoAtom::Clone()
{
    auto* copy = new (std::nothrow) CUndoAtom();
    if (copy)
        copy->m_setNumber = m_setNumber;
    return copy;
}

void CUndoAtom::Apply(bool) {}

void CUndoAtom::GetUndoText(char* buffer, unsigned size)
{
    if (buffer && size > 0)
        std::memset(buffer, 0, size);
}
