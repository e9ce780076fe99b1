// Printf patterns taken from the engine's language file: a pattern is used
// only when its conversions are exactly the expected ones, in order.
#pragma once

// conversions: one letter per argument, 'd' (d, i), 'u' or 's'; "%%" is
// literal. Flags, width and precision digits are allowed; '*' and length
// modifiers are not.
bool EnginePatternMatches(const char* pattern, const char* conversions);
// The localised pattern of key when it matches, else fallback, into out.
void EnginePattern(const char* key, const char* conversions, const char* fallback, char* out, int size);
