// JUCE 7.0.5 looks up WM_PROTOCOLS and a few other atoms "only if they
// exist" and then uses them unchecked; on an X server without a window
// manager (Xvfb) they do not exist yet and the first window fails with a
// BadAtom error that ends the process. This makes them exist when the library
// is loaded, before JUCE opens its display, and keeps the connection open so
// that a server reset (after its last client leaves) cannot drop them again.
#include <cstdlib>
#include <dlfcn.h>

namespace
{
struct AtomPrimer
{
    AtomPrimer()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using OpenFn = void* (*)(const char*);
        using InternFn = unsigned long (*)(void*, const char*, int);
        auto open = reinterpret_cast<OpenFn>(dlsym(library, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternFn>(dlsym(library, "XInternAtom"));
        if (open == nullptr || intern == nullptr)
            return;
        display = open(nullptr);
        if (display == nullptr)
            return;
        static const char* const names[] = {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                            "_NET_WM_STATE_HIDDEN"};
        for (const char* name : names)
            intern(display, name, 0); // a round trip: the atom exists afterwards
    }

    void* library = nullptr;
    void* display = nullptr;
};

const AtomPrimer gPrimer;
}
