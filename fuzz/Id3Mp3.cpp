// ID3v1 and ID3v2 tags and the MP3 stream's own parsing (frame headers, the
// "Xing" VBR header, frame counting) on a file of any content.
#include "FuzzSupport.h"

#include "fileutil/CFileObj.h"
#include "tonehub/sounds/CFrameHeader.h"
#include "tonehub/sounds/CID3v2.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CId3TagV2.h"
#include "tonehub/sounds/CMP3Info.h"
#include "tonehub/sounds/CVBitRate.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
CFileObj* openFile(const std::string& path)
{
    auto* file = new CFileObj();
    if (file->Open(path.c_str(), 0, 0) == 0)
        DeleteRefObject(&file);
    return file;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    unsigned char record[128] = {};
    std::memcpy(record, data, size < sizeof(record) ? size : sizeof(record));
    char text[1024];
    {
        CId3Tag v1;
        v1.loadTag(record);
        v1.getTitle(text);
        v1.getArtist(text);
        v1.getAlbum(text);
        v1.getComment(text);
        v1.getComposer(text);
        v1.genreString(text, 0);
        v1.genreString(text, 1);
    }
    {
        CFrameHeader header;
        header.loadHeader(record);
        if (header.isValidHeader())
        {
            header.getFrameSize();
            header.getSamplesPerFrame();
            header.getBitrate();
            header.getMode(text);
        }
        CVBitRate vbr;
        vbr.loadHeader(record);
    }

    const std::string path = fuzz::WriteInput("input.mp3", data, size);
    if (CFileObj* file = openFile(path))
    {
        CId3TagV2 tag;
        if (tag.Read(file, 0))
        {
            tag.GetTitle(text);
            tag.GetArtist(text);
            tag.GetAlbum(text);
            tag.GetComments(text);
            tag.GetEncoder(text);
            tag.GetCopyright(text);
            tag.GetGenre(text);
            int a = 0, b = 0;
            tag.GetGenreIndex(a);
            tag.GetYear(a);
            tag.GetTrack(a, b);
            std::uint8_t mcdi[1024];
            int length = sizeof(mcdi);
            tag.GetMCDI(mcdi, length);
            auto music = std::make_unique<TMusicInfo>();
            tag.GetMusicInfo(music.get());
        }
        DeleteRefObject(&file);
    }
    if (CFileObj* file = openFile(path))
    {
        CID3v2 tag;
        if (tag.Read(file))
            tag.Parse();
        DeleteRefObject(&file);
    }
    if (CFileObj* file = openFile(path))
    {
        CMP3Info info;
        if (info.loadInfo(file))
        {
            info.getLengthInSeconds();
            info.getBitrate();
            info.GetAverageFrameSize();
            info.getTitle(text);
            info.getGenre(text);
        }
        file->Seek(0, 0);
        info.GetLengthByCountingFrames(file);
        file->Seek(0, 0);
        info.getID3InfoOnly(file);
        DeleteRefObject(&file);
    }
    return 0;
}
