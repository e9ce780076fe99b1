// The file names that clipboard text holds: one per line, as a file:// URI or
// an absolute path, kept when the file or folder exists. Returned as
// file-system (UTF-8) paths.
#pragma once

#include <string>
#include <vector>

namespace ut::detail
{
std::vector<std::string> FileNamesFromClipboardText(const std::string& text);
}
