#include "tonehub/sounds/ConverterAvailability.h"

#include "fileutil/ConnectionCheck.h"
#include "fileutil/Log.h"
#include "tonehub/sounds/BladeEncInterface.h"
#include "tonehub/sounds/CBladeConv2MP3.h"
#include "tonehub/sounds/CConv2FLAC.h"
#include "tonehub/sounds/CConv2Ogg.h"
#include "tonehub/sounds/CConv2WaveFile.h"
#include "tonehub/sounds/CConv2WmaFile.h"
#include "tonehub/sounds/CLameConv2MP3.h"
#include "tonehub/sounds/EngineTextFormat.h"
#include "tonehub/sounds/WMWriterInterfaces.h"

#include "ReaderScan.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>

namespace
{
struct EncoderRow
{
    const char* library;
    const char* nameKey;
};
constexpr EncoderRow kEncoders[2] = {
    {"Lame_enc.dll", "IDS_STRING_LAME"},
    {"BladeEnc.dll", "IDS_STRING_BLADE"},
};
constexpr const char* kWmaLibrary = "mediawrap.dll";

struct State
{
    HENCODERLIB wmaDecoder = nullptr;
    HENCODERLIB wmaEncoder = nullptr;
    HENCODERLIB mp3Encoder[2] = {};
    int mp3Available[2] = {};
    _tMP3EncoderDllTypedef chosen = kMP3EncoderNone;
    int converters[5] = {1, 0, 0, 1, 1};
    int acmDecoder = 1;
    int wmaDecoderAvailable = 0;
};

std::recursive_mutex gLock;
State gState;

void freeHandle(HENCODERLIB& handle, bool* ok = nullptr)
{
    if (handle == nullptr)
        return;
    const bool freed = FreeEncoderLibrary(handle);
    if (ok != nullptr && !freed)
        *ok = false;
    handle = nullptr;
}

// Whether a library can be loaded: a library already loaded (a writer may be
// using it) counts and stays; one loaded here for the test is freed again.
bool probeLibrary(HENCODERLIB& handle, const char* name)
{
    if (handle != nullptr)
        return true;
    HENCODERLIB probe = LoadEncoderLibrary(name);
    if (probe == nullptr)
        return false;
    FreeEncoderLibrary(probe);
    return true;
}

std::string engineText(const char* key)
{
    char text[512] = {};
    readers::EngineText(key, text, sizeof(text));
    return text;
}
} // namespace

void ResetConverterAvailability()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    freeHandle(gState.wmaDecoder);
    freeHandle(gState.wmaEncoder);
    freeHandle(gState.mp3Encoder[0]);
    freeHandle(gState.mp3Encoder[1]);
    gState = State{};
}

void DetermineConvertersAvailable(_tMP3EncoderDllTypedef wanted, CConv2FileFormat* format)
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    gState.chosen = wanted;
    for (int encoder = 0; encoder < 2; ++encoder)
    {
        gState.mp3Available[encoder] = probeLibrary(gState.mp3Encoder[encoder], kEncoders[encoder].library) ? 1 : 0;
        if (gState.mp3Available[encoder] != 0 && gState.chosen == kMP3EncoderNone)
            gState.chosen = static_cast<_tMP3EncoderDllTypedef>(encoder);
    }
    if ((gState.chosen == kMP3EncoderLame || gState.chosen == kMP3EncoderBlade) &&
        gState.mp3Available[gState.chosen] == 0)
    {
        for (int encoder = 0; encoder < 2; ++encoder)
        {
            if (gState.mp3Available[encoder] == 0)
                continue;
            gState.chosen = static_cast<_tMP3EncoderDllTypedef>(encoder);
            if (format != nullptr)
            {
                CConv2FileObj* writer = NewCConv2FileObj(kConvMp3, encoder);
                if (auto* mp3 = dynamic_cast<CConv2MP3*>(writer))
                    mp3->UpdateSettingsAfterEncoderChange(format);
                if (writer != nullptr)
                    DeleteRefObject(&writer);
            }
            break;
        }
    }
    const bool decoderFound =
        gState.wmaDecoder != nullptr || (KYR_SupportsWMA() != 0 && probeLibrary(gState.wmaDecoder, kWmaLibrary));
    gState.wmaDecoderAvailable = decoderFound ? 1 : 0;
    if (decoderFound)
        Log("WMA Decoder found!");
    // The wrapper serves encoding only where its codec lists a format.
    bool encoderFound = gState.wmaEncoder != nullptr;
    if (!encoderFound)
    {
        HENCODERLIB probe = LoadEncoderLibrary(kWmaLibrary);
        auto list = reinterpret_cast<GENERATECODECLIST>(GetEncoderProcAddress(probe, "Orvendale_GenerateCodecList"));
        DWORD count = 0;
        encoderFound = list != nullptr && list(nullptr, &count) == S_OK && count > 0;
        if (probe != nullptr)
            FreeEncoderLibrary(probe);
    }
    gState.converters[kConvWma] = encoderFound ? 1 : 0;
    if (encoderFound)
        Log("WMA Encoder found!");
    gState.converters[kConvMp3] = (gState.mp3Available[0] != 0 || gState.mp3Available[1] != 0) ? 1 : 0;
    gState.converters[kConvWav] = gState.converters[kConvOgg] = gState.converters[kConvFlac] = 1;
}

