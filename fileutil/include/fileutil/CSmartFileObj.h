// Holds one disk file opened for reading and releases it when done.
#pragma once

class CFileObj;

// Owns one CFileObj, opened for reading.
class CSmartFileObj
{
public:
    CSmartFileObj() = default;
    ~CSmartFileObj();
    // Two holders would both release the one file.
    CSmartFileObj(const CSmartFileObj&) = delete;
    CSmartFileObj& operator=(const CSmartFileObj&) = delete;

    // Releases the file held before and opens path; null on failure.
    CFileObj* Open(const char* path);
    // Closes the file held (even when others still count it) and releases it.
    void DeleteFileObject();

private:
    CFileObj* m_file = nullptr;
};
