// The sample buffer's pitch-editor hooks without a pitch editor: stored edit
// identifiers survive a load and a save unchanged, the ID counters skip 0,
// and the sample reader's requests are served from the file.
#include "fileutil/CMemObj.h"
#include "tonehub/sounds/CPCMBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The eight bytes a project record holds for a sound's pitch edits:
// audio source ID, then modification ID, little-endian.
std::string storedRecord(std::uint32_t source, std::uint32_t modification)
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i)
    {
        bytes[static_cast<size_t>(i)] = static_cast<char>(source >> (8 * i));
        bytes[static_cast<size_t>(4 + i)] = static_cast<char>(modification >> (8 * i));
    }
    return bytes;
}

std::uint32_t le32(const std::string& bytes, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// A memory stream that counts the seeks made on it.
class CountingStream : public CMemObj
{
public:
    int Seek(std::int64_t offset, int origin) override
    {
        ++seeks;
        return CMemObj::Seek(offset, origin);
    }
    int seeks = 0;
};

WAVEFORMATEX pcm16(WORD channels)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(2 * channels);
    f.nAvgBytesPerSec = 44100u * f.nBlockAlign;
    return f;
}
} // namespace

TEST(PitchEditorHooks, StoredEditIdentifiersSurviveALoadAndASave)
{
    const std::string records[] = {storedRecord(1, 1), storedRecord(7, 42), storedRecord(0xFFFFFFFEu, 0x80000001u),
                                   storedRecord(0, 9)};
    for (const std::string& record : records)
    {
        CPCMBuffer buffer;
        // The project's load hands the stored identifiers over; there is no editor to open.
        EXPECT_FALSE(buffer.InitializeMelodyne(nullptr, le32(record, 0), le32(record, 4)));
        EXPECT_FALSE(buffer.IsMelodyne());
        EXPECT_EQ(buffer.GetMelodyne(), nullptr);
        // The project's save writes back what the buffer reports.
        EXPECT_EQ(storedRecord(buffer.GetMelodyneAudioSourceID(), buffer.GetMelodyneModificationID()), record);
        // Nothing the editor would do changes them.
        EXPECT_TRUE(buffer.ResetMelodyne());
        EXPECT_TRUE(buffer.UpdateMelodyneTrim());
        EXPECT_TRUE(buffer.UpdateMelodyneTempoTimeSignature());
        buffer.MelodyneFinishLoad();
        EXPECT_FALSE(buffer.GetMelodyneNoteData(nullptr, 120.0f));
        EXPECT_FALSE(buffer.DestroyMelodyne(true)); // kept for undo
        EXPECT_EQ(storedRecord(buffer.GetMelodyneAudioSourceID(), buffer.GetMelodyneModificationID()), record);
    }

    // A buffer without stored edits reports none.
    CPCMBuffer plain;
    EXPECT_EQ(plain.GetMelodyneModificationID(), 0u);
    EXPECT_EQ(plain.GetMelodyneAudioSourceID(), 0u);
    EXPECT_FALSE(plain.InitializeMelodyne(nullptr, 0, 0));
    EXPECT_EQ(plain.GetMelodyneModificationID(), 0u);
}

TEST(PitchEditorHooks, ANewBufferTakesTheEditsOverAndCopiesStartWithout)
{
    CPCMBuffer old;
    old.InitializeMelodyne(nullptr, 3, 17);
    CPCMBuffer copy(old);
    EXPECT_EQ(copy.GetMelodyneModificationID(), 0u);

    CPCMBuffer replacement;
    EXPECT_FALSE(replacement.InitializeMelodyne(&old, 0, 0));
    EXPECT_FALSE(old.DestroyMelodyne(false));
    EXPECT_EQ(old.GetMelodyneModificationID(), 0u);
    EXPECT_EQ(old.GetMelodyneAudioSourceID(), 0u);
    EXPECT_EQ(replacement.GetMelodyneAudioSourceID(), 3u);
    EXPECT_EQ(replacement.GetMelodyneModificationID(), 17u);
}

