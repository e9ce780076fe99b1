#include "utilities/CLock.h"

CLock::CLock() { InitializeCriticalSection(&m_section); }

CLock::CLock(const CLock&) { InitializeCriticalSection(&m_section); }

CLock::~CLock() { DeleteCriticalSection(&m_section); }

int CLock::TryToLock() { return TryEnterCriticalSection(&m_section) ? 1 : 0; }
