// The path of the engine's localised string file, which the effects factory
// hands to effects: the program folder's "tonehub-strings.ini" unless the
// engine's start-up names another file.
#pragma once

const char* GetEngineStringFilePath();
// Null restores the default.
void SetEngineStringFilePath(const char* path);
