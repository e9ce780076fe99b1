// Audio-file sounds inside sound groups: saved as "sndc" lists and loaded back
// with their file, place, name, loop, envelopes and playback settings.
#include "sounds/SoundTestSupport.h"
#include "support/EngineTestSupport.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/tempo/CEnvelope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace soundtest;

namespace
{
using Points = std::vector<std::pair<double, double>>;

Points pointsOf(CEnvelope* e)
{
    Points out;
    for (int i = 0; e != nullptr && i < e->GetNumPoints(); ++i)
        out.emplace_back(e->GetPointAtIndex(i)->Time, e->GetPointAtIndex(i)->Value);
    return out;
}

std::string fileOf(CPCMSound* sound)
{
    auto* file = dynamic_cast<CFileObj*>(sound->GetRefObj());
    return file != nullptr && file->FilePath() != nullptr ? file->FilePath() : "";
}

struct Stored
{
    Stored()
    {
        stream = new CMemObj();
        stream->Create();
    }
    ~Stored()
    {
        CRefObj* holder = stream;
        DeleteRefObject(&holder);
    }
    int save(CSoundGroup& group)
    {
        CRIFF writer;
        if (writer.Create(stream, MakeChunkID('t', 'e', 's', 't')) == 0)
            return 0;
        const int result = group.Save(&writer, 0);
        writer.Close();
        return result;
    }
    int load(CSoundGroup& group)
    {
        stream->Seek(0, 0);
        CRIFF reader;
        if (reader.Open(stream, nullptr) == 0)
            return 0;
        const int result = group.Load(&reader, 0, 0, 0, 0, 0, nullptr, nullptr);
        reader.Close();
        return result;
    }
    std::string bytes()
    {
        std::string out(static_cast<size_t>(stream->Size()), '\0');
        stream->Seek(0, 0);
        stream->Read(out.data(), static_cast<int>(out.size()));
        return out;
    }
    CMemObj* stream;
};

class SoundLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pvtest::haveTool("sox"))
            GTEST_SKIP() << "sox is not installed";
        mixer = enginetest::makeMixer(44100);
        SetClipAudioBufferFactory(&CClipAudioBuffer::Create);
        wav = engine.file("tone.wav");
        MustRun("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 3 sine 440 vol 0.5");
    }

    // A sound of the tone with settings, envelopes, name and loop of its own.
    CPCMSound* makeSound(const char* name, double rate, double pitch)
    {
        auto* sound = new CPCMSound();
        EXPECT_EQ(sound->EasyLoad(wav.c_str(), 1, 0), 1);
        sound->SetAtomName(name);
        sound->SetLoopStart(250.0);
        sound->SetLoopEnd(1750.0);
        auto* clip = dynamic_cast<CClipAudioBuffer*>(sound->GetClipBuffer());
        EXPECT_NE(clip, nullptr);
        if (clip != nullptr)
        {
            clip->SetRate(rate);
            clip->SetRatePitchCorrect(true);
            clip->SetPitchShift(pitch);
            clip->GetVolumeEnv()->RemoveAll();
            clip->GetVolumeEnv()->Insert(100.0, 0.25, 0, EnvLineLinear, 0.5, 0.5, true);
            clip->GetVolumeEnv()->Insert(900.0, 0.75, 0, EnvLineLinear, 0.5, 0.5, true);
            clip->GetPanEnv()->RemoveAll();
            clip->GetPanEnv()->Insert(400.0, -0.5, 0, EnvLineLinear, 0.5, 0.5, true);
        }
        return sound;
    }

    // root: "lead" @2000, group "part" @6000 { "echo" @500 }
    void buildTree(CSoundGroup& root)
    {
        CPCMSound* lead = makeSound("lead", 1.25, 2.0);
        root.AddSubAtom(lead, 2000, 0, 0);
        lead->DecReference();
        auto* part = new CSoundGroup();
        part->SetAtomName("part");
        CPCMSound* echo = makeSound("echo", 0.5, -3.0);
        part->AddSubAtom(echo, 500, 0, 0);
        echo->DecReference();
        root.AddSubAtom(part, 6000, 0, 0);
        part->DecReference();
    }

    void expectSound(CAudioAtom* item, const char* name, double rate, double pitch, LONG offset, LONG expectedOffset)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->Type(), kAtomTypePCMSound);
        auto* sound = static_cast<CPCMSound*>(item);
        EXPECT_STREQ(sound->AtomName(), name);
        EXPECT_EQ(offset, expectedOffset);
        EXPECT_EQ(fileOf(sound), wav);
        EXPECT_EQ(sound->GetLoopStart(), 250.0);
        EXPECT_EQ(sound->GetLoopEnd(), 1750.0);
        EXPECT_NEAR(sound->Length(0, 0.0, 0), 3000.0, 1.0);
        auto* clip = dynamic_cast<CClipAudioBuffer*>(sound->GetClipBuffer());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetRate(), rate);
        EXPECT_TRUE(clip->GetRatePitchCorrect());
        EXPECT_EQ(clip->GetPitchShift(), pitch);
        EXPECT_EQ(pointsOf(clip->GetVolumeEnv()), (Points{{100.0, 0.25}, {900.0, 0.75}}));
        EXPECT_EQ(pointsOf(clip->GetPanEnv()), (Points{{400.0, -0.5}}));
    }

    void expectTree(CSoundGroup& loaded)
    {
        ASSERT_EQ(loaded.NumAtoms(), 2);
        LONG offset = -1;
        CAudioAtom* lead = loaded.GetAtom(0, &offset);
        expectSound(lead, "lead", 1.25, 2.0, offset, 2000);
        CAudioAtom* part = loaded.GetAtom(1, &offset);
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->Type(), kAtomTypeGroup);
        EXPECT_EQ(offset, 6000);
        auto* group = static_cast<CSoundGroup*>(part);
        ASSERT_EQ(group->NumAtoms(), 1);
        CAudioAtom* echo = group->GetAtom(0, &offset);
        expectSound(echo, "echo", 0.5, -3.0, offset, 500);
    }

    SoundEngineFixture engine;
    std::unique_ptr<CPCMMixer> mixer;
    std::string wav;
};
} // namespace

TEST_F(SoundLists, SoundsInAGroupSaveAndLoadBack)
{
    Stored stored;
    {
        auto* root = new CSoundGroup();
        buildTree(*root);
        ASSERT_EQ(stored.save(*root), 1);

        // Loaded while the saved sounds still exist: the sounds are copied from them.
        CSoundGroup whileOpen;
        ASSERT_EQ(stored.load(whileOpen), 1);
        expectTree(whileOpen);
        CAudioAtom* atom = root;
        DeleteAtom(&atom);
    }
    // Loaded afresh from the file.
    CSoundGroup loaded;
    ASSERT_EQ(stored.load(loaded), 1);
    expectTree(loaded);

    // Saving what was loaded stores the same bytes.
    Stored again;
    ASSERT_EQ(again.save(loaded), 1);
    EXPECT_NE(stored.bytes().find("sndc"), std::string::npos);
    EXPECT_TRUE(stored.bytes() == again.bytes());
}

TEST_F(SoundLists, ASoundWithoutAFileFailsTheSave)
{
    // Nothing to refer to: the save reports it instead of storing a sound that cannot come back.
    CSoundGroup root;
    auto* empty = new CPCMSound();
    root.AddSubAtom(empty, 0, 0, 0);
    empty->DecReference();
    Stored nothing;
    EXPECT_EQ(nothing.save(root), 0);
}