void GetConvertersAvailable(int* count, int* flags)
{
    if (count != nullptr)
        *count = 5;
    GetConvertersAvailable(flags);
}

void GetConvertersAvailable(int* flags)
{
    if (flags == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    std::memcpy(flags, gState.converters, sizeof(gState.converters));
}

void GetMP3EncodersAvailable(int* flags)
{
    if (flags == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    flags[0] = gState.mp3Available[0];
    flags[1] = gState.mp3Available[1];
}

int ConversionToMP3Allowed()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gState.mp3Available[0] != 0 || gState.mp3Available[1] != 0 ? 1 : 0;
}

int ConversionToWMAAllowed()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gState.converters[kConvWma];
}

int ConversionToOGGAllowed()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gState.converters[kConvOgg];
}

_tMP3EncoderDllTypedef GetMP3Encoder()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gState.chosen;
}

bool SetMP3Encoder(_tMP3EncoderDllTypedef encoder)
{
    if (encoder != kMP3EncoderLame && encoder != kMP3EncoderBlade)
        return false;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (encoder == gState.chosen && gState.mp3Encoder[encoder] != nullptr)
        return true;
    if (gState.mp3Available[encoder] == 0)
        return false;
    gState.chosen = encoder;
    return true;
}

void GetMP3EncoderVersionText(_tMP3EncoderDllTypedef encoder, HENCODERLIB library, char* text, unsigned length)
{
    if (text == nullptr || length == 0 || (encoder != kMP3EncoderLame && encoder != kMP3EncoderBlade))
        return;
    std::string result = engineText(kEncoders[encoder].nameKey).substr(0, 63);
    auto version = reinterpret_cast<BEVERSION>(GetEncoderProcAddress(library, "beVersion"));
    if (version != nullptr)
    {
        BE_VERSION v{};
        version(&v);
        char pattern[128];
        EnginePattern("IDS_STRING_BLADE_VERSION", "dddd", " v%d.%02d (Engine %d.%02d)", pattern, sizeof(pattern));
        char numbers[256];
        std::snprintf(numbers, sizeof(numbers), pattern, v.byDLLMajorVersion, v.byDLLMinorVersion, v.byMajorVersion,
                      v.byMinorVersion);
        result += numbers;
    }
    result = result.substr(0, 384);
    std::snprintf(text, length, "%s", result.c_str());
}

