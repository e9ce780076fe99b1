// Tests a Windows module file on disk, without loading it, for a DLL image that
// exports one of the given entry points. Pure parsing of the PE headers.
#pragma once

// Result codes of ProbeModuleExports.
enum TProbeResult
{
    kProbeExported = 0,      // one of the names is exported
    kProbeNoExport = 1,      // none exported, or the export table is missing or out of range
    kProbeCannotOpen = 2,
    kProbeIOFailed = 3,      // a seek or read failed
    kProbeNoMZ = 4,
    kProbeNotPE = 5,         // no "PE\0\0", or an optional-header magic other than 0x10B/0x20B
    kProbeNotDLL = 6,
    kProbeShortRead = 7,
};

// names: nameCount entry points, tried in the order given. is64Bit is set once
// the optional header's magic has been read (true for PE32+).
int ProbeModuleExports(const char* path, const char* const* names, int nameCount, bool& is64Bit);
