// Audio clips on an audio track: what AddClip refuses, where the sound goes,
// the one reference the track holds while a clip lies on it, the clips of a
// time range, and the copy of a track with its clips.
#include "AudioTrackTestSupport.h"

#include "CAudioTrackClips.h"

#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>

using kindstest::KindsWorld;

namespace
{
class FakeAudioClip : public trackstest::TestClip, public IAudioTrackClip
{
public:
    FakeAudioClip(std::int32_t id, double start, double length, bool withSound = true)
        : TestClip(id, start, length), sound(withSound ? new CPCMSound() : nullptr)
    {
    }
    ~FakeAudioClip()
    {
        if (sound != nullptr)
        {
            if (CAudioAtom* parent = sound->Parent())
                parent->RemoveSubAtom(sound, 0, 0);
            sound->DecReference();
        }
    }
    int GetClipKind() const override { return kind; }
    CPCMSound* GetSound() const override { return sound; }
    bool IsAudioLoaded() const override { return loaded; }
    bool IsRecordingClip() const override { return recording; }
    void AddReference() override { ++references; }
    void ReleaseReference() override { --references; }
    void RecordAddRemoveUndo(bool added) override { undos.push_back(added); }
    void AddUndoSnapshot() override { ++snapshots; }
    void StopPreviewAndPeaks() override { ++previewStops; }
    IAudioTrackClip* CopyWhole() const override
    {
        auto* copy = new FakeAudioClip(GetClipID() + 100, startMs, lengthMs);
        copies->push_back(std::unique_ptr<FakeAudioClip>(copy));
        return copy;
    }
    ITrackClip* AsTrackClip() override { return this; }
    bool Save(CRIFF*) override { return true; }
    bool Load(CRIFF*) override { return true; }

    CPCMSound* sound;
    int kind = 0;
    bool loaded = true;
    bool recording = false;
    int references = 0;
    int snapshots = 0;
    int previewStops = 0;
    std::vector<bool> undos;
    std::vector<std::unique_ptr<FakeAudioClip>>* copies = nullptr;
};
} // namespace

TEST(AudioTrackClips, RefusedClipsLeaveTheTrackUnchanged)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    FakeAudioClip midi(1, 0, 100);
    midi.kind = 1;
    FakeAudioClip noSound(2, 0, 100, false);
    FakeAudioClip notLoaded(3, 0, 100);
    notLoaded.loaded = false;
    trackstest::TestClip plain(4, 0, 100);
    for (ITrackClip* clip : std::initializer_list<ITrackClip*>{&midi, &noSound, &notLoaded, &plain, nullptr})
        EXPECT_FALSE(t.AddClip(clip, 10.0, true, 0));
    EXPECT_EQ(0, t.GetClipCount());
    EXPECT_EQ(0, midi.references + noSound.references + notLoaded.references);
    EXPECT_EQ(0, w.project.group->NumAtoms());
}

TEST(AudioTrackClips, TheTrackHoldsExactlyOneReferenceWhileTheClipIsOnIt)
{
    KindsWorld w;
    CAudioTrack& a = w.AddAudio();
    CAudioTrack& b = w.AddAudio();
    FakeAudioClip clip(1, 0, 500);
    ASSERT_TRUE(a.AddClip(&clip, 250.0, true, 0));
    EXPECT_EQ(1, clip.references);
    EXPECT_EQ(std::vector<bool>{true}, clip.undos);
    EXPECT_EQ(1, w.project.group->IsMember(clip.sound));
    EXPECT_EQ(a.GetEngineTrack()->GetTrackID(), static_cast<std::uint32_t>(clip.sound->GetTrackID()));
    // Moving to another track keeps the one reference.
    ASSERT_TRUE(b.AddClip(&clip, 300.0, false, 0));
    EXPECT_EQ(1, clip.references);
    EXPECT_EQ(b.GetEngineTrack()->GetTrackID(), static_cast<std::uint32_t>(clip.sound->GetTrackID()));
    b.RemoveClip(&clip, true);
    EXPECT_EQ(0, clip.references);
    EXPECT_EQ(0, w.project.group->IsMember(clip.sound));
    EXPECT_EQ((std::vector<bool>{true, false}), clip.undos);
    EXPECT_EQ(1, clip.previewStops);
    // Removing a clip that is not on the track releases nothing.
    b.RemoveClip(&clip, false);
    EXPECT_EQ(0, clip.references);
}

