#include "utilities/COnlineSoundRepo.h"

#include "FileAccess.h"
#include "OnlineServices.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CInternetDownload.h"
#include "fileutil/Log.h"
#include "fileutil/MyInternetAccess.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

COnlineSoundRepo::COnlineSoundRepo(bool filterBadWords, MyInternetAccess* access)
    : m_filterBadWords(filterBadWords), m_access(access), m_reply(std::make_unique<Json::Value>())
{
}

COnlineSoundRepo::~COnlineSoundRepo()
{
    ClearLastDownload();
    if (m_replyFile)
        DeleteRefObject(&m_replyFile);
}

void COnlineSoundRepo::ClearLastDownload()
{
    m_state = fsqIdle;
    m_resultsProcessed = false;
    if (m_replyFile)
    {
        if (m_replyFile->InternetDownload())
            m_replyFile->CompleteDownload(1);
        if (m_replyFile->IsOpen())
        {
            char path[MAX_PATH];
            m_replyFile->GetFilePath(path);
            m_replyFile->Close();
            if (path[0])
                std::remove(ut::detail::NativePath(path).c_str());
        }
    }
    m_items.clear();
    m_returnedResults = 0;
    m_totalResults = 0;
}

bool COnlineSoundRepo::StartOnlineRequest(char* address)
{
    ClearLastDownload();
    if (!m_replyFile)
        m_replyFile = new CFileObj;
    std::string path;
    if (address && ut::detail::MakePrivateTempFile("tmp", path) &&
        m_replyFile->OpenFromInternet(m_access, address, path.c_str()))
    {
        m_state = fsqRequesting;
        return true;
    }
    if (!path.empty())
        std::remove(ut::detail::NativePath(path.c_str()).c_str());
    m_state = fsqFailed;
    LogFmtA("Failed to start online request\r\n%s", MaskUrlForLog(address ? address : "").c_str());
    return false;
}

_tFS_Q_State COnlineSoundRepo::GetState()
{
    if (!m_resultsProcessed)
        ProcessResultsToJSON();
    return m_state;
}

void COnlineSoundRepo::ProcessResultsToJSON()
{
    if (m_resultsProcessed || !m_replyFile || !m_replyFile->InternetDownload() || m_replyFile->FileDownloading())
        return;
    m_resultsProcessed = true;
    if (!m_replyFile->DownloadWasSuccessful())
    {
        // The download ended without the whole reply (an error status, a cut body).
        Log("COnlineSoundRepo::ProcessResultsToJSON() - download failed");
        m_state = fsqFailed;
        return;
    }
    m_state = fsqResultsReady;
    if (!m_replyFile->CompleteDownload(0))
    {
        Log("COnlineSoundRepo::ProcessResultsToJSON()-Failed to close inet download!");
        m_state = fsqFailed;
        return;
    }
    std::string text;
    const std::int64_t size = m_replyFile->Size();
    if (size > 0 && size < (1 << 30))
    {
        text.resize(static_cast<size_t>(size));
        m_replyFile->Seek(0, SEEK_SET);
        const int read = m_replyFile->Read(text.data(), static_cast<int>(size));
        text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    }
    bool parsed = false;
    *m_reply = Json::Value();
    try
    {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = true;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        parsed = !text.empty() && reader->parse(text.data(), text.data() + text.size(), m_reply.get(), &errors);
    }
    catch (const std::exception&)
    {
        parsed = false;
    }
    if (!parsed)
    {
        Log("COnlineSoundRepo::ProcessResultsToJSON() - Failed to parse JSON reply!");
        m_state = fsqFailed;
        return;
    }
    try
    {
        LoadDataFromJSONResult();
    }
    catch (const std::exception&)
    {
        // A reply of unexpected shape keeps what was read before it.
        Log("COnlineSoundRepo::ProcessResultsToJSON() - unexpected JSON reply");
    }
}

bool COnlineSoundRepo::GetItem(int index, _osrSndItem& item) const
{
    if (index < 0 || index >= m_returnedResults || static_cast<size_t>(index) >= m_items.size())
        return false;
    item = m_items[static_cast<size_t>(index)];
    return true;
}

int COnlineSoundRepo::NumTotalPages() const
{
    if (m_pageSize <= 0 || m_totalResults <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(m_totalResults) + m_pageSize - 1) / m_pageSize);
}

bool OSRSoundIDToString(unsigned long id, char* target, int size)
{
    if (!target || size < 1)
        return false;
    std::snprintf(target, static_cast<size_t>(size), "%u", static_cast<unsigned>(id));
    return true;
}

unsigned long StringToOSRSoundID(const char* text)
{
    return text ? std::strtoul(text, nullptr, 0) : 0;
}
