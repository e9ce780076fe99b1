#include "tonehub/sounds/SoundReaders.h"

#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/FLACObject.h"
#include "tonehub/sounds/MP3Object.h"
#include "tonehub/sounds/OGGObject.h"

#include <new>

namespace
{
ACMObject* makeMP3(const WAVEFORMATEX* format, CRefObj* stream, TMusicInfo*, SoundReaderLoopInfo*)
{
    auto* reader = new (std::nothrow) MP3Object(format, 1);
    if (reader != nullptr && !reader->LoadInfo(stream))
    {
        delete reader;
        return nullptr;
    }
    return reader;
}

ACMObject* makeFLAC(const WAVEFORMATEX* format, CRefObj* stream, TMusicInfo*, SoundReaderLoopInfo*)
{
    auto* reader = new (std::nothrow) FLACObject(format, 1);
    if (reader != nullptr && !reader->LoadInfo(stream))
    {
        delete reader;
        return nullptr;
    }
    return reader;
}

ACMObject* makeOgg(const WAVEFORMATEX* format, CRefObj* stream, TMusicInfo* music, SoundReaderLoopInfo* loop)
{
    auto* reader = new (std::nothrow) OGGObject(format, 1);
    if (reader == nullptr)
        return nullptr;
    if (!reader->LoadInfo(stream, music))
    {
        delete reader;
        return nullptr;
    }
    const OggLoopData* data = reader->GetLoopData();
    if (loop != nullptr && data->loop != 0)
    {
        loop->found = true;
        loop->tempo = static_cast<float>(data->tempo);
        loop->beats = data->beats;
        if (data->timeSigNumerator > 0)
            loop->meterNumerator = data->timeSigNumerator;
        if (data->timeSigDenominator > 0)
            loop->meterDenominator = data->timeSigDenominator;
        loop->rootKnown = data->hasKey != 0;
        loop->key = data->key;
    }
    return reader;
}

struct Installer
{
    Installer() { InstallSoundReaders(); }
} gInstaller;
}

void InstallSoundReaders()
{
    SetSoundReaderMaker(SoundReaderKind::MP3, makeMP3);
    SetSoundReaderMaker(SoundReaderKind::FLAC, makeFLAC);
    SetSoundReaderMaker(SoundReaderKind::Ogg, makeOgg);
}
