#include "tonehub/sounds/EncoderLibraries.h"

#include "LameBladeShim.h"
#include "MediaWrap.h"

#include <cctype>
#include <string>

class CEncoderLibrary
{
public:
    enum Kind
    {
        kLame,
        kMediaWrap,
    };
    explicit CEncoderLibrary(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

namespace
{
CEncoderLibrary gLame(CEncoderLibrary::kLame);
CEncoderLibrary gMediaWrap(CEncoderLibrary::kMediaWrap);

// The file name without folder, lower case.
std::string baseName(const char* fileName)
{
    std::string name(fileName);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}
}

HENCODERLIB LoadEncoderLibrary(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    const std::string name = baseName(fileName);
    if (name == "lame_enc.dll")
        return lameshim::Load() ? &gLame : nullptr;
    if (name == "mediawrap.dll" || name == "mediabridge.dll")
        return mediawrap::Load() ? &gMediaWrap : nullptr;
    return nullptr;
}

void* GetEncoderProcAddress(HENCODERLIB library, const char* name)
{
    if (library == &gLame)
        return lameshim::EntryPoint(name);
    if (library == &gMediaWrap)
        return mediawrap::EntryPoint(name);
    return nullptr;
}

bool FreeEncoderLibrary(HENCODERLIB library)
{
    if (library == &gLame)
        lameshim::Unload();
    else if (library == &gMediaWrap)
        mediawrap::Unload();
    else
        return false;
    return true;
}
