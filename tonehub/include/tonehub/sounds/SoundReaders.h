// Installs the library readers (MP3, FLAC, Ogg Vorbis, WMA) as the loader's
// reader makers. Done when the engine library is loaded; calling it again is harmless.
#pragma once

void InstallSoundReaders();
