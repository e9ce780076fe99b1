// Compiled resource files (".res") and the dialog templates in them.
#include "platform/resources.h"
#include "platform/win32/dlgtemplate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<pv::ResourceEntry> entries;
    if (pv::ParseResFile(data, size, entries))
    {
        for (const pv::ResourceEntry& entry : entries)
        {
            pv::win32::DialogTemplate dialog;
            pv::win32::ParseDialogTemplate(entry.data, entry.size, dialog);
        }
    }
    pv::win32::DialogTemplate direct;
    pv::win32::ParseDialogTemplate(data, size, direct);
    return 0;
}
