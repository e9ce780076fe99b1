// Encoder libraries loaded at run time by their Windows file names and asked
// for their entry points by name. "Lame_enc.dll" is the BladeEnc-interface MP3
// encoder served by the system's libmp3lame; "BladeEnc.dll" has no counterpart
// here and never loads; "mediawrap.dll" (also named "mediabridge.dll") is the
// Windows Media wrapper served by FFmpeg's WMA codecs and ASF container.
#pragma once

class CEncoderLibrary;
using HENCODERLIB = CEncoderLibrary*;

// Null when the library is not available here. Each call adds a reference.
HENCODERLIB LoadEncoderLibrary(const char* fileName);
// Null when the library has no entry point of that name.
void* GetEncoderProcAddress(HENCODERLIB library, const char* name);
// Drops one reference; false for a null handle.
bool FreeEncoderLibrary(HENCODERLIB library);
