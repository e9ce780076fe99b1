// Writing and reading RIFF files through the engine's own stream classes.
#pragma once

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace enginetest
{
inline void writeRiff(const std::string& path, DWORD form, const std::function<void(CRIFF&)>& body)
{
    auto* file = new CFileObj();
    ASSERT_NE(file->Create(path.c_str()), 0) << path;
    {
        CRIFF riff;
        ASSERT_NE(riff.Create(file, form), 0);
        body(riff);
        riff.Close();
    }
    file->Close();
    DeleteRefObject(&file);
}

inline void readRiff(const std::string& path, const std::function<void(CRIFF&)>& body)
{
    auto* file = new CFileObj();
    ASSERT_NE(file->Open(path.c_str(), 0, 0), 0) << path;
    {
        CRIFF riff;
        _chunkInfo info{};
        ASSERT_NE(riff.Open(file, &info), 0);
        body(riff);
        riff.Close();
    }
    file->Close();
    DeleteRefObject(&file);
}
}
