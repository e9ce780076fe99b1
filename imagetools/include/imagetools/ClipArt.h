// The nested clip-art format (".aum"): one JPEG, PNG or metafile wrapped with a
// byte-wise XOR scramble and an optional comment.
#pragma once

#include "imagetools/ImageTypes.h"

// True for an existing file whose extension is ".aum" (any case); the content is not read.
bool FileIsOrvendaleNestedFormat(const wchar_t* path);
// Length of the wrapped picture and, with a buffer, its unscrambled bytes; 0 on
// failure. Call first with a null buffer for the length and source type, then
// with a buffer of at least that length: a full read never writes more than the
// length the size query reports.
unsigned int LoadOrvendaleFormatToBuffer(const wchar_t* path, unsigned char* buffer,
                                         TOrvendaleImageSourceType& sourceType);
// The same with the buffer's capacity given; a picture record longer than it fails.
unsigned int LoadOrvendaleFormatToBuffer(const wchar_t* path, unsigned char* buffer, unsigned int capacity,
                                         TOrvendaleImageSourceType& sourceType);
// Wraps a ".jpg", ".jpeg", ".png" or ".wmf" file into a file of the same name
// with the extension ".aum".
TSaveAsOrvendaleImageResult SaveAsOrvendaleImage(const char* sourcePath, const char* comment, unsigned char key);
