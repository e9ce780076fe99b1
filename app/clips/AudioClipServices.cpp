#include "AudioClipServices.h"

AudioClipEnvironment& AudioClips()
{
    static AudioClipEnvironment environment;
    return environment;
}
