// Loading shared libraries by name at run time.
#include "platform/lasterror.h"
#include "platform/win32/libloader.h"

#include <gtest/gtest.h>

TEST(LibLoader, MissingLibraryIsReportedNotFound)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("UxTheme.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(LibLoader, LoadedLibraryGivesItsSymbolsAndCountsReferences)
{
    HMODULE first = LoadLibraryA("libm.so.6");
    ASSERT_NE(first, nullptr);
    HMODULE second = LoadLibraryA("libm.so.6");
    EXPECT_EQ(second, first) << "one handle per library";
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(first, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "no_such_function_here"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(first, "cos"), nullptr) << "still loaded once more";
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_FALSE(FreeLibrary(first)) << "no references left";
}
