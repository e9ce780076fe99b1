#include "uiassets/uiassets.h"

#include "platform/resources.h"

namespace
{
// The module handle, kept from the moment the library is loaded.
HINSTANCE gInstance = nullptr;

struct Entry
{
    Entry() { gInstance = pv::ThisModule(); }
};
const Entry gEntry;
}

HINSTANCE GUIResourceInstance()
{
    // Asked before the library's own initialisation has run (static
    // initialisation order), it finds the same handle.
    if (gInstance == nullptr)
        gInstance = pv::ThisModule();
    return gInstance;
}
