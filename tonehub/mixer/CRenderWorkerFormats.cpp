// The render worker's file naming (one file per track record) and the user's
// target format settings of the five file types, kept in the registry.
#include "tonehub/mixer/CRenderWorker.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CEncodeSettingsGUI.h"
#include "utilities/FileSystemHelpers.h"
#include "utilities/TextHelpers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr size_t kPathLimit = 260;
constexpr size_t kPathCut = 255;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string TrimSpaces(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Characters a file name cannot hold become spaces; white space, then dots, go from both ends.
std::string SafeName(const std::string& text)
{
    std::string name = text;
    for (char& c : name)
        if (std::strchr("/\\:*?\"<>|", c) != nullptr)
            c = ' ';
    name = TrimSpaces(name);
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && name[begin] == '.')
        ++begin;
    while (end > begin && name[end - 1] == '.')
        --end;
    return name.substr(begin, end - begin);
}

std::string WithSeparator(std::string folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

bool FolderExistsOrMade(const std::string& folder)
{
    if (IsValidDirectory(folder.c_str()))
        return true;
    CreateMultiLevelDir(WithSeparator(folder).c_str());
    return IsValidDirectory(folder.c_str()) != 0;
}
} // namespace

void CRenderWorker::DetermineFilePath(int trackIndex, const char* folder, char* outputPath, CTrackRenderList* tracks,
                                      _tFileConversionTypedef fileType, int, int artistInName, int artistFolder,
                                      int albumInName, int numberInName)
{
    if (outputPath == nullptr)
        return;
    outputPath[0] = 0;
    const _renderWorkerTrackStruct* record = tracks ? tracks->GetTrack(trackIndex) : nullptr;
    const std::string title = record ? record->title : "";
    const std::string artist = record ? record->artist : "";
    const std::string album = record ? record->album : "";
    const int number = record ? record->trackNumber : 0;

    std::string target = WithSeparator(folder ? folder : "");
    if (artistFolder && !artist.empty())
    {
        std::string sub = SafeName(artist);
        const std::string safeAlbum = SafeName(album);
        if (!safeAlbum.empty())
            sub += " - " + safeAlbum;
        const std::string candidate = TrimSpaces(target + sub);
        if (FolderExistsOrMade(candidate))
            target = candidate;
    }
    target = WithSeparator(target);

    Log("CRenderWorker::DetermineFilePath - Formatting file name");
    char unknownAlbum[256] = {};
    SndEngLoadString("RW_UnknownAlbum", unknownAlbum, sizeof(unknownAlbum));
    char numberText[32];
    std::snprintf(numberText, sizeof(numberText), "%02d. ", number);

    std::string name;
    if (artistInName && !artist.empty())
        name += artist + " - ";
    if (!album.empty() &&
        (albumInName || (artist.empty() && unknownAlbum[0] != 0 && album.rfind(unknownAlbum, 0) == 0)))
        name += album + " - ";
    if (numberInName)
        name += numberText;
    name += title;
    name = SafeName(name);
    if (target.size() + name.size() > kPathLimit)
    {
        Log("***** File path was toooo long.  We are just going to use title and track # if picked.");
        name = SafeName((numberInName ? std::string(numberText) : std::string()) + title);
    }
    std::string path = target + name;
    if (path.size() > kPathCut)
        path.resize(kPathCut);
    const std::string extension = FileTypeExtension(fileType);
    std::string candidate = path + extension;
    LogFmtA("CRenderWorker::DetermineFilePath - Track %d file: %s", trackIndex, candidate.c_str());
    int counter = 2;
    while (DoesFileExist(candidate.c_str()))
        candidate = path + "~" + std::to_string(counter++) + extension;
    if (counter > 2)
        LogFmtA("CRenderWorker::DetermineFilePath - ***Found non unique name - renamed track %d to: %s", trackIndex,
                candidate.c_str());
    std::memcpy(outputPath, candidate.c_str(), candidate.size() + 1);
}

bool CRenderWorker::ReadFormatPrefs(const char* keyPath, const char* prefix)
{
    const char* name = prefix ? prefix : "audfmt";
    CRegKey root(HKEY_CURRENT_USER);
    CRegKey* key = keyPath ? root.GetSubKey(keyPath) : nullptr;
    if (key == nullptr)
        return false;
    bool any = false;
    char subName[300];
    for (int i = 0; i < 5; ++i)
    {
        std::snprintf(subName, sizeof(subName), "%s-%i", name, i);
        if (CRegKey* sub = key->GetSubKey(subName))
        {
            any |= mFormats[i].ReadPreferences(sub);
            DeleteRegKey(&sub);
        }
    }
    std::snprintf(subName, sizeof(subName), "%s-lastformat", name);
    if (key->SubKeyExists(subName))
    {
        const DWORD last = key->GetKeyNum(subName);
        if (last <= 4)
            mLastFormat = static_cast<_tFileConversionTypedef>(last);
    }
    DeleteRegKey(&key);
    return any;
}

bool CRenderWorker::SaveFormatPrefs(const char* keyPath, const char* prefix)
{
    const char* name = prefix ? prefix : "audfmt";
    CRegKey root(HKEY_CURRENT_USER);
    CRegKey* key = keyPath ? root.GetSubKey(keyPath) : nullptr;
    if (key == nullptr)
        return false;
    bool any = false;
    char subName[300];
    for (int i = 0; i < 5; ++i)
    {
        std::snprintf(subName, sizeof(subName), "%s-%i", name, i);
        if (CRegKey* sub = key->CreateSubKey(subName))
        {
            mFormats[i].WritePreferences(sub);
            DeleteRegKey(&sub);
            any = true;
        }
    }
    std::snprintf(subName, sizeof(subName), "%s-lastformat", name);
    key->SetKeyNum(subName, static_cast<DWORD>(mLastFormat));
    DeleteRegKey(&key);
    return any;
}

CConv2FileFormat* CRenderWorker::FormatDetails(_tFileConversionTypedef fileType)
{
    return fileType < kConvNone ? &mFormats[fileType] : nullptr;
}

void CRenderWorker::SetLastFormatUsed(_tFileConversionTypedef fileType)
{
    if (fileType <= kConvFlac)
        mLastFormat = fileType;
}

// The encoder settings helpers, each through a settings object made for the call.
void CRenderWorker::GetFormatString(_tFileConversionTypedef fileType, char* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        return;
    buffer[0] = 0;
    CConv2FileFormat* format = FormatDetails(fileType);
    if (format == nullptr)
        return;
    CEncodeSettingsGUI settings;
    settings.GetFormatString(fileType, format, buffer, length);
}

bool CRenderWorker::GetPresetFormat(_tFileConversionTypedef fileType, int preset, CConv2FileFormat* format)
{
    if (format == nullptr)
        return false;
    CEncodeSettingsGUI settings;
    return settings.GetPresetFormat(fileType, preset, format);
}

double CRenderWorker::MBNeededForTime(_tFileConversionTypedef fileType, std::uint32_t time)
{
    CConv2FileFormat* format = FormatDetails(fileType);
    if (format == nullptr)
        return 0.0;
    CEncodeSettingsGUI settings;
    return settings.MBNeededForTime(fileType, format, static_cast<double>(time));
}

bool CRenderWorker::DoFormatDetailsDialog(HWND parent)
{
    CConv2FileFormat* format = FormatDetails(mLastFormat);
    if (format == nullptr)
        return false;
    CEncodeSettingsGUI settings;
    return settings.DoDialog(parent, mLastFormat, format) != 0;
}
