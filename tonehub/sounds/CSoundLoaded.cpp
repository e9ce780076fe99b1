#include "tonehub/sounds/CSoundLoaded.h"

#include "fileutil/CFileObj.h"
#include "tonehub/sounds/CPCMSound.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
std::atomic<CSoundLoaded*> gRegistry{nullptr};
}

CSoundLoaded::CSoundLoaded() = default;

CSoundLoaded::CSoundLoaded(const CSoundLoaded& other) : mSounds(other.mSounds)
{
}

CSoundLoaded& CSoundLoaded::operator=(const CSoundLoaded& other)
{
    if (this != &other)
        mSounds = other.mSounds;
    return *this;
}

CSoundLoaded::~CSoundLoaded()
{
    mSounds.RemoveAll();
}

bool CSoundLoaded::Matches(CPCMSound* sound, const char* path)
{
    CRefObj* stream = sound != nullptr ? sound->GetRefObj() : nullptr;
    if (stream == nullptr || stream->Type() != REFOBJ_TYPE_FILE || path == nullptr)
        return false;
    auto* file = static_cast<CFileObj*>(stream);
    return std::strcmp(file->FilePath(), path) == 0;
}

void CSoundLoaded::AddSound(CPCMSound* sound)
{
    Lock();
    mSounds.AppendToTail(sound, 0);
    Unlock();
}

void CSoundLoaded::RemoveSound(CPCMSound* sound)
{
    Lock();
    mSounds.Remove(sound, -1);
    Unlock();
}

CPCMSound* CSoundLoaded::SoundLoaded(const char* path)
{
    Lock();
    CPCMSound* found = nullptr;
    for (int i = 0; i < mSounds.NumNodes() && found == nullptr; ++i)
    {
        auto* sound = static_cast<CPCMSound*>(mSounds.Index(i));
        if (Matches(sound, path))
            found = sound;
    }
    Unlock();
    return found;
}

CMyArrayList* CSoundLoaded::GetAllDuplicates(CPCMSound* sound)
{
    Lock();
    CRefObj* stream = sound != nullptr ? sound->GetRefObj() : nullptr;
    if (stream == nullptr || stream->Type() != REFOBJ_TYPE_FILE)
    {
        Unlock();
        return nullptr;
    }
    const char* path = static_cast<CFileObj*>(stream)->FilePath();
    auto* list = new (std::nothrow) CMyArrayList(10);
    if (list != nullptr)
    {
        for (int i = 0; i < mSounds.NumNodes(); ++i)
        {
            auto* other = static_cast<CPCMSound*>(mSounds.Index(i));
            if (other != sound && Matches(other, path))
                list->AppendToTail(other, 0);
        }
        if (list->NumNodes() == 0)
        {
            delete list;
            list = nullptr;
        }
    }
    Unlock();
    return list;
}

CPCMSound* CSoundLoaded::GetSound(int index)
{
    return static_cast<CPCMSound*>(mSounds.Index(index));
}

void CreateSoundRegistry()
{
    if (gRegistry.load() == nullptr)
        gRegistry = new CSoundLoaded();
}

void DestroySoundRegistry()
{
    delete gRegistry.exchange(nullptr);
}

CSoundLoaded* GetSoundRegistry()
{
    return gRegistry;
}

void AddTheSound(CPCMSound* sound)
{
    if (CSoundLoaded* registry = gRegistry)
        registry->AddSound(sound);
}

void RemoveTheSound(CPCMSound* sound)
{
    if (CSoundLoaded* registry = gRegistry)
        registry->RemoveSound(sound);
}

CPCMSound* SoundExists(const char* path)
{
    CSoundLoaded* registry = gRegistry;
    return registry != nullptr ? registry->SoundLoaded(path) : nullptr;
}

CMyArrayList* GetDuplicateList(CPCMSound* sound)
{
    CSoundLoaded* registry = gRegistry;
    return registry != nullptr ? registry->GetAllDuplicates(sound) : nullptr;
}

void SoundLoadedLock()
{
    if (CSoundLoaded* registry = gRegistry)
        registry->Lock();
}

void SoundLoadedUnlock()
{
    if (CSoundLoaded* registry = gRegistry)
        registry->Unlock();
}
