// A language text looked up by key, as a string.
#pragma once

#include <string>

// The text of key as MyLoadString delivers it (the key itself when no file
// holds it), up to 8 KB; escapes as MyLoadString's.
std::string LoadKeyText(const char* key, bool escapes = false);
