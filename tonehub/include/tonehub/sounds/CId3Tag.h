// An ID3 version 1 (1.1) tag, the 128-byte record at the end of an MP3 file,
// and the engine's genre vocabulary: the localised names of the 148 genres
// and the English names of genres 0 to 125.
#pragma once

#include <cstdint>

class CId3Tag
{
public:
    CId3Tag();
    virtual ~CId3Tag() = default;
    CId3Tag(const CId3Tag&) = default;
    CId3Tag& operator=(const CId3Tag&) = default;

    // 1 when the record begins with "TAG", else 0 with the fields untouched.
    int loadTag(const unsigned char* record);
    // Builds the 128-byte record; always 1.
    int saveTag(unsigned char* record) const;

    void getTitle(char* out) const;
    void getArtist(char* out) const;
    void getAlbum(char* out) const;
    void getComment(char* out) const;
    void getComposer(char* out) const;
    const char* TitleString() const { return mTitle; }
    const char* ArtistString() const { return mArtist; }
    const char* AlbumString() const { return mAlbum; }
    void setTitle(const char* text);
    void setArtist(const char* text);
    void setAlbum(const char* text);
    void setComment(const char* text);
    void setComposer(const char* text);
    int getYear() const { return mYear; }
    void setYear(int year) { mYear = year; }
    int getTrackNumber() const { return mTrack; }
    void setTrackNumber(int track);
    float getVersion() const { return mVersion; }
    int getGenreIndex() const { return mGenre; }
    void setGenreIndex(int index) { mGenre = static_cast<std::uint8_t>(index & 0xFF); }
    // flag != 0: the localised name of the tag's genre into text (256 bytes);
    // flag 0: looks text up among the localised names and sets the index (255: none).
    void genreString(char* text, int flag);

    // The localised names of genre keys 0 to 147, filled on first use.
    static const char* genreStrings[148];
    // The key of a genre number ("ID3_not_supported" from 148 on).
    static const char* genreKey(int index);

private:
    char mTitle[31];
    char mArtist[31];
    char mAlbum[31];
    char mComment[31];
    char mComposer[31];
    int mYear;
    int mTrack;
    float mVersion;
    std::uint8_t mGenre;
};

// The genre number of an English genre name (0 to 125), 255 when none.
int GetGenreIndexFromString(const char* text);
