// The path layer: run-time paths are POSIX paths with '/'. Functions here accept
// '\' on input too, and a leading '/' plays the part of a drive root.
#pragma once

#include <string>
#include <string_view>

namespace pv
{
// '\' -> '/'; a Windows drive prefix ("C:" alone or before a separator) is
// dropped so "C:\a\b" -> "/a/b".
std::string ToNativePath(std::string_view path);
// '/' -> '\' for stored forms that keep Windows notation.
std::string ToStoredPath(std::string_view path);
// Absolute, normalised form of path (like GetFullPathNameA): relative paths are
// taken against the current folder; "." and ".." are folded; the file need not exist.
// Returns false, out unchanged and the last error set, for an empty path or when
// the result would not fit in maxLength bytes (with terminator).
bool FullPath(std::string_view path, std::string& out, size_t maxLength = 260);
}
