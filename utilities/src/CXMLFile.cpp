#include "utilities/CXMLFile.h"

#include "FileAccess.h"

#include "fileutil/Log.h"

#include <cstring>
#include <string>
#include <vector>

CXMLFile::CXMLFile() = default;

CXMLFile::~CXMLFile() = default;

void CXMLFile::SetProgressCallback(XMLProgressCallback callback, void* userData)
{
    m_callback = callback;
    m_userData = userData;
}

bool CXMLFile::Open(const char* path)
{
    LogFmtA("Entered CXMLFile::Open, file <%s>", path ? path : "");
    if (!path || !*path || !ut::detail::IsExistingFile(path))
    {
        Log("Leaving CXMLFile::Open, blank file name");
        return false;
    }
    FILE* f = ut::detail::OpenFile(path, "rb");
    if (!f)
    {
        Log("Leaving CXMLFile::Open, can't open file");
        return false;
    }
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length < 1 || length > 0x7FFFFFF0L)
    {
        std::fclose(f);
        Log("Leaving CXMLFile::Open, file length < 1");
        return false;
    }
    std::vector<unsigned char> data;
    try
    {
        data.assign(static_cast<size_t>(length) + 2, 0);
    }
    catch (...)
    {
        std::fclose(f);
        LogFmtA("Leaving CXMLFile::Open, can't alloc buffer of %u bytes", static_cast<unsigned>(length) + 2);
        return false;
    }
    const bool read = std::fseek(f, 0, SEEK_SET) == 0 &&
                      std::fread(data.data(), 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
    std::fclose(f);
    if (!read)
    {
        Log("Leaving CXMLFile::Open, couldn't read from file");
        return false;
    }
    std::string narrowed;
    if (ut::detail::NarrowUnicodeText(data.data(), static_cast<size_t>(length), narrowed))
        return LoadFromBuffer(narrowed.c_str());
    return LoadFromBuffer(reinterpret_cast<const char*>(data.data()));
}

bool CXMLFile::LoadFromBuffer(const char* text)
{
    if (!text || !*text)
    {
        Log("Leaving CXMLFile::Load, no data");
        return false;
    }
    const size_t length = std::strlen(text);
    m_size = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(length);
    m_root.Clear();
    m_root.SetProgressCallback(m_callback, m_userData);
    m_root.m_fileSize = m_size;
    m_root.m_convertEntities = m_convertEntities;
    m_root.m_sequenceNumber = 0;
    CXMLNode::LoadContext context;
    context.size = m_size;
    unsigned position = 0;
    m_root.Load(text, position, context, 0);
    Log("Leaving CXMLFile::Open, normal exit");
    return true;
}
