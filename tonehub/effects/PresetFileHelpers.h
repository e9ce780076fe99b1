// Shared by the preset stores: narrow text in the current code page, names
// that may become part of a path, GUID text forms, folder listings without
// regard to case, and writing a file through a temporary one.
#pragma once

#include "platform/wintypes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace presetfiles
{
// Narrow text (current code page) to a String and back; the copy is cut to
// size bytes and always terminated.
juce::String FromNarrow(const char* text);
std::string ToNarrow(const juce::String& text);
void CopyToNarrow(const juce::String& text, char* out, size_t size);

// A user name that may become one component of a path once escaped: not
// empty, not "." or "..", no NUL. Separators are escaped, so they are harmless.
bool IsUsableName(const juce::String& name);
// A plain file name inside a folder: as above and without any separator.
bool IsPlainFileName(const juce::String& name);

// The path with a trailing separator ('/' added unless it ends in '/' or '\\').
juce::String WithSeparator(const juce::String& path);
// A File for a path that may be relative (to the current folder).
juce::File FileAt(const juce::String& path);
// The entries of a folder, sorted by name; files or folders only.
std::vector<juce::File> ListFolder(const juce::File& folder, bool folders);
// Whether the name ends with the suffix, without regard to ASCII case.
bool EndsWithIgnoringCase(const juce::String& name, const juce::String& suffix);

// Writes through a temporary file beside the target, then renames it over the
// target; nothing of the target changes when writing fails.
bool WriteAtomically(const juce::File& target, const std::function<bool(juce::OutputStream&)>& write);
// Moves the file to the user's trash folder (made when missing).
bool MoveToTrash(const juce::File& file);

// GUIDs as JUCE Uuids: the first three fields big-endian, then the eight bytes.
juce::Uuid UuidFromGUID(const GUID& guid);
GUID GUIDFromUuid(const juce::Uuid& uuid);
// 32 lower-case digits (the null GUID gives 32 zeros) and back; text that does
// not parse gives the null GUID.
juce::String GUIDToText(const GUID& guid);
GUID GUIDFromText(const juce::String& text);
} // namespace presetfiles
