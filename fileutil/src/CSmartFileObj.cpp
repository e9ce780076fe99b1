#include "fileutil/CSmartFileObj.h"

#include "fileutil/CFileObj.h"

#include <new>

CSmartFileObj::~CSmartFileObj()
{
    DeleteFileObject();
}

void CSmartFileObj::DeleteFileObject()
{
    if (m_file == nullptr)
        return;
    if (m_file->IsOpen())
        m_file->Close();
    DeleteRefObject(&m_file);
    m_file = nullptr;
}

CFileObj* CSmartFileObj::Open(const char* path)
{
    DeleteFileObject();
    auto* file = new (std::nothrow) CFileObj();
    if (file == nullptr)
        return nullptr;
    if (!file->Open(path, 0, 0))
    {
        DeleteRefObject(&file);
        return nullptr;
    }
    m_file = file;
    return m_file;
}
