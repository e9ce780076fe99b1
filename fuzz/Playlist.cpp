// Playlists of every kind the loader knows (the first byte picks the kind);
// entries are collected without opening the sound files they name.
#include "FuzzSupport.h"

#include "tonehub/sounds/CPlaylist.h"
#include "tonehub/sounds/SNDENG_CMusicInfo.h"

#include <cstddef>
#include <cstdint>

namespace
{
class CollectingPlaylist : public CPlaylistBase
{
public:
    bool _addMusicInfo(SNDENG_CMusicInfo* info, bool) override
    {
        m_entries.push_back(info);
        return true;
    }
};

const char* const kKinds[] = {"cbs", "dtb", "m3u", "pls", "pl", "wpl", "asx", "wax", "rmp", "xml", "txt", "cl3"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int index = fuzz::TakeKind(data, size, static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0])));
    if (index < 0)
        return 0;
    const std::string path = fuzz::WriteInput(std::string("list.") + kKinds[index], data, size);
    CollectingPlaylist list;
    list.LoadFromFile(path.c_str(), false);
    for (int i = 0; i < list.NumTracks(); ++i)
    {
        list.GetTrackFilePath(i);
        list.GetTrackTitle(i);
    }
    list.TotalLength();
    CollectingPlaylist counting;
    counting.GetSongCount(path.c_str());
    return 0;
}
