// What the program reads as it starts (the first byte picks the kind): the
// crash record "lastSession.txt" (0) and the registry file holding the recent
// project and template lists the start dialog shows (1).
#include "FuzzSupport.h"

#include "CrashRecord.h"
#include "platform/registry.h"
#include "utilities/CMRUList.h"

#include <cstdio>
#include <filesystem>

// The registry store syncs each file it writes; here it writes into a scratch
// folder that is thrown away, so the wait for the disk is left out.
extern "C" int fdatasync(int) { return 0; }

namespace
{
constexpr const char* kProgramKey = "Software\\Orvendale\\Palaveen10";

void ReadCrashRecord(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = fuzz::Scratch() + "/files";
    fuzz::WriteInput("lastSession.txt", data, size);
    const std::string record = pvcrash::ReadSessionRecord(folder);
    pvcrash::RecordAsksForLogCopy(record);
    pvcrash::RecordSaysCrashed(record);
}

void WalkRecentList(const char* prefix)
{
    CMRUList list(prefix);
    list.Init(HKEY_CURRENT_USER, kProgramKey);
    for (unsigned i = 0; i <= list.NumMRUFiles(); ++i)
    {
        const char* path = list.GetFileWithPath(i);
        list.GetFileNameOnly(i);
        const _MRUData item = list.GetMRUItem(i);
        if (path != nullptr)
            list.IndexOf(path);
        (void)item;
    }
    // Adding and removing write the list back over what was read.
    const std::string added = fuzz::WriteInput("recent.pvp", nullptr, 0);
    list.AddFile(added.c_str(), 1234);
    if (list.NumMRUFiles() > 1)
        list.RemoveFile(1, true);
    CMRUList copy(prefix);
    copy.LoadFrom(HKEY_CURRENT_USER, kProgramKey);
}

void ReadRecentLists(const std::uint8_t* data, std::size_t size)
{
    const std::string file = pv::RegistryHiveFile(HKEY_CURRENT_USER);
    if (file.empty())
        return;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (FILE* f = std::fopen(file.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    WalkRecentList("mru");
    WalkRecentList("temp-mru");
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Scratch();
    switch (fuzz::TakeKind(data, size, 2))
    {
    case 0:
        ReadCrashRecord(data, size);
        break;
    case 1:
        ReadRecentLists(data, size);
        break;
    default:
        break;
    }
    return 0;
}
