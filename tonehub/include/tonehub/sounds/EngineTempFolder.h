// The engine's temporary sound folder and the paths of the files derived from
// a sound (peaks, beat and seek maps), which mirror the sound's path inside it,
// and the file-date rule that decides whether such a file is still fresh.
#pragma once

#include "platform/wintypes.h"

#include <ctime>

struct HWND__;
using HWND = HWND__*;

// Null clears the folder; otherwise at most 259 characters, a separator added
// when missing, every missing level created.
void SetTempSndPath(const char* path);
// Copies the folder (at most length - 1 characters and a terminator).
void GetTempSndPath(char* out, LONG length);
// 1 when a folder is set (the disk is not consulted).
int TempSndPathExists();

// The mirror of path inside the temporary folder. The result always lies
// inside that folder (the per-user temporary folder when none is set): drive
// colons, '*', '?', '<', '>' and '|' and the components "." and ".." are
// dropped, separators are written once. With createFolders the folders along
// the result are made. When it would not fit in size bytes the folder and the
// file name (cut from its start) are used, or "tmp<ticks>" without a name.
void MakeTempPath2(const char* path, char* out, LONG size, int createFolders);
// MakeTempPath2 of folder and name joined (at most 271 characters).
void MakeTempPath1(const char* folder, const char* name, char* out, LONG size, int createFolders);

// Deletes the engine's temporary files ("tmp", "tmpmp3", "tmpogg", "tmpwav",
// "tmpwma", "ipk", "beatmap", "isk", "mbt", "mpk") below folder and removes
// the folders that become empty; other files stay. Symbolic links are never
// followed: a link is removed only when its own name has one of those
// extensions. At depth 0 the progress dialog ("Deleting_TempFiles") is shown
// where windows can be, and its Cancel stops the work. 1 when every removal
// succeeded (and nothing was left or cancelled), else 0.
int CleanZeTempDirectory(const char* folder, int depth, HWND parent);

// The file's creation time (its modification time where the file system keeps
// none) as local time; 0 when it cannot be read.
int GetCreatedDate(const char* path, std::tm* out);
// The file's last modification time as local time; 0 when it cannot be read.
int GetLastModifiedDate(const char* path, std::tm* out);
// 1 when the right file is not newer than the left one, compared to the second
// by year, day of the year, hour, minute and second; 1 when the left file's
// time cannot be read, 0 when only the right file's cannot.
int IsRightFileOlder(const char* left, const char* right);
