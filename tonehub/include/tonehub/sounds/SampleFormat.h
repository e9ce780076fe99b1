// Free helpers over sample formats: block sizes, format descriptions and
// validation, peak levels, conversions into the planar blocks of the effect
// interface, and the converting, mixing copy between two PCM formats.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/mixer/BufferType.h"
#include "tonehub/sounds/SoundTypes.h"

class ACMObject;

// The decoder's block size of the format, else the format's block align.
LONG BlockSize(tWAVEFORMATEX* format, ACMObject* decoder);
// 1 without a decoder or when the decoder is the system codec converter (its
// source bytes map linearly onto time); 0 for the library decoders.
int IsPCMOrACM(ACMObject* decoder);

// A one-line description ("PCM 44.100 kHz, 16 Bit, Stereo" and the like) of
// at most outLength characters; label null takes the PCM label.
void SoundFormatToString(tWAVEFORMATEX* format, char* out, LONG outLength, const char* label);
// Replaces the texts of the descriptions (as the engine's string file gives
// them). A pattern must take, in order, a text, three numbers and a text;
// any other pattern (or null) keeps the previous one. Returns false when a
// pattern was refused.
bool SetSoundFormatLabels(const char* stereo, const char* mono, const char* wavePattern,
                          const char* waveFloatPattern, const char* pcmLabel);

// 0 for a null format, a tag other than tag (3 passes for 1), bits other than
// 8/16/24/32, channels other than 1/2 or a rate of 0; otherwise repairs the
// derived fields and returns 1.
int ValidateFormat(tWAVEFORMATEX* format, unsigned short tag);

// Raises maxLeft and maxRight to the largest absolute sample between start
// and end on a 16-bit scale.
void GetMaxSample(char* start, char* end, tWAVEFORMATEX* format, LONG& maxLeft, LONG& maxRight);

// Converts frame-count frames of 8- or 16-bit interleaved source data into the target.
void CopyBufferData(_bufferType* source, _bufferType* target);
// New blocks of the given precision; null when memory runs out.
_bufferType* CopyToNewBuffer(tWAVEFORMATEX* format, char* data, LONG bytes, TPrecisionType precision);
_bufferType* CopyToNewBuffer(_bufferType* source, TPrecisionType precision);
// A copy with its own planes and the source's format pointer.
_bufferType* CopyToNewBuffer(_bufferType* source);
// Frees the planes and the record (made by CopyToNewBuffer) and nulls block.
void DeleteBufferPtr(_bufferType*& block);
// Frees the planes and leaves the record.
void DeleteStaticBuffer(_bufferType* block);

// Converts 8/16-bit integer PCM between rates, channel counts and widths with
// linear interpolation, adding to the target with saturation; returns the
// target bytes processed.
int ConvertAndMixPCM(unsigned char* source, DWORD sourceBytes, tWAVEFORMATEX* sourceFormat, short* target,
                     DWORD targetBytes, tWAVEFORMATEX* targetFormat);
