// Tells whether a file is a VST 2 plug-in this system can load: a shared
// object (ELF, ET_DYN) that exports "VSTPluginMain", "VstPluginMain" or
// "main". A Windows plug-in file (PE DLL) is recognised and refused.
#include "tonehub/plugins/CVstPlugInInventory.h"

#include "fileutil/Log.h"
#include "tonehub/effects/ProbeModuleExports.h"

#include <cstdio>
#include <cstring>
#include <elf.h>
#include <memory>
#include <vector>

namespace
{
const char* const kEntryNames[] = {"VSTPluginMain", "VstPluginMain", "main"};

struct FileCloser
{
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

bool ReadAt(std::FILE* f, long offset, void* out, size_t size)
{
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, size, f) == size;
}

template <typename Ehdr, typename Shdr, typename Sym>
int ExamineElf(std::FILE* f, long fileSize)
{
    Ehdr header{};
    if (!ReadAt(f, 0, &header, sizeof(header)))
        return kProbeShortRead;
    if (header.e_type != ET_DYN)
        return kProbeNotDLL;
    if (header.e_shoff == 0 || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        static_cast<long>(header.e_shoff + static_cast<decltype(header.e_shoff)>(header.e_shnum) * sizeof(Shdr)) > fileSize)
        return kProbeNoExport;
    std::vector<Shdr> sections(header.e_shnum);
    if (!ReadAt(f, static_cast<long>(header.e_shoff), sections.data(), sizeof(Shdr) * sections.size()))
        return kProbeIOFailed;
    for (const Shdr& s : sections)
    {
        if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size() || s.sh_entsize != sizeof(Sym))
            continue;
        const Shdr& strings = sections[s.sh_link];
        if (static_cast<long>(s.sh_offset + s.sh_size) > fileSize ||
            static_cast<long>(strings.sh_offset + strings.sh_size) > fileSize || strings.sh_size > (64u << 20) ||
            s.sh_size > (64u << 20))
            return kProbeNoExport;
        std::vector<char> names(strings.sh_size + 1, 0);
        std::vector<Sym> symbols(s.sh_size / sizeof(Sym));
        if (!ReadAt(f, static_cast<long>(strings.sh_offset), names.data(), strings.sh_size) ||
            !ReadAt(f, static_cast<long>(s.sh_offset), symbols.data(), symbols.size() * sizeof(Sym)))
            return kProbeIOFailed;
        for (const Sym& sym : symbols)
        {
            if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.sh_size)
                continue;
            const char* name = names.data() + sym.st_name;
            for (const char* entry : kEntryNames)
                if (std::strcmp(name, entry) == 0)
                    return kProbeExported;
        }
    }
    return kProbeNoExport;
}
} // namespace

int CVstPlugInInventory::ExamineVSTFile(const char* path, bool& is64, bool& windowsFile)
{
    is64 = false;
    windowsFile = false;
    if (path == nullptr)
        return kProbeCannotOpen;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
    if (!f)
        return kProbeCannotOpen;
    unsigned char ident[EI_NIDENT] = {};
    if (std::fseek(f.get(), 0, SEEK_END) != 0)
        return kProbeIOFailed;
    const long size = std::ftell(f.get());
    if (size < 4 || !ReadAt(f.get(), 0, ident, std::min<long>(size, EI_NIDENT)))
        return kProbeShortRead;
    if (ident[0] == 'M' && ident[1] == 'Z')
    {
        f.reset();
        const int code = ProbeModuleExports(path, kEntryNames, 3, is64);
        windowsFile = code == kProbeExported;
        return windowsFile ? 8 : code;
    }
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return kProbeNoMZ;
    if (size < static_cast<long>(sizeof(Elf32_Ehdr)))
        return kProbeShortRead;
    if (ident[EI_DATA] != ELFDATA2LSB)
        return kProbeNotPE;
    if (ident[EI_CLASS] == ELFCLASS64)
    {
        is64 = true;
        Elf64_Ehdr header{};
        if (!ReadAt(f.get(), 0, &header, sizeof(header)))
            return kProbeShortRead;
        if (header.e_machine != EM_X86_64)
            return kProbeNotPE;
        return ExamineElf<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(f.get(), size);
    }
    if (ident[EI_CLASS] == ELFCLASS32)
        return ExamineElf<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(f.get(), size);
    return kProbeNotPE;
}

bool CVstPlugInInventory::IsValidVSTFile(const char* path, bool& is64)
{
    bool windows = false;
    int code = 0;
    try
    {
        code = ExamineVSTFile(path, is64, windows);
    }
    catch (...)
    {
        Log("Crash attempting to examine .DLL.  This is not a VST.");
        return false;
    }
    if (windows)
    {
        LogFmtA("%s is a Windows plug-in file; it cannot be loaded on this system.", path);
        return false;
    }
    if (code != kProbeExported)
    {
        LogFmtA("This is not a VST (code %i)", code);
        return false;
    }
    return true;
}
