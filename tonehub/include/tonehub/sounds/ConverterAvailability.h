// Which file writers and decoders can be used here: the process-wide table of
// conversion types and MP3 encoders, the encoder libraries loaded at run time,
// and the factory of writers (NewCConv2FileObj in CConv2FileObj.h).
#pragma once

#include "tonehub/sounds/CConv2FileFormat.h"
#include "tonehub/sounds/EncoderLibraries.h"

#include <cstdint>

enum _tMP3EncoderDllTypedef : std::int32_t
{
    kMP3EncoderLame = 0,
    kMP3EncoderBlade = 1,
    kMP3EncoderNone = 2,
};

// Tests the encoder libraries again, chooses the MP3 encoder (the wanted one
// when available) and adapts format (may be null) to a changed encoder.
void DetermineConvertersAvailable(_tMP3EncoderDllTypedef wanted, CConv2FileFormat* format);
// count ← 5; flags ← the availability of conversion types 0 to 4.
void GetConvertersAvailable(int* count, int* flags);
void GetConvertersAvailable(int* flags);
// flags ← the availability of the two MP3 encoders.
void GetMP3EncodersAvailable(int* flags);
int ConversionToMP3Allowed();
int ConversionToWMAAllowed();
int ConversionToOGGAllowed();
_tMP3EncoderDllTypedef GetMP3Encoder();
// Only 0 and 1; false for an encoder that is not available.
bool SetMP3Encoder(_tMP3EncoderDllTypedef encoder);
// Three rows of menu text (buffers of length bytes) and their flags.
void GetMP3EncoderNamesAndAvailablity(char* names[3], unsigned length, int flags[3]);
void GetMP3EncoderMenuInfo(_tMP3EncoderDllTypedef* chosen, int* rows, char* names[3], unsigned length, int flags[3]);
// The name of the encoder with the version its library reports, or null
// characters when the library has no "beVersion" (at most 384 characters).
void GetMP3EncoderVersionText(_tMP3EncoderDllTypedef encoder, HENCODERLIB library, char* text, unsigned length);

// The WMA decoder library (loaded when WMA files can be decoded here).
HENCODERLIB LoadLibraryWMADecoder();
// The WMA encoder library, loaded when not loaded yet; null when unavailable.
HENCODERLIB LoadLibraryWMAEncoder();
// The library of MP3 encoder 0 or 1, loaded when not loaded yet.
HENCODERLIB LoadLibraryMP3Encoder(int encoder);
// Frees the chosen encoder's, the WMA decoder's and the WMA encoder's
// libraries; 1 when every free succeeded.
int FreeConversionLibraries();

// Decoders: ACM-coded WAV and WMA.
int ACMDecoderAvailable();
int WMADecoderAvailable();

// For a ".wav" path MP3, else WMA, else 5 by availability; WAV for others.
_tFileConversionTypedef DetermineTargetConversion(const char* path);

// The start-up state: libraries freed, no MP3 encoder chosen or available,
// WMA unavailable, WAV, Ogg Vorbis and FLAC (built in) available, ACM decoding
// available. Called by the engine's start-up.
void ResetConverterAvailability();
