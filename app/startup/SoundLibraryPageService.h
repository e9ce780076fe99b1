// What the clips ask of the sound library the library page browses: taking
// a clip's file into the library. The program installs it with the details
// panel; while it is missing the import does nothing.
#pragma once

class CAudioClip;

class ISoundLibraryPageService
{
public:
    // Copies the clip's file into the library and gives the clip its library sound.
    virtual bool ImportClipFile(CAudioClip& clip) = 0;
    virtual bool IsBusy() const = 0;

protected:
    ~ISoundLibraryPageService() = default;
};

inline ISoundLibraryPageService*& SoundLibraryPageService()
{
    static ISoundLibraryPageService* service = nullptr;
    return service;
}
