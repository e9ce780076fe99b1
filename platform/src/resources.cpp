#include "platform/resources.h"

#include "platform/folders.h"
#include "platform/lasterror.h"
#include "platform/text.h"

#include <cstdio>
#include <cwctype>
#include <deque>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <sys/auxv.h>

namespace pv
{
namespace
{
constexpr size_t kFixedTail = 16; // DataVersion, MemoryFlags, LanguageId, Version, Characteristics
constexpr size_t kMinHeader = 8 + 4 + 4 + kFixedTail;

DWORD resDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD resWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
size_t alignDword(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Reads a type or name field from [pos, end): 0xFFFF + ordinal, or a 0-terminated
// UTF-16 string. Advances pos; false when it runs past end.
bool readNameField(const BYTE* base, size_t& pos, size_t end, ResourceName& out)
{
    if (pos + 2 > end)
        return false;
    if (resWord(base + pos) == 0xFFFF)
    {
        if (pos + 4 > end)
            return false;
        out = ResourceName::FromNumber(resWord(base + pos + 2));
        pos += 4;
        return true;
    }
    out.isNumber = false;
    out.number = 0;
    out.text.clear();
    for (;;)
    {
        if (pos + 2 > end)
            return false;
        const char16_t unit = resWord(base + pos);
        pos += 2;
        if (unit == 0)
            return true;
        out.text.push_back(unit);
    }
}

char16_t foldNameCase(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const wint_t upper = std::towupper(static_cast<wint_t>(c));
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

bool parseDecimal(std::u16string_view digits, WORD& out)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    DWORD value = 0;
    for (char16_t c : digits)
    {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + static_cast<DWORD>(c - u'0');
    }
    if (value > 0xFFFF)
        return false;
    out = static_cast<WORD>(value);
    return true;
}

bool nameFromText(std::u16string text, ResourceName& out)
{
    if (!text.empty() && text.front() == u'#')
    {
        WORD n = 0;
        if (!parseDecimal(std::u16string_view(text).substr(1), n))
            return false;
        out = ResourceName::FromNumber(n);
        return true;
    }
    out.isNumber = false;
    out.number = 0;
    out.text = std::move(text);
    return true;
}

struct ResourceImage
{
    const unsigned char* bytes = nullptr;
    std::deque<ResourceEntry> entries; // a deque keeps handed-out HRSRCs stable
};

struct ResourceModule
{
    const void* base = nullptr;
    std::string path;
    std::vector<std::unique_ptr<ResourceImage>> images;
};

class ResourceModuleTable
{
public:
    std::mutex lock;
    std::vector<std::unique_ptr<ResourceModule>> modules;

    ResourceModule* find(HMODULE handle)
    {
        for (auto& m : modules)
            if (m->base == handle)
                return m.get();
        return nullptr;
    }
};

// Never destroyed: modules unregister from their own static destructors,
// which may run after this library's.
ResourceModuleTable& resourceModules()
{
    static ResourceModuleTable* r = new ResourceModuleTable;
    return *r;
}

HMODULE mainProgram()
{
    static const HMODULE handle = ModuleFromAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
    return handle;
}

// Whether handle is the load address of some loaded module (with or without resources).
bool isLoadedModule(HMODULE handle)
{
    Dl_info info{};
    return handle != nullptr && dladdr(handle, &info) != 0 && info.dli_fbase == static_cast<const void*>(handle);
}

HRSRC findResource(HMODULE module, const ResourceName& name, const ResourceName& type)
{
    if (module == nullptr)
        module = mainProgram();
    ResourceModuleTable& reg = resourceModules();
    std::lock_guard<std::mutex> guard(reg.lock);
    const ResourceModule* m = reg.find(module);
    if (m == nullptr)
    {
        SetLastError(isLoadedModule(module) ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    bool typeSeen = false;
    for (const auto& image : m->images)
        for (const ResourceEntry& e : image->entries)
        {
            if (!e.type.Matches(type))
                continue;
            typeSeen = true;
            if (e.name.Matches(name))
                return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&e));
        }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// The entry behind a handle, checked against the module's own entries.
const ResourceEntry* checkedEntry(HMODULE module, HRSRC resource)
{
    if (module == nullptr)
        module = mainProgram();
    ResourceModuleTable& reg = resourceModules();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (resource != nullptr)
        if (const ResourceModule* m = reg.find(module))
            for (const auto& image : m->images)
                for (const ResourceEntry& e : image->entries)
                    if (reinterpret_cast<const void*>(&e) == static_cast<const void*>(resource))
                        return &e;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

std::string lowerAsciiName(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool hasSuffix(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The file names a Windows module name stands for (lower case).
std::vector<std::string> candidateFileNames(std::string name)
{
    const size_t sep = name.find_last_of("/\\");
    if (sep != std::string::npos)
        name.erase(0, sep + 1);
    name = lowerAsciiName(name);
    std::vector<std::string> names{name};
    if (name.find('.') == std::string::npos)
        name += ".dll";
    if (hasSuffix(name, ".dll"))
    {
        const std::string stem = name.substr(0, name.size() - 4);
        names.push_back("lib" + stem + ".so");
        names.push_back(stem + ".so");
    }
    else if (hasSuffix(name, ".exe"))
        names.push_back(name.substr(0, name.size() - 4));
    return names;
}
}

ResourceName ResourceName::FromNumber(WORD n)
{
    ResourceName r;
    r.isNumber = true;
    r.number = n;
    return r;
}

bool ResourceName::FromArgument(LPCSTR arg, ResourceName& out)
{
    if (arg == nullptr)
        return false;
    if (IS_INTRESOURCE(arg))
    {
        out = FromNumber(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(arg)));
        return true;
    }
    return nameFromText(Utf8ToUtf16(arg), out);
}

bool ResourceName::FromArgument(const wchar_t* arg, ResourceName& out)
{
    if (arg == nullptr)
        return false;
    if (IS_INTRESOURCE(arg))
    {
        out = FromNumber(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(arg)));
        return true;
    }
    return nameFromText(WideToUtf16(arg), out);
}

bool ResourceName::Matches(const ResourceName& other) const
{
    if (isNumber != other.isNumber)
        return false;
    if (isNumber)
        return number == other.number;
    if (text.size() != other.text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (foldNameCase(text[i]) != foldNameCase(other.text[i]))
            return false;
    return true;
}

bool ParseResFile(const void* bytes, size_t size, std::vector<ResourceEntry>& entries)
{
    entries.clear();
    if (bytes == nullptr)
        return false;
    const auto* base = static_cast<const BYTE*>(bytes);
    std::vector<ResourceEntry> found;
    size_t pos = 0;
    while (pos < size)
    {
        if (size - pos < kMinHeader)
            return false;
        const DWORD dataSize = resDword(base + pos);
        const DWORD headerSize = resDword(base + pos + 4);
        if (headerSize < kMinHeader || headerSize % 4 != 0 || headerSize > size - pos)
            return false;
        const size_t headerEnd = pos + headerSize;
        if (dataSize > size - headerEnd)
            return false;

        ResourceEntry e;
        size_t field = pos + 8;
        const size_t namesEnd = headerEnd - kFixedTail;
        if (!readNameField(base, field, namesEnd, e.type) || !readNameField(base, field, namesEnd, e.name))
            return false;
        const size_t tail = pos + alignDword(field - pos);
        if (tail + kFixedTail > headerEnd)
            return false;
        e.language = resWord(base + tail + 6);
        e.data = base + headerEnd;
        e.size = dataSize;
        if (!(e.type.isNumber && e.type.number == 0))
            found.push_back(std::move(e));
        // The last record's padding may be missing.
        pos = alignDword(headerEnd + dataSize);
    }
    entries = std::move(found);
    return true;
}

HMODULE ModuleFromAddress(const void* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

ResourceRegistration::ResourceRegistration(const unsigned char* resImage, size_t size) : mImage(resImage)
{
    const HMODULE handle = ModuleFromAddress(resImage);
    auto image = std::make_unique<ResourceImage>();
    image->bytes = resImage;
    std::vector<ResourceEntry> entries;
    if (ParseResFile(resImage, size, entries))
        image->entries.assign(entries.begin(), entries.end());
    else
        std::fprintf(stderr, "resources: malformed resource image in %s\n", ModulePathOf(resImage).c_str());

    ResourceModuleTable& reg = resourceModules();
    std::lock_guard<std::mutex> guard(reg.lock);
    ResourceModule* m = reg.find(handle);
    if (m == nullptr)
    {
        auto created = std::make_unique<ResourceModule>();
        created->base = handle;
        created->path = ModulePathOf(resImage);
        m = created.get();
        reg.modules.push_back(std::move(created));
    }
    m->images.push_back(std::move(image));
}

ResourceRegistration::~ResourceRegistration()
{
    ResourceModuleTable& reg = resourceModules();
    std::lock_guard<std::mutex> guard(reg.lock);
    for (auto mi = reg.modules.begin(); mi != reg.modules.end(); ++mi)
    {
        auto& images = (*mi)->images;
        for (auto ii = images.begin(); ii != images.end(); ++ii)
            if ((*ii)->bytes == mImage)
            {
                images.erase(ii);
                if (images.empty())
                    reg.modules.erase(mi);
                return;
            }
    }
}

ResourceBytes LoadResourceBytes(HMODULE module, LPCSTR name, LPCSTR type)
{
    ResourceBytes r;
    const HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr)
        return r;
    r.data = static_cast<const BYTE*>(LoadResource(module, found));
    r.size = r.data != nullptr ? SizeofResource(module, found) : 0;
    return r;
}
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName == nullptr)
        return pv::mainProgram();
    const std::vector<std::string> names = pv::candidateFileNames(moduleName);
    pv::ResourceModuleTable& reg = pv::resourceModules();
    std::lock_guard<std::mutex> guard(reg.lock);
    for (const auto& m : reg.modules)
    {
        const size_t sep = m->path.rfind('/');
        const std::string fileName = pv::lowerAsciiName(sep == std::string::npos ? m->path : m->path.substr(sep + 1));
        for (const std::string& n : names)
            if (n == fileName)
                return static_cast<HMODULE>(const_cast<void*>(m->base));
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleW(const wchar_t* moduleName)
{
    if (moduleName == nullptr)
        return GetModuleHandleA(nullptr);
    return GetModuleHandleA(pv::WideToUtf8(moduleName).c_str());
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    pv::ResourceName n, t;
    if (!pv::ResourceName::FromArgument(name, n) || !pv::ResourceName::FromArgument(type, t))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pv::findResource(module, n, t);
}

HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    pv::ResourceName n, t;
    if (!pv::ResourceName::FromArgument(name, n) || !pv::ResourceName::FromArgument(type, t))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pv::findResource(module, n, t);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    const pv::ResourceEntry* e = pv::checkedEntry(module, resource);
    return e != nullptr ? const_cast<BYTE*>(e->data) : nullptr;
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    const pv::ResourceEntry* e = pv::checkedEntry(module, resource);
    return e != nullptr ? e->size : 0;
}
