// The Ogg Vorbis writer: encodes PCM with vorbisenc into an Ogg stream, adds
// Vorbis comments from the music info and an optional callback, and rewrites
// the comments of a finished file.
#pragma once
#include "tonehub/sounds/CConv2FileObj.h"

#include <memory>
#include <string>
#include <vector>

class CConv2Ogg;
struct vorbis_comment;

class OggCommentCallback
{
public:
    virtual ~OggCommentCallback() = default;
    virtual void WriteComments(CConv2Ogg* writer) = 0;
};

struct vcedit_state;

class CConv2Ogg : public CConv2FileObj
{
public:
    CConv2Ogg();
    ~CConv2Ogg() override;

    using CConv2FileObj::Create;
    using CConv2FileObj::WriteTag;
    int Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo) override;
    LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed) override;
    LONG EndWriteStream() override;
    LONG FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo) override;
    LONG WriteTag(const char* path, const char* software, TMusicInfo* musicInfo, CFileObj* file) override;
    void Close() override;
    void GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                             _tSoundQualityTypedef quality) override;
    void GetTargetFormatStr(char* text, int size, CConv2FileFormat* format) override;
    double GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX* source, double lengthMs) override;
    bool ValidateFormat(CConv2FileFormat* format) override;

    virtual int WriteTagInfoChunk() { return 0; }
    virtual void SetCommentCallback(OggCommentCallback* callback) { m_callback = callback; }
    virtual void WriteAdditionalComment(const char* field, const char* text);

    // Adds the music info's comments; the genre text is rewritten in place.
    static void AddComments(TMusicInfo* musicInfo, vorbis_comment* comments);
    static int CommentEditOpen(vcedit_state* state, FILE* input);
    static int CommentEditWrite(vcedit_state* state, FILE* output);
    static void CommentEditClearInternals(vcedit_state* state);

private:
    struct Encoder;
    bool WritePages(bool flush);

    std::unique_ptr<Encoder> m_enc;
    OggCommentCallback* m_callback = nullptr;
    int m_channels = 0;
    int m_sourceBits = 16;
    bool m_sourceFloat = false;
    std::vector<short> m_converted;
};
