// Sound groups: membership, offsets and window queries, and the "sgrp" list
// chunk: nested groups load back whole, unknown lists are passed over, cut-off
// files are refused.
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CSoundGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
constexpr DWORD kProjectForm = MakeChunkID('t', 'e', 's', 't');

// An item with a length and a place on a track.
class TimedItem : public CAudioAtom
{
public:
    TimedItem(double len, int track)
    {
        length = len;
        SetTrackIDWithoutLocking(track);
    }
    double Length(int, double, int) override { return length; }
    double length;
};

// An item that stores itself as a list of a form no loader knows.
class UnknownListItem : public CAudioAtom
{
public:
    int Save(CRIFF* riff, int) override
    {
        if (riff->WriteListChunkHeader(MakeChunkID('j', 'u', 'n', 'k')) == 0 || riff->Descend() == 0)
            return 0;
        const int ok = riff->WriteSubChunk(MakeChunkID('d', 'a', 't', 'a'), "xyz", 3);
        return riff->Ascend() != 0 ? ok : 0;
    }
};

struct MemFile
{
    MemFile()
    {
        mem = new CMemObj();
        mem->Create();
    }
    ~MemFile() { DeleteRefObject(&mem); }
    std::string Bytes()
    {
        std::string out(static_cast<size_t>(mem->Size()), '\0');
        mem->Seek(0, 0);
        mem->Read(out.data(), static_cast<int>(out.size()));
        return out;
    }
    void SetBytes(const std::string& bytes)
    {
        DeleteRefObject(&mem);
        mem = new CMemObj();
        mem->Create();
        mem->Write(bytes.data(), static_cast<int>(bytes.size()));
        mem->Seek(0, 0);
    }
    CMemObj* mem;
};

int SaveGroup(CSoundGroup& group, MemFile& file)
{
    CRIFF riff;
    if (riff.Create(file.mem, kProjectForm) == 0)
        return 0;
    return group.Save(&riff, 0);
}

int LoadGroup(CSoundGroup& group, MemFile& file)
{
    file.mem->Seek(0, 0);
    CRIFF riff;
    if (riff.Open(file.mem, nullptr) == 0)
        return 0;
    return group.Load(&riff, 0, 0, 0, 0, 0, nullptr, nullptr);
}

CSoundGroup* ChildGroup(CSoundGroup& parent, int index, LONG* offset)
{
    CAudioAtom* item = parent.GetAtom(index, offset);
    return item != nullptr && item->Type() == kAtomTypeGroup ? static_cast<CSoundGroup*>(item) : nullptr;
}

// root @0 { "verse" @1000 { "fill" @500 }, unknown list, "chorus" @3000, unknown list }
void BuildTree(CSoundGroup& root)
{
    root.SetAtomName("song");
    root.SetComments("two parts");
    root.SetShowMixInfo(1);
    auto* verse = new CSoundGroup();
    verse->SetAtomName("verse");
    auto* fill = new CSoundGroup();
    fill->SetAtomName("fill");
    verse->AddSubAtom(fill, 500, 0, 0);
    fill->DecReference();
    root.AddSubAtom(verse, 1000, 0, 0);
    verse->DecReference();
    auto* junk = new UnknownListItem();
    root.AddSubAtom(junk, 2000, 0, 0);
    junk->DecReference();
    auto* chorus = new CSoundGroup();
    chorus->SetAtomName("chorus");
    root.AddSubAtom(chorus, 3000, 0, 0);
    chorus->DecReference();
    auto* tail = new UnknownListItem();
    root.AddSubAtom(tail, 4000, 0, 0);
    tail->DecReference();
}
} // namespace

TEST(SoundGroup, OffsetsReferencesAndWindowQueries)
{
    CSoundGroup group;
    group.SetAbsoluteOffset(10000);
    auto* a = new TimedItem(1000, 7);
    auto* b = new TimedItem(500, 7);
    auto* other = new TimedItem(100, 9);
    group.AddSubAtom(b, 3000, 0, 0);
    group.AddSubAtom(a, 1000, 0, 0);
    group.AddSubAtom(other, 0, 0, 0);
    EXPECT_EQ(2, a->References());

    LONG offset = -1;
    EXPECT_EQ(other, group.GetAtom(0, &offset));
    EXPECT_EQ(0, offset);
    EXPECT_EQ(a, group.GetAtom(1, &offset));
    EXPECT_EQ(1000, offset);
    EXPECT_EQ(nullptr, group.GetAtom(3, &offset));
    EXPECT_DOUBLE_EQ(11000.0, a->AbsoluteOffset());
    EXPECT_EQ(&group, a->Parent());

    int index = -1;
    LONG before = -1;
    EXPECT_EQ(a, group.GetAtomBefore(2999, index, before));
    EXPECT_EQ(1, index);
    EXPECT_EQ(1000, before);

    // Track 7 between 11500 and 13100 absolute: a (11000-12000) and b (13000-13500).
    CMyArrayList found;
    EXPECT_EQ(2, group.GetAtomListInTimeRange(found, 7, -1, -1, 11500, 13100));
    EXPECT_EQ(a, found.Index(0));
    EXPECT_EQ(b, found.Index(1));
    CMyArrayList none;
    EXPECT_EQ(0, group.GetAtomListInTimeRange(none, 7, -1, -1, 12000, 12999));
    EXPECT_TRUE(group.HasAtoms(9));
    EXPECT_FALSE(group.HasAtoms(8));
    EXPECT_DOUBLE_EQ(13500.0, group.GetEndTimeForTrack(7));

    // Moving keeps the item alive and re-files it.
    EXPECT_EQ(a, group.MoveSubAtom(a, 5000, 0, 0));
    EXPECT_EQ(2, a->References());
    CMyArrayList moved;
    EXPECT_EQ(1, group.GetAtomListInTimeRange(moved, 7, -1, -1, 15000, 15001));
    EXPECT_EQ(a, moved.Index(0));

    // Removing releases the group's reference; the caller's keeps the item.
    EXPECT_EQ(a, group.RemoveSubAtom(a, 0, 0));
    EXPECT_EQ(1, a->References());
    EXPECT_EQ(nullptr, a->Parent());
    EXPECT_EQ(nullptr, group.RemoveSubAtom(a, 0, 0));
    EXPECT_EQ(2, group.NumAtoms());
    delete a;
    b->DecReference();
    other->DecReference();
    // The last track-9 item gone, its slice list goes too.
    group.RemoveSubAtom(other, 0, 0);
    EXPECT_FALSE(group.HasAtoms(9));
}

