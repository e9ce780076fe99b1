#include "tonehub/effects/ProbeModuleExports.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
const char* const kNames[] = {"VSTPluginMain", "VstPluginMain", "main"};

int probe(const std::string& path, bool& is64)
{
    return ProbeModuleExports(path.c_str(), kNames, 3, is64);
}

// Windows modules built by the mingw-w64 cross compilers in the test's folder.
class ProbeModuleExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pvtest::haveTool("x86_64-w64-mingw32-gcc") || !pvtest::haveTool("i686-w64-mingw32-gcc"))
            GTEST_SKIP() << "mingw-w64 cross compilers not installed";
    }

    std::string build(const std::string& compiler, const std::string& name, const std::string& source,
                      bool dll = true)
    {
        const std::string src = dir.file(name + ".c");
        const std::string out = dir.file(name + (dll ? ".dll" : ".exe"));
        pvtest::writeFile(src, source);
        const std::string cmd = compiler + (dll ? " -shared" : "") + " -o '" + out + "' '" + src + "' 2>&1";
        const int rc = pvtest::run(cmd + " >/dev/null");
        EXPECT_EQ(rc, 0) << pvtest::capture(cmd);
        return out;
    }

    std::string exporting(const std::string& symbol)
    {
        return "__declspec(dllexport) void* " + symbol + "(void* host) { return host; }\n";
    }

    pvtest::TempDir dir;
};

std::string patched(const std::string& bytes, size_t offset, const void* data, size_t size)
{
    std::string copy = bytes;
    std::memcpy(copy.data() + offset, data, size);
    return copy;
}

std::uint32_t le32(const std::string& bytes, size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
} // namespace

TEST_F(ProbeModuleExportsTest, RecognisesDllsOfBothWidths)
{
    struct Case
    {
        const char* name;
        const char* compiler;
        const char* symbol;
        int expected;
        bool is64;
    };
    const Case cases[] = {
        {"x64 VSTPluginMain", "x86_64-w64-mingw32-gcc", "VSTPluginMain", kProbeExported, true},
        {"x86 VSTPluginMain", "i686-w64-mingw32-gcc", "VSTPluginMain", kProbeExported, false},
        {"x64 main", "x86_64-w64-mingw32-gcc", "main", kProbeExported, true},
        {"x64 longer name only", "x86_64-w64-mingw32-gcc", "VSTPluginMainX", kProbeNoExport, true},
        {"x86 prefix only", "i686-w64-mingw32-gcc", "VSTPlugin", kProbeNoExport, false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string dll = build(c.compiler, "m" + std::to_string(index++), exporting(c.symbol));
        // The export table as the cross toolchain sees it.
        const std::string objdump = std::string(c.is64 ? "x86_64" : "i686") + "-w64-mingw32-objdump";
        if (pvtest::haveTool(objdump))
        {
            EXPECT_NE(pvtest::capture(objdump + " -p '" + dll + "'").find(c.symbol), std::string::npos) << c.name;
        }
        bool is64 = !c.is64;
        EXPECT_EQ(probe(dll, is64), c.expected) << c.name;
        EXPECT_EQ(is64, c.is64) << c.name;
    }
}

TEST_F(ProbeModuleExportsTest, RejectsExecutablesAndDamagedFiles)
{
    const std::string exe =
        build("x86_64-w64-mingw32-gcc", "prog", exporting("VSTPluginMain") + "int main(void) { return 0; }\n", false);
    bool is64 = false;
    EXPECT_EQ(probe(exe, is64), kProbeNotDLL);

    const std::string dll = build("x86_64-w64-mingw32-gcc", "good", exporting("VSTPluginMain"));
    const std::string bytes = pvtest::readFile(dll);
    ASSERT_GT(bytes.size(), 1024u);
    const std::uint32_t pe = le32(bytes, 0x3C);
    std::uint16_t sections, optionalSize;
    std::memcpy(&sections, bytes.data() + pe + 6, 2);
    std::memcpy(&optionalSize, bytes.data() + pe + 20, 2);
    const size_t headersEnd = pe + 24 + optionalSize + static_cast<size_t>(sections) * 40;
    const std::uint32_t bigOffset = 0x7FFFFFF0u;
    const std::uint16_t noDll = 0x0022; // characteristics without the DLL flag
    const std::uint16_t oddMagic = 0x0107;

    struct Case
    {
        const char* name;
        std::string content;
        int expected;
    };
    const Case cases[] = {
        {"ten bytes", bytes.substr(0, 10), kProbeShortRead},
        {"headers cut inside the PE header", bytes.substr(0, pe + 10), kProbeShortRead},
        {"cut after the section table", bytes.substr(0, headersEnd), kProbeNoExport},
        {"cut inside the section table", bytes.substr(0, headersEnd - 20), kProbeShortRead},
        {"text file", std::string(100, 'x'), kProbeNoMZ},
        {"PE offset past the end", patched(bytes, 0x3C, &bigOffset, 4), kProbeShortRead},
        {"bad PE signature", patched(bytes, pe, "PX\0\0", 4), kProbeNotPE},
        {"bad optional magic", patched(bytes, pe + 24, &oddMagic, 2), kProbeNotPE},
        {"DLL flag cleared", patched(bytes, pe + 22, &noDll, 2), kProbeNotDLL},
    };
    for (const Case& c : cases)
    {
        const std::string path = dir.file("damaged.dll");
        pvtest::writeFile(path, c.content);
        bool flag = false;
        EXPECT_EQ(probe(path, flag), c.expected) << c.name;
    }

    bool flag = false;
    EXPECT_EQ(probe(dir.file("missing.dll"), flag), kProbeCannotOpen);
}

TEST_F(ProbeModuleExportsTest, ImplausibleExportCountsAreRefused)
{
    const std::string dll = build("i686-w64-mingw32-gcc", "count", exporting("VSTPluginMain"));
    const std::string bytes = pvtest::readFile(dll);
    // Locate the export directory through the headers, as the probe does.
    const std::uint32_t pe = le32(bytes, 0x3C);
    std::uint16_t sections, optionalSize;
    std::memcpy(&sections, bytes.data() + pe + 6, 2);
    std::memcpy(&optionalSize, bytes.data() + pe + 20, 2);
    const std::uint32_t exportRva = le32(bytes, pe + 24 + 96);
    size_t exportOffset = 0;
    for (int i = 0; i < sections; ++i)
    {
        const size_t s = pe + 24 + optionalSize + static_cast<size_t>(i) * 40;
        const std::uint32_t va = le32(bytes, s + 12), vsize = le32(bytes, s + 8), raw = le32(bytes, s + 20);
        if (exportRva >= va && exportRva < va + vsize)
            exportOffset = exportRva - va + raw;
    }
    ASSERT_NE(exportOffset, 0u);
    for (std::uint32_t count : {0u, 200001u})
    {
        const std::string path = dir.file("count.dll");
        pvtest::writeFile(path, patched(bytes, exportOffset + 24, &count, 4));
        bool flag = true;
        EXPECT_EQ(probe(path, flag), kProbeNoExport) << count;
    }
}