TEST(PitchEditorHooks, IdentifierCountersSkipZero)
{
    const unsigned savedModification = CPCMBuffer::GetNextMelodyneModificationID();
    const unsigned savedSource = CPCMBuffer::GetNextMelodyneAudioSourceID();

    CPCMBuffer::SetNextMelodyneModificationID(0xFFFFFFFFu);
    EXPECT_EQ(CPCMBuffer::GetNextMelodyneModificationID(), 0xFFFFFFFFu);
    EXPECT_EQ(CPCMBuffer::TakeNextMelodyneModificationID(), 0xFFFFFFFFu);
    EXPECT_EQ(CPCMBuffer::TakeNextMelodyneModificationID(), 1u);
    EXPECT_EQ(CPCMBuffer::GetNextMelodyneModificationID(), 2u);

    CPCMBuffer::SetNextMelodyneAudioSourceID(41);
    EXPECT_EQ(CPCMBuffer::TakeNextMelodyneAudioSourceID(), 41u);
    EXPECT_EQ(CPCMBuffer::GetNextMelodyneAudioSourceID(), 42u);
    CPCMBuffer::SetNextMelodyneAudioSourceID(0);
    EXPECT_EQ(CPCMBuffer::GetNextMelodyneAudioSourceID(), 1u);

    CPCMBuffer::SetNextMelodyneModificationID(savedModification);
    CPCMBuffer::SetNextMelodyneAudioSourceID(savedSource);
}

TEST(PitchEditorHooks, SampleReadsFromTheFile)
{
    // 1000 stereo frames: left = frame number, right = -frame number.
    std::vector<std::int16_t> samples(2000);
    for (int i = 0; i < 1000; ++i)
    {
        samples[static_cast<size_t>(2 * i)] = static_cast<std::int16_t>(i);
        samples[static_cast<size_t>(2 * i + 1)] = static_cast<std::int16_t>(-i);
    }
    auto* stream = new CountingStream();
    stream->Create();
    stream->Write(samples.data(), static_cast<int>(samples.size() * 2));
    stream->SetDataOffsets(0, static_cast<std::int64_t>(samples.size() * 2));

    CPCMBuffer buffer;
    buffer.SetFormat(pcm16(2));
    buffer.SetRefObj(stream);

    std::vector<float> left(100, 9.0f), right(100, 9.0f);
    float* channels[2] = {left.data(), right.data()};
    auto sampleAt = [](int frame) { return static_cast<float>(frame / 32767.0); };

    const int before = stream->seeks;
    ASSERT_TRUE(buffer.MelodyneRead(0, 100, channels));
    EXPECT_FLOAT_EQ(left[99], sampleAt(99));
    EXPECT_FLOAT_EQ(right[99], static_cast<float>(-99 / 32768.0));
    ASSERT_TRUE(buffer.MelodyneRead(100, 100, channels)); // continues: no second seek
    EXPECT_FLOAT_EQ(left[0], sampleAt(100));
    EXPECT_EQ(stream->seeks - before, 1);
    ASSERT_TRUE(buffer.MelodyneRead(500, 10, channels)); // elsewhere: a seek
    EXPECT_FLOAT_EQ(left[0], sampleAt(500));
    EXPECT_EQ(stream->seeks - before, 2);

    // A request past the end gives what there is and silence after it.
    std::fill(left.begin(), left.end(), 9.0f);
    ASSERT_TRUE(buffer.MelodyneRead(990, 20, channels));
    EXPECT_FLOAT_EQ(left[9], sampleAt(999));
    EXPECT_EQ(left[10], 0.0f);
    EXPECT_EQ(left[19], 0.0f);
    EXPECT_EQ(left[20], 9.0f);
    // Nothing to read, or nothing asked.
    EXPECT_FALSE(buffer.MelodyneRead(1000, 10, channels));
    EXPECT_FALSE(buffer.MelodyneRead(0, 0, channels));
    EXPECT_FALSE(buffer.MelodyneRead(0, 10, nullptr));

    // A mono format fills only the first channel.
    CPCMBuffer mono;
    mono.SetFormat(pcm16(1));
    mono.SetRefObj(stream);
    std::fill(right.begin(), right.end(), 9.0f);
    ASSERT_TRUE(mono.MelodyneRead(1, 2, channels));
    EXPECT_EQ(left[0], 0.0f); // samples 1 and 2 of the stream: -0 and 1
    EXPECT_FLOAT_EQ(left[1], sampleAt(1));
    EXPECT_EQ(right[0], 9.0f);

    buffer.SetRefObj(nullptr);
    mono.SetRefObj(nullptr);
    CRefObj* holder = stream;
    DeleteRefObject(&holder);
}
