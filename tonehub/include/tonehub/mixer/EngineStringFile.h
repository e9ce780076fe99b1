// The engine's localised string file: the program folder's
// "tonehub-strings.ini" unless the engine's start-up names another file.
// Every user-visible text of the engine is looked up with SndEngLoadString.
#pragma once

const char* GetEngineStringFilePath();
// Null restores the default.
void SetEngineStringFilePath(const char* path);

// Copies the text of key from the engine string file into out (size bytes
// with the terminator). Returns 1 when the file holds the key, else 0; the
// key itself is then the text.
int SndEngLoadString(const char* key, char* out, int size);
