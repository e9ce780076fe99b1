// Shared helpers of the fuzz targets: a private scratch folder per process,
// the fuzz input written as a file in it, and the sound engine's links set up
// once so the sound readers run as they do in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz
{
// The process's own folder (PALAVEEN_HOME points into it, created on first use).
const std::string& Scratch();
// Writes the bytes to Scratch()/name and returns the path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);
// Targets that read several kinds of file: the first byte picks the kind (0 to
// kinds - 1) and is taken off the input; -1 for an empty input.
int TakeKind(const std::uint8_t*& data, std::size_t& size, int kinds);
// The bytes as a NUL-terminated string.
std::string AsText(const std::uint8_t* data, std::size_t size);
// Sets the engine's temporary folder, sound registry and a clip buffer that
// takes whatever a sound plays (once per process).
void StartSoundEngine();
// Loads the file as the program loads a sound and plays at most a few seconds of it.
void LoadAndPlaySound(const std::string& path);
}