TEST(SoundGroup, SavedTreeLoadsBackWholeAndUnknownListsArePassedOver)
{
    CSoundGroup root;
    BuildTree(root);
    MemFile file;
    ASSERT_EQ(1, SaveGroup(root, file));
    EXPECT_EQ(4, root.LastSavedNumAtoms());

    // The stored block keeps its layout: marker and show-mix-info at their offsets.
    const std::string bytes = file.Bytes();
    const size_t info = bytes.find("sgif");
    ASSERT_NE(std::string::npos, info);
    EXPECT_EQ(std::string("two parts"), bytes.substr(info + 8, 9));
    EXPECT_EQ(std::string("\x7b\x56\x34\x12", 4), bytes.substr(info + 8 + 1088, 4));
    EXPECT_EQ(std::string("\x01\0\0\0", 4), bytes.substr(info + 8 + 1104, 4));

    CSoundGroup loaded;
    ASSERT_EQ(1, LoadGroup(loaded, file));
    EXPECT_STREQ("song", loaded.AtomName());
    EXPECT_STREQ("two parts", loaded.GetComments());
    EXPECT_STREQ(root.GetCreationTime(), loaded.GetCreationTime());
    EXPECT_EQ(1, loaded.GetShowMixInfo());
    EXPECT_EQ(4, loaded.LastSavedNumAtoms());
    ASSERT_EQ(2, loaded.NumAtoms());

    LONG offset = -1;
    CSoundGroup* verse = ChildGroup(loaded, 0, &offset);
    ASSERT_NE(nullptr, verse);
    EXPECT_STREQ("verse", verse->AtomName());
    EXPECT_EQ(1000, offset);
    EXPECT_EQ(1, verse->References());
    ASSERT_EQ(1, verse->NumAtoms());
    CSoundGroup* fill = ChildGroup(*verse, 0, &offset);
    ASSERT_NE(nullptr, fill);
    EXPECT_STREQ("fill", fill->AtomName());
    EXPECT_EQ(500, offset);
    EXPECT_DOUBLE_EQ(1500.0, fill->AbsoluteOffset());

    CSoundGroup* chorus = ChildGroup(loaded, 1, &offset);
    ASSERT_NE(nullptr, chorus);
    EXPECT_STREQ("chorus", chorus->AtomName());
    EXPECT_EQ(3000, offset);

    // Saving what was loaded gives the same groups again.
    MemFile again;
    ASSERT_EQ(1, SaveGroup(loaded, again));
    CSoundGroup reloaded;
    ASSERT_EQ(1, LoadGroup(reloaded, again));
    ASSERT_EQ(2, reloaded.NumAtoms());
    ASSERT_NE(nullptr, ChildGroup(reloaded, 0, nullptr));
    EXPECT_EQ(1, ChildGroup(reloaded, 0, nullptr)->NumAtoms());
}

TEST(SoundGroup, DamagedFilesAreRefused)
{
    CSoundGroup root;
    BuildTree(root);
    MemFile file;
    ASSERT_EQ(1, SaveGroup(root, file));
    const std::string whole = file.Bytes();
    const size_t chorus = whole.find("chorus");
    ASSERT_NE(std::string::npos, chorus);

    struct Case
    {
        const char* what;
        size_t keep;
    };
    const Case cuts[] = {
        {"inside the list header", 18},
        {"inside the atom chunk", 200},
        {"inside the info block", whole.find("sgif") + 100},
        {"inside a nested group", chorus},
        {"one byte short", whole.size() - 1},
    };
    for (const Case& c : cuts)
    {
        MemFile cut;
        cut.SetBytes(whole.substr(0, c.keep));
        CSoundGroup group;
        SetLastError(0);
        EXPECT_EQ(0, LoadGroup(group, cut)) << c.what;
        EXPECT_NE(0u, GetLastError()) << c.what;
    }

    // A group list without its count chunk.
    MemFile bare;
    {
        CRIFF riff;
        ASSERT_EQ(1, riff.Create(bare.mem, kProjectForm));
        ASSERT_EQ(1, riff.WriteListChunkHeader(kSoundGroupFormType));
        ASSERT_EQ(1, riff.Descend());
        CAudioAtom atom;
        ASSERT_EQ(1, atom.Save(&riff, 0));
        riff.Ascend();
    }
    CSoundGroup group;
    EXPECT_EQ(0, LoadGroup(group, bare));
    EXPECT_EQ(0, group.NumAtoms());
}
