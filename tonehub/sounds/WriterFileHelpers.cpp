#include "WriterFileHelpers.h"

#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CPCMSound.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace writerfiles
{
std::string TemporaryPath(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".$$$";
    return path.substr(0, dot) + ".$$$";
}

double LoadedLength(CConv2FileObj& writer)
{
    writer.Seek(0, SEEK_SET);
    CPCMSound* sound = new (std::nothrow) CPCMSound();
    if (sound == nullptr)
        return -1;
    double lengthMs = -1;
    if (sound->InitialLoad(&writer, 2000, 0, 0, 0, 0, 1, nullptr, nullptr, 0, 0, 0) != 0)
        lengthMs = sound->Length(0, 0, 0);
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    return lengthMs;
}

void TargetFormatFromStoredSource(CConv2FileObj& writer, CConv2FileFormat* target, CConv2FileFormat* user,
                                  CPCMSound* sound)
{
    if (sound == nullptr)
        return;
    ACMObject* decoder = sound->GetACMObj();
    tWAVEFORMATEX* source =
        decoder != nullptr && decoder->GetSrcFormat() != nullptr ? decoder->GetSrcFormat() : sound->Format();
    writer.GetTargetFormat(target, user, source, sound->GetMusicInfo(), decoder);
}

void GenreIndexText(int genreIndex, char* text, std::size_t size)
{
    CId3Tag genre;
    genre.setGenreIndex(genreIndex);
    char name[256] = {};
    genre.genreString(name, 1);
    CId3Tag unsupported;
    unsupported.setGenreIndex(254);
    char notSupported[256] = {};
    unsupported.genreString(notSupported, 1);
    if (std::strcmp(name, notSupported) != 0)
        std::snprintf(text, size, "(%d)", genreIndex);
    else
        std::snprintf(text, size, "%s", notSupported);
}
} // namespace writerfiles
