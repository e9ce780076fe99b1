// JPEG reading and writing over libjpeg, with the library's shared in-memory
// source (one decode at a time) and destination (blocks of 16384 bytes, held
// from an encode until CImage::ReleaseJpegCompressedBuffer).
#pragma once

#include "platform/wintypes.h"

#include <cstdio>

class CImage;
class CImageBuffer;

// Decodes from the open file, or else from data, into buffer at 24 bits (top row
// in the buffer's first row, red-green-blue). sourceSize receives the stored width
// and height; targetSize (width, height) asks for a reduced decode. Returns the
// buffer's pixels or null; errorCode 3 nothing to read, 6 decoding failed, 2 memory.
BYTE* DecodeJpeg(int* width, int* height, int* errorCode, CImageBuffer* buffer, int* sourceSize,
                 const int* targetSize, bool createSection, FILE* file, const BYTE* data, int dataLength);
// The same with blue-green-red pixels; opens path ("rb") when no file is given.
bool LoadJpegFile(const char* path, CImageBuffer* buffer, int* errorCode, int* sourceSize, const POINT* targetSize,
                  bool createSection, FILE* file, const BYTE* data, int dataLength);
bool LoadJpegFileW(const wchar_t* path, CImageBuffer* buffer, int* errorCode, int* sourceSize,
                   const POINT* targetSize, bool createSection, FILE* file, const BYTE* data, int dataLength);
// Encoders of packed top-down red-green-blue rows (width x 3 bytes a row).
bool EncodeJpegFile(const char* path, const wchar_t* widePath, const BYTE* pixels, unsigned width, unsigned height,
                    bool color, int quality, int dotsPerInch);
bool EncodeJpegMemory(const BYTE* pixels, unsigned width, unsigned height, bool color, int quality);
bool SaveImageAsJpeg(const char* path, const wchar_t* widePath, const CImage* image, unsigned quality, bool toMemory,
                     int dotsPerInch);
