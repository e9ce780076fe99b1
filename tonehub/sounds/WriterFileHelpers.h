// What the file writers (MP3, WMA, Ogg, WAV) share: the temporary path of a
// rewrite, the length of the sound already in the open file, the target
// format worked out from the format a sound is stored in, and genre texts.
#pragma once

#include "tonehub/sounds/CConv2FileObj.h"

#include <cstddef>
#include <string>

class CPCMSound;

namespace writerfiles
{
// The path with its last extension replaced by ".$$$" (added when it has none).
std::string TemporaryPath(const std::string& path);
// The length in milliseconds of the sound in the writer's open file, loaded
// from its start; -1 when it cannot be loaded.
double LoadedLength(CConv2FileObj& writer);
// The writer's target format for a sound, from the format the sound is stored
// in: its decoder's source format when it has one, else its own.
void TargetFormatFromStoredSource(CConv2FileObj& writer, CConv2FileFormat* target, CConv2FileFormat* user,
                                  CPCMSound* sound);
// The genre text of a tag that holds a genre index (0 to 254): "(index)" for
// a known genre, else the name of the unsupported genre.
void GenreIndexText(int genreIndex, char* text, std::size_t size);
} // namespace writerfiles
