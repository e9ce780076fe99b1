// The sound item base: references and deletion, names, offsets, copies and
// the "atom" chunk in both its layouts.
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "tonehub/sounds/CAudioAtom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// An item with a length, as the subclasses keep one.
class LengthAtom : public CAudioAtom
{
public:
    double Length(int, double from, int) override { return length - from; }
    void SetVirtualLength(double l, int force, int flag) override
    {
        length = l;
        CAudioAtom::SetVirtualLength(l, force, flag);
    }
    double length = 0.0;
};

// A group that counts its children as the subclasses do.
class CountingGroup : public CAudioAtom
{
public:
    CAudioAtom* AddSubAtom(CAudioAtom* child, double offset, int a, int b) override
    {
        ++children;
        child->SetParent(this);
        child->AddReference();
        return CAudioAtom::AddSubAtom(child, offset, a, b);
    }
    CAudioAtom* RemoveSubAtom(CAudioAtom* child, int a, int b) override
    {
        --children;
        child->SetParent(nullptr);
        CAudioAtom* self = CAudioAtom::RemoveSubAtom(child, a, b);
        DeleteAtom(&child);
        return self;
    }
    CAudioAtom* Resize(CAudioAtom* child) override
    {
        ++resized;
        return child;
    }
    int children = 0;
    int resized = 0;
};

std::vector<BYTE> streamBytes(CMemObj* stream)
{
    std::vector<BYTE> bytes(static_cast<size_t>(stream->Size()));
    stream->Seek(0, 0);
    stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

template <typename T>
T at(const std::vector<BYTE>& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, &bytes[offset], sizeof(T));
    return v;
}
}

TEST(CAudioAtom, ReferencesAndDeletion)
{
    auto* item = new CAudioAtom();
    item->AddReference();
    CAudioAtom* pointer = item;
    DeleteAtom(&pointer);
    EXPECT_EQ(pointer, item); // one reference left
    EXPECT_EQ(item->References(), 1);
    DeleteAtom(&pointer);
    EXPECT_EQ(pointer, nullptr);

    CAudioAtom keeper;
    keeper.DecReference();
    CAudioAtom* zero = &keeper;
    DeleteAtom(&zero); // already 0: nothing happens
    EXPECT_EQ(zero, &keeper);
    DeleteAtom(nullptr);

    CountingGroup group;
    auto* child = new CAudioAtom();
    child->Add(&group, 0.0);
    child->DecReference(); // the group holds the only reference
    EXPECT_EQ(group.children, 1);
    EXPECT_EQ(child->LevelsDeep(), 1);
    EXPECT_NE(child->GetFlag(kMixerFlagMembership), 0u);
    CAudioAtom* last = child;
    last->AddReference();
    DeleteAtom(&last);
    EXPECT_EQ(last, child);
    DeleteAtom(&last);
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(group.children, 0);
}

TEST(CAudioAtom, FieldsAndCopies)
{
    CAudioAtom item;
    item.SetAbsoluteOffset(-250.0);
    EXPECT_EQ(item.AbsoluteOffset(), 0.0);
    item.SetAbsoluteOffset(0.0 / 0.0);
    EXPECT_EQ(item.AbsoluteOffset(), 0.0);
    item.SetAbsoluteOffset(1500.7);
    EXPECT_EQ(item.OffsetInParent(), 1500);

    const std::string longName(600, 'x');
    item.SetAtomName(longName.c_str());
    EXPECT_EQ(std::strlen(item.AtomName()), 511u);

    item.Mute(1);
    item.SetLock(1);
    item.SetSoundSource(kSoundSourcePreview);
    CAudioAtom* copy = item.Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Muted(), 0u);
    EXPECT_EQ(copy->Locked(), 0u);
    EXPECT_EQ(copy->References(), 1);
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->GetSoundSource(), kSoundSourceArrangement);
    EXPECT_DOUBLE_EQ(copy->AbsoluteOffset(), 1500.7);
    EXPECT_EQ(copy->Type(), kAtomTypeAtom);
    DeleteAtom(&copy);
    EXPECT_EQ(item.GetTrackNumber(), -1);
}

TEST(CAudioAtom, NestedNames)
{
    std::vector<CAudioAtom> chain(13);
    for (size_t i = 0; i < chain.size(); ++i)
    {
        chain[i].SetAtomName(("L" + std::to_string(i)).c_str());
        if (i > 0)
            chain[i].SetParent(&chain[i - 1]);
    }
    char out[1024];
    chain[12].GetNestedName(out, 1000, 10);
    EXPECT_STREQ(out, "L2 : L3 : L4 : L5 : L6 : L7 : L8 : L9 : L10 : L11 : L12");
    chain[12].GetNestedName(out, 1000, 0);
    EXPECT_STREQ(out, "L12");
    chain[2].GetNestedName(out, 1000, 10);
    EXPECT_STREQ(out, "L0 : L1 : L2");
    chain[2].GetNestedName(out, 6, 10);
    EXPECT_STREQ(out, "L0 : ");
    for (CAudioAtom& item : chain)
        item.SetParent(nullptr);
}

