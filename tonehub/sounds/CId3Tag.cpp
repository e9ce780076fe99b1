#include "tonehub/sounds/CId3Tag.h"

#include "ReaderScan.h"
#include "utilities/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
// ID3v1 genres with the later extensions, 0 to 147.
const char* const kGenreNames[148] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer",
    "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock",
    "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
    "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
    "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue",
    "Salsa", "Thrash Metal", "Anime", "JPop", "Synthpop"};

std::string gKeys[148];
std::once_flag gKeysOnce;
std::once_flag gStringsOnce;
char gStringStore[148][256];

void buildKeys()
{
    for (int i = 0; i < 148; ++i)
    {
        std::string key = "ID3_";
        for (const char* p = kGenreNames[i]; *p != 0; ++p)
            key += *p == ' ' ? '_' : *p;
        gKeys[i] = key;
    }
}

// Copies a fixed field, trailing NULs and blanks removed.
void takeField(char* out, const unsigned char* field, int size)
{
    int n = size;
    while (n > 0 && (field[n - 1] == 0 || field[n - 1] == ' '))
        --n;
    std::memcpy(out, field, static_cast<size_t>(n));
    out[n] = 0;
}

// Writes text into a NUL-padded fixed field (already cleared).
void putField(unsigned char* field, const char* text, size_t size)
{
    std::memcpy(field, text, std::min(std::strlen(text), size));
}

void copyText(char* out, const char* text, size_t maxChars)
{
    if (text == nullptr)
        text = "";
    const size_t n = maxChars < 30 ? maxChars : 30;
    std::strncpy(out, text, n);
    out[n] = 0;
}
}

const char* CId3Tag::genreStrings[148] = {};

CId3Tag::CId3Tag()
    : mTitle(), mArtist(), mAlbum(), mComment(), mComposer(), mYear(0), mTrack(-1), mVersion(0.0f), mGenre(0)
{
}

const char* CId3Tag::genreKey(int index)
{
    std::call_once(gKeysOnce, buildKeys);
    if (index < 0 || index >= 148)
        return "ID3_not_supported";
    return gKeys[index].c_str();
}

int CId3Tag::loadTag(const unsigned char* record)
{
    if (record == nullptr || std::memcmp(record, "TAG", 3) != 0)
        return 0;
    takeField(mTitle, record + 3, 30);
    takeField(mArtist, record + 33, 30);
    takeField(mAlbum, record + 63, 30);
    char year[5] = {};
    std::memcpy(year, record + 93, 4);
    mYear = std::atoi(year);
    if (record[125] == 0 && record[126] != 0)
    {
        mVersion = 1.1f;
        mTrack = static_cast<signed char>(record[126]);
        takeField(mComment, record + 97, 28);
    }
    else
    {
        mVersion = 1.0f;
        mTrack = -1;
        takeField(mComment, record + 97, 30);
    }
    mGenre = record[127];
    return 1;
}

int CId3Tag::saveTag(unsigned char* record) const
{
    std::memset(record, 0, 128);
    std::memcpy(record, "TAG", 3);
    putField(record + 3, mTitle, 30);
    putField(record + 33, mArtist, 30);
    putField(record + 63, mAlbum, 30);
    if (mYear == 0)
        std::memcpy(record + 93, "    ", 4);
    else
    {
        char year[16];
        std::snprintf(year, sizeof(year), "%d", mYear);
        putField(record + 93, year, 4);
    }
    putField(record + 97, mComment, 30);
    if (mVersion == 1.1f)
    {
        record[125] = 0;
        record[126] = static_cast<unsigned char>(mTrack & 0xFF);
    }
    record[127] = mGenre;
    return 1;
}

void CId3Tag::getTitle(char* out) const { std::strcpy(out, mTitle); }
void CId3Tag::getArtist(char* out) const { std::strcpy(out, mArtist); }
void CId3Tag::getAlbum(char* out) const { std::strcpy(out, mAlbum); }
void CId3Tag::getComment(char* out) const { std::strcpy(out, mComment); }
void CId3Tag::getComposer(char* out) const { std::strcpy(out, mComposer); }
void CId3Tag::setTitle(const char* text) { copyText(mTitle, text, 31); }
void CId3Tag::setArtist(const char* text) { copyText(mArtist, text, 31); }
void CId3Tag::setAlbum(const char* text) { copyText(mAlbum, text, 31); }
void CId3Tag::setComment(const char* text) { copyText(mComment, text, mVersion == 1.1f ? 29 : 31); }
void CId3Tag::setComposer(const char* text) { copyText(mComposer, text, mVersion == 1.1f ? 29 : 31); }

void CId3Tag::setTrackNumber(int track)
{
    if (track >= 0 && track <= 99)
    {
        mTrack = track;
        mVersion = 1.1f;
    }
    else
    {
        mTrack = -1;
        mVersion = 1.0f;
    }
}

void CId3Tag::genreString(char* text, int flag)
{
    if (text == nullptr)
        return;
    if (flag != 0)
    {
        readers::EngineText(genreKey(mGenre), text, 256);
        return;
    }
    std::call_once(gStringsOnce, [] {
        for (int i = 0; i < 148; ++i)
        {
            readers::EngineText(genreKey(i), gStringStore[i], 256);
            genreStrings[i] = gStringStore[i];
        }
    });
    for (int i = 0; i < 148; ++i)
        if (readers::SameTextNoCase(text, genreStrings[i]))
        {
            mGenre = static_cast<std::uint8_t>(i);
            return;
        }
    mGenre = 255;
}

int GetGenreIndexFromString(const char* text)
{
    if (text == nullptr)
        return 255;
    std::string trimmed(std::max<size_t>(std::strlen(text) + 1, 2048), '\0');
    TrimWhitespace(text, trimmed.data());
    if (trimmed[0] == 0)
        return 255;
    for (int i = 0; i <= 125; ++i)
    {
        const char* name = i == 85 ? "Bebop" : kGenreNames[i];
        if (readers::SameTextNoCase(trimmed.c_str(), name))
            return i;
    }
    return 255;
}
