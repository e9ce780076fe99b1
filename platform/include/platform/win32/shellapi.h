// The shell's recent-documents list. Here it is the desktop's shared list of
// recently used files (the freedesktop "recently-used.xbel" in the user's data
// folder, or in $PALAVEEN_HOME/data when that is set), newest first.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

constexpr UINT SHARD_PIDL = 0x00000001;
constexpr UINT SHARD_PATHA = 0x00000002;
constexpr UINT SHARD_PATHW = 0x00000003;

// Adds a file to the list (SHARD_PATHA: a UTF-8 path; SHARD_PATHW: a
// wchar_t path), or moves it to the top when it is listed; a null path
// empties the list. Other forms are ignored.
void SHAddToRecentDocs(UINT flags, LPCVOID path);

namespace pv::win32
{
// The file that holds the list.
std::string RecentDocumentsFile();
// The listed file paths, newest first.
std::vector<std::string> RecentDocuments();
// Takes the first entry of that path (compared with case) off the list; false
// when it is not listed or the list cannot be written.
bool RemoveRecentDocument(const std::string& path);
}