void GetMP3EncoderNamesAndAvailablity(char* names[3], unsigned length, int flags[3])
{
    if (names == nullptr || flags == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    const std::string notAvailable = engineText("IDS_STRING_NOT_AVAILABLE");
    for (int encoder = 0; encoder < 2; ++encoder)
    {
        std::string row;
        if (gState.mp3Available[encoder] != 0)
        {
            HENCODERLIB library = gState.mp3Encoder[encoder];
            const bool loadedHere = library == nullptr;
            if (loadedHere)
                library = LoadEncoderLibrary(kEncoders[encoder].library);
            char text[400] = {};
            GetMP3EncoderVersionText(static_cast<_tMP3EncoderDllTypedef>(encoder), library, text, sizeof(text));
            row = text;
            if (loadedHere && library != nullptr)
                FreeEncoderLibrary(library);
        }
        else
            row = engineText(kEncoders[encoder].nameKey).substr(0, 63) + notAvailable;
        if (names[encoder] != nullptr && length > 0)
            std::snprintf(names[encoder], length, "%s", row.c_str());
        flags[encoder] = gState.mp3Available[encoder];
    }
    if (names[2] != nullptr && length > 0)
    {
        const unsigned room = length < 65 ? length : 65;
        std::snprintf(names[2], room, "%s", engineText("IDS_STRING_NOT_ASSIGNED").c_str());
    }
    flags[2] = 0;
}

void GetMP3EncoderMenuInfo(_tMP3EncoderDllTypedef* chosen, int* rows, char* names[3], unsigned length, int flags[3])
{
    if (chosen != nullptr)
        *chosen = GetMP3Encoder();
    if (rows != nullptr)
        *rows = 3;
    GetMP3EncoderNamesAndAvailablity(names, length, flags);
}

HENCODERLIB LoadLibraryWMADecoder()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (gState.wmaDecoder == nullptr && KYR_SupportsWMA() != 0)
        gState.wmaDecoder = LoadEncoderLibrary(kWmaLibrary);
    return gState.wmaDecoder;
}

HENCODERLIB LoadLibraryWMAEncoder()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (gState.wmaEncoder == nullptr)
        gState.wmaEncoder = LoadEncoderLibrary(kWmaLibrary);
    return gState.wmaEncoder;
}

HENCODERLIB LoadLibraryMP3Encoder(int encoder)
{
    if (encoder != kMP3EncoderLame && encoder != kMP3EncoderBlade)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(gLock);
    if (gState.mp3Encoder[encoder] == nullptr)
        gState.mp3Encoder[encoder] = LoadEncoderLibrary(kEncoders[encoder].library);
    return gState.mp3Encoder[encoder];
}

int FreeConversionLibraries()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    bool ok = true;
    if (gState.chosen == kMP3EncoderLame || gState.chosen == kMP3EncoderBlade)
        freeHandle(gState.mp3Encoder[gState.chosen], &ok);
    freeHandle(gState.wmaDecoder, &ok);
    freeHandle(gState.wmaEncoder, &ok);
    return ok ? 1 : 0;
}

int ACMDecoderAvailable()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gState.acmDecoder;
}

int WMADecoderAvailable()
{
    std::lock_guard<std::recursive_mutex> guard(gLock);
    return gState.wmaDecoderAvailable;
}

_tFileConversionTypedef DetermineTargetConversion(const char* path)
{
    if (path == nullptr)
        return kConvWav;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    const bool wav = dot != nullptr && (slash == nullptr || dot > slash) && strcasecmp(dot + 1, "wav") == 0;
    if (!wav)
        return kConvWav;
    if (ConversionToMP3Allowed() != 0)
        return kConvMp3;
    if (ConversionToWMAAllowed() != 0)
        return kConvWma;
    return kConvNone;
}

CConv2FileObj* NewCConv2FileObj(_tFileConversionTypedef type, int encoder)
{
    int available = 0;
    _tMP3EncoderDllTypedef chosen = kMP3EncoderNone;
    int mp3Available[2] = {};
    {
        std::lock_guard<std::recursive_mutex> guard(gLock);
        available = type < kConvNone ? gState.converters[type] : 0;
        chosen = gState.chosen;
        mp3Available[0] = gState.mp3Available[0];
        mp3Available[1] = gState.mp3Available[1];
    }
    if (available == 0 && encoder == -1)
        return nullptr;
    switch (type)
    {
    case kConvWav:
        return new (std::nothrow) CConv2WaveFile();
    case kConvOgg:
        return new (std::nothrow) CConv2Ogg();
    case kConvFlac:
        return new (std::nothrow) CConv2FLAC();
    case kConvWma:
        return new (std::nothrow) CConv2WmaFile();
    case kConvMp3:
    {
        if (encoder == -1)
        {
            if ((chosen != kMP3EncoderLame && chosen != kMP3EncoderBlade) || mp3Available[chosen] == 0)
                return nullptr;
            encoder = chosen;
        }
        if (encoder == kMP3EncoderLame)
            return new (std::nothrow) CLameConv2MP3();
        if (encoder == kMP3EncoderBlade)
            return new (std::nothrow) CBladeConv2MP3();
        return nullptr;
    }
    default:
        return nullptr;
    }
}