TEST(CAudioAtom, ScaleResizesInTheGroup)
{
    CountingGroup group;
    LengthAtom item;
    item.SetParent(&group);
    item.length = 1001.0;
    item.Scale(0.5);
    EXPECT_EQ(item.length, 500.0);
    EXPECT_EQ(group.resized, 1);
    item.SetParent(nullptr);
}

TEST(CAudioAtom, AtomChunkRoundTrip)
{
    auto* stream = new CMemObj();
    ASSERT_EQ(stream->Create(), 1);
    LengthAtom item;
    item.length = 1234.9;
    item.SetAbsoluteOffset(99.7);
    item.SetAtomName("Guitar");
    item.SetLoopStart(10.5);
    item.SetLoopEnd(900.25);
    item.SetVirtualDataStart(4096);
    item.Mute(1);
    {
        CRIFF writer;
        ASSERT_EQ(writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T')), 1);
        EXPECT_EQ(item.Save(&writer, 0), 1);
        ASSERT_EQ(writer.WriteSubChunk(MakeChunkID('s', 'm', 'a', 'p'), "abcd", 4), 1);
        ASSERT_EQ(writer.WriteSubChunk(MakeChunkID('n', 'e', 'x', 't'), "ab", 2), 1);
    }
    const std::vector<BYTE> bytes = streamBytes(stream);
    ASSERT_GE(bytes.size(), 12u + 8 + 552);
    EXPECT_EQ(at<std::uint32_t>(bytes, 16), 552u);
    EXPECT_EQ(at<double>(bytes, 20), 1.0);
    EXPECT_EQ(at<std::int32_t>(bytes, 28), 1234);
    EXPECT_EQ(at<std::int32_t>(bytes, 32), 99);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[36]), "Guitar");
    EXPECT_EQ(at<double>(bytes, 20 + 528), 10.5);
    EXPECT_EQ(at<double>(bytes, 20 + 536), 900.25);
    EXPECT_EQ(at<std::int32_t>(bytes, 20 + 544), 4096);
    EXPECT_EQ(at<std::uint32_t>(bytes, 20 + 548), kChunkFlagMuted);

    stream->Seek(0, 0);
    CRIFF reader;
    _chunkInfo header;
    ASSERT_EQ(reader.Open(stream, &header), 1);
    LengthAtom loaded;
    EXPECT_EQ(loaded.Load(&reader, 0, 0, 0, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(loaded.length, 1234.0);
    EXPECT_EQ(loaded.AbsoluteOffset(), 99.0);
    EXPECT_STREQ(loaded.AtomName(), "Guitar");
    EXPECT_EQ(loaded.GetLoopStart(), 10.5);
    EXPECT_EQ(loaded.GetLoopEnd(), 900.25);
    EXPECT_EQ(loaded.GetVirtualDataStart(), 4096);
    EXPECT_NE(loaded.Muted(), 0u);
    // The "smap" chunk after it is passed over, and nothing more.
    _subChunk current;
    reader.GetCurrentChunkInfo(&header, &current);
    EXPECT_EQ(current.chunkID, MakeChunkID('n', 'e', 'x', 't'));
    reader.Close();
    DeleteRefObject(&stream);
}

TEST(CAudioAtom, OlderLayoutMarkers)
{
    struct Case
    {
        std::uint32_t marker;
        std::int32_t start;
        std::uint32_t flags;
    };
    const Case cases[] = {{0x12345678, 2048, 0}, {0x12345679, 2048, 3}, {0x11111111, 0, 0}};
    for (const Case& c : cases)
    {
        auto* stream = new CMemObj();
        ASSERT_EQ(stream->Create(), 1);
        std::vector<BYTE> record(584, 0);
        const std::int32_t length = 777;
        const std::int32_t offset = 55;
        const std::int32_t start = 2048;
        const std::uint32_t flags = 3;
        std::memcpy(&record[0], &length, 4);
        std::memcpy(&record[4], &offset, 4);
        std::memcpy(&record[8], "Old", 4);
        std::memcpy(&record[520], &c.marker, 4);
        std::memcpy(&record[524], &start, 4);
        std::memcpy(&record[528], &flags, 4);
        {
            CRIFF writer;
            ASSERT_EQ(writer.Create(stream, MakeChunkID('T', 'E', 'S', 'T')), 1);
            ASSERT_EQ(writer.WriteSubChunk(MakeChunkID('a', 't', 'o', 'm'), record.data(), 584), 1);
        }
        stream->Seek(0, 0);
        CRIFF reader;
        _chunkInfo header;
        ASSERT_EQ(reader.Open(stream, &header), 1);
        LengthAtom loaded;
        loaded.SetLoopEnd(42.0);
        loaded.Load(&reader, 0, 0, 0, 0, 0, nullptr, nullptr);
        EXPECT_EQ(loaded.length, 777.0);
        EXPECT_EQ(loaded.AbsoluteOffset(), 55.0);
        EXPECT_STREQ(loaded.AtomName(), "Old");
        EXPECT_EQ(loaded.GetVirtualDataStart(), c.start);
        EXPECT_EQ(loaded.GetChunkFlags(), c.flags);
        EXPECT_EQ(loaded.GetLoopEnd(), 42.0);
        reader.Close();
        DeleteRefObject(&stream);
    }
}
