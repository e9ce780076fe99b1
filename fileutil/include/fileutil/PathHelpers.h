// Helpers that take Windows-notation paths apart and put them together again,
// byte by byte (the stored notation of project files: "C:\a\b\s.wav", and the
// relative form "\..\c\s.wav" against a base file). The backslash is the folder
// separator; ExtractFileName also takes '/' on request, and the extension
// helpers never look past a '\' or '/'. Comparisons are case-sensitive unless
// stated. Output buffers hold 260 bytes; a result that would not fit fails.
// All return 1 for success and 0 for failure.
#pragma once

constexpr int kPathBufferSize = 260;

// out = the path up to and including its last backslash (not counting a
// backslash in first position). An empty path gives 1 and an empty out.
int ExtractDirectory(const char* path, char* out);
// out = the part after the last backslash (or slash, when alsoSlash); a path
// without a separator is copied whole; an empty path gives 0.
int ExtractFileName(const char* path, char* out, bool alsoSlash = false);
// out = the text after the last dot of the file name (withDot 0) or from the
// dot on; 0 when the name has no dot or the dot is the path's first character.
int ExtractExtension(const char* path, char* out, int withDot);
// 1 when the text after the last dot of the file name equals extension
// (given without its dot), ignoring ASCII case.
int HasFileExtension(const char* path, const char* extension);
// Cuts the path after the last dot of its file name, or at it with removeDot;
// 0 (path unchanged) when there is none or it is the path's first character.
int RemoveExtensionFromFile(char* path, bool removeDot);
// "\\server\..." of at least 3 characters without a ':'.
int IsNetworkPath(const char* path);
// 0 for a network path; 1 for an empty path or one without a ':'.
int IsRelativePath(const char* path);
// 1 when path1 is not empty and both begin with the same character.
int HasSameDrive(const char* path1, const char* path2);
// out = the path from its first backslash on; 0 when it has none.
int StripDriveLetter(const char* path, char* out);
// out = the part of pathWithDrive before its first backslash, then path.
// 0 and an empty out when pathWithDrive has no backslash.
int AddDriveLetter(const char* pathWithDrive, const char* path, char* out);
// out = target relative to the folder of the base file: "\" then one ".." and
// a backslash per level up, then the rest ("\s.wav" beside the base file).
// 0 and an empty out on another drive.
int AbsoluteToRelative(const char* baseFile, const char* target, char* out);
// out = the absolute path of a relative one against the folder of the base
// file. Leading "..\" groups (after the notation's leading backslash) go up one
// level each, ".\" groups stay; one level more than the base folder has lands
// on the drive's root, more fail. A path without a leading backslash is taken
// against the base folder. 0 and an empty out for a path with a ':', a network
// path, or nothing after the groups.
int RelativeToAbsolute(const char* baseFile, const char* relative, char* out);