TEST(AudioTrackClips, ARecordingClipOnlyTakesItsStart)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    FakeAudioClip clip(1, 0, 500);
    clip.recording = true;
    clip.loaded = false;
    ASSERT_TRUE(t.AddClip(&clip, 1234.0, false, 0));
    EXPECT_EQ(0, w.project.group->IsMember(clip.sound));
    EXPECT_DOUBLE_EQ(1234.0, clip.sound->AbsoluteOffset());
    t.RemoveClip(&clip, false);
}

TEST(AudioTrackClips, CopyTakesLanesAndClipsLastToFirst)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    t.InsertLane(false, false, 1, false, -1, false, false);
    ASSERT_EQ(2, t.GetLaneCount());
    std::vector<std::unique_ptr<FakeAudioClip>> copies;
    FakeAudioClip first(1, 0, 100);
    FakeAudioClip second(2, 0, 100);
    first.copies = second.copies = &copies;
    ASSERT_TRUE(t.AddClip(&first, 100.0, false, 0));
    ASSERT_TRUE(t.AddClip(&second, 700.0, false, 1));
    t.SetTunerShown(true, false);

    std::unique_ptr<CTrack> copy(t.Clone());
    auto* c = dynamic_cast<CAudioTrack*>(copy.get());
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(2, c->GetLaneCount());
    ASSERT_EQ(2, c->GetClipCount());
    ASSERT_EQ(2u, copies.size());
    // Last to first: the second clip was copied first.
    EXPECT_EQ(102, copies[0]->GetClipID());
    EXPECT_EQ(1, c->FindLaneIndex(copies[0]->GetLaneID()));
    EXPECT_EQ(0, c->FindLaneIndex(copies[1]->GetLaneID()));
    EXPECT_EQ(1, copies[0]->references);
    EXPECT_TRUE(c->IsTunerShown());
    EXPECT_NE(t.GetEngineTrack(), c->GetEngineTrack());
    copy.reset();
    EXPECT_EQ(0, copies[0]->references);
    t.RemoveClip(&first, false);
    t.RemoveClip(&second, false);
}

TEST(AudioTrackClips, ClipsInRangeComeFromTheRootGroup)
{
    KindsWorld w;
    char pattern[] = "/tmp/pvkinds-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string wav = std::string(pattern) + "/one.wav";
    mixpass::writeWave(wav, 44100, 44100, [](int i) { return (i % 100) * 50; });
    CAudioTrack& t = w.AddAudio();
    FakeAudioClip early(1, 0, 1000);
    FakeAudioClip late(2, 5000, 1000);
    for (FakeAudioClip* clip : {&early, &late})
        ASSERT_EQ(1, clip->sound->EasyLoad(wav.c_str(), 1, 0));
    ASSERT_TRUE(t.AddClip(&early, 0.0, false, 0));
    ASSERT_TRUE(t.AddClip(&late, 5000.0, false, 0));
    late.muted = true;

    auto ids = [](const std::vector<std::pair<double, ITrackClip*>>& list) {
        std::vector<int> out;
        for (const auto& [start, clip] : list)
            out.push_back(clip->GetClipID());
        return out;
    };
    EXPECT_EQ(std::vector<int>{1}, ids(t.GetClipsInRange(100.0, 900.0, true)));
    EXPECT_EQ((std::vector<int>{1, 2}), ids(t.GetClipsInRange(0.0, 6000.0, true)));
    EXPECT_EQ(std::vector<int>{1}, ids(t.GetClipsInRange(0.0, 6000.0, false)));
    EXPECT_EQ(std::vector<int>{}, ids(t.GetClipsInRange(2000.0, 3000.0, true)));
    // A frozen track gives all its clips.
    t.frozen = true;
    EXPECT_EQ(2u, t.GetClipsInRange(2000.0, 3000.0, false).size());
    t.frozen = false;
    t.RemoveClip(&early, false);
    t.RemoveClip(&late, false);
    std::filesystem::remove_all(pattern);
}
