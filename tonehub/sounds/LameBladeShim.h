// The MP3 encoder library of the BladeEnc interface, served by the system's
// libmp3lame loaded at run time by its soname (never from a folder of ours).
#pragma once

namespace lameshim
{
// Loads libmp3lame (one reference per call); false when it or one of the
// functions the entry points use is missing.
bool Load();
// Drops one reference; the library is unloaded with the last.
void Unload();
// "beInitStream", "beEncodeChunk", "beDeinitStream", "beCloseStream",
// "beVersion" or "beWriteVBRHeader"; null for other names.
void* EntryPoint(const char* name);
}
