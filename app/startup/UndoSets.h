// Named undo sets in front of the program's undo manager: a string-table key
// becomes the set's display name.
#pragma once

class CUndoMgr;

// The program's undo manager (limit 400 until start-up raises it).
CUndoMgr& GetGlobalUndoManager();

// Null or empty key: a new unnamed set (an empty current set is reused).
// Otherwise the key's text (up to 511 characters) names the new or reused set.
// False while sets are frozen or when no new set began.
bool NewUndoSet(const char* key);
bool NewUndoSet(CUndoMgr& manager, const char* key);
// A new set whose name is the key's text used as a printf format, cut to 2047
// characters.
void NewUndoSetFmt(const char* key, ...);
void NewUndoSetFmtOn(CUndoMgr& manager, const char* key, ...);
// Renames the current set; a null or empty key does nothing.
void SetUndoSetName(const char* key);
void SetUndoSetName(CUndoMgr& manager, const char* key);
