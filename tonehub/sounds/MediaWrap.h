// The Windows Media wrapper library, served in-process by FFmpeg: the WMA
// version 2 encoder in an ASF container, and the ASF metadata rewrite.
#pragma once

namespace mediawrap
{
// One reference per call; false when FFmpeg has neither the WMA encoder with
// the ASF container nor the WMA decoders.
bool Load();
void Unload();
// The wrapper's entry points by name (WMWriterInterfaces.h); null for others.
void* EntryPoint(const char* name);
// FFmpeg can encode WMA version 2 into ASF files.
bool EncoderPresent();
}
