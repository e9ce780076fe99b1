// Audio clip processing: the selection commands (normalise, lock, mute, quick
// fades, channels) and reversing a clip into a new 32-bit float file of the
// project folder. New files get one safe name component and a number that
// only grows, so no existing file is ever overwritten; a failed step leaves
// the project as it was and removes what it wrote.
#include "ProjectEditor.h"

#include "CAudioClip.h"
#include "CClip.h"
#include "CTrack.h"
#include "UndoSets.h"

#include "text/GuiUtilities.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CRefObject.h"
#include "utilities/LanguageStrings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace
{
std::atomic<int> g_uniqueNameCounter{0};

constexpr DWORD kWaveForm = MakeChunkID('W', 'A', 'V', 'E');
constexpr DWORD kFmtChunk = MakeChunkID('f', 'm', 't', ' ');
constexpr DWORD kDataChunk = MakeChunkID('d', 'a', 't', 'a');

CAudioClip* AudioOf(CClip* clip)
{
    return clip != nullptr && clip->GetKind() == kClipAudio ? dynamic_cast<CAudioClip*>(clip) : nullptr;
}

// The 18-byte "fmt " of 32-bit IEEE float.
std::vector<std::uint8_t> FloatFormat(int channels, int rate)
{
    std::vector<std::uint8_t> fmt(18, 0);
    auto put16 = [&](int at, unsigned v) {
        fmt[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v & 0xFF);
        fmt[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    auto put32 = [&](int at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    const unsigned blockAlign = static_cast<unsigned>(channels) * 4;
    put16(0, 3); // IEEE float
    put16(2, static_cast<unsigned>(channels));
    put32(4, static_cast<unsigned>(rate));
    put32(8, blockAlign * static_cast<unsigned>(rate));
    put16(12, blockAlign);
    put16(14, 32);
    put16(16, 0);
    return fmt;
}

// A RIFF WAVE writer over a new file: "fmt ", then "data" as a stream.
class FloatWaveWriter
{
public:
    FloatWaveWriter(const std::string& path, int channels, int rate) : file(new CFileObj())
    {
        ok = file->Create(path.c_str()) != 0 && riff.Create(file, kWaveForm) != 0;
        const auto fmt = FloatFormat(channels, rate);
        ok = ok && riff.WriteSubChunk(kFmtChunk, fmt.data(), static_cast<DWORD>(fmt.size())) != 0;
        ok = ok && riff.StartWriteStream(kDataChunk) != 0;
    }
    ~FloatWaveWriter()
    {
        Finish();
        CRefObj* holder = file;
        DeleteRefObject(&holder);
    }
    bool Write(const void* data, int bytes)
    {
        ok = ok && riff.WriteStreamData(data, bytes) == bytes;
        return ok;
    }
    bool Finish()
    {
        if (!finished)
        {
            finished = true;
            ok = ok && riff.EndWriteStream() != 0;
            riff.Close();
            file->Close();
        }
        return ok;
    }

private:
    CFileObj* file;
    CRIFF riff;
    bool ok = false;
    bool finished = false;
};
} // namespace

std::string CProjectEditor::SafeNameComponent(const std::string& name)
{
    std::string out;
    for (unsigned char ch : name)
        out.push_back(ch < 32 || ch == '/' || ch == '\\' || std::strchr(":*?\"<>|", ch) != nullptr
                          ? '_'
                          : static_cast<char>(ch));
    // No "." or ".." and no hidden name.
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(out.begin());
    while (!out.empty() && (out.back() == '.' || out.back() == ' '))
        out.pop_back();
    if (out.size() > 200)
        out.resize(200);
    return out.empty() ? std::string("Clip") : out;
}

std::string CProjectEditor::NumberedFileName(const std::string& folder, const std::string& stem, const char* extension)
{
    for (int tries = 0; tries < 100000; ++tries)
    {
        const int n = ++g_uniqueNameCounter;
        const fs::path path = fs::path(folder) / (stem + " [" + std::to_string(n) + "]" + extension);
        std::error_code error;
        if (!fs::exists(path, error) && !error)
            return path.string();
    }
    return {};
}

// ---- commands over the selected clips ----

void CProjectEditor::NormalizeSelectedClips(bool on)
{
    LogFmtA("CProject::NormalizeSelectedClips() ENTER");
    bool opened = false;
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
    {
        CAudioClip* audio = AudioOf(clip);
        CPCMSound* sound = audio != nullptr ? audio->GetSound() : nullptr;
        if (sound == nullptr || audio->IsRecording() || audio->normalized == on)
            continue;
        if (!opened)
            opened = NewUndoSet(m_undo, "UNDO_NormalizeClips") || true;
        audio->SaveUndoState();
        audio->SetNormalized(on, false);
        audio->AddUndo(false, nullptr, true);
    }
    LogFmtA("CProject::NormalizeSelectedClips() EXIT");
}

void CProjectEditor::LockSelectedClips(bool lock)
{
    LogFmtA("CProject::LockSelectedClips() ENTER");
    NewUndoSet(m_undo, "UNDO_LockSelClips");
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
        if (clip->IsLocked() != lock)
        {
            clip->SaveUndoState();
            clip->SetLocked(lock, false);
            clip->AddUndo(false, nullptr, true);
        }
    LogFmtA("CProject::LockSelectedClips() EXIT");
}

void CProjectEditor::MuteSelectedClips(bool mute)
{
    LogFmtA("CProject::MuteSelectedClips() ENTER");
    NewUndoSet(m_undo, "UNDO_MuteClips");
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
        if (clip->IsMuted() != mute)
        {
            clip->SaveUndoState();
            clip->SetMuted(mute, false, true);
            clip->AddUndo(false, nullptr, true);
        }
    LogFmtA("CProject::MuteSelectedClips() EXIT");
}

void CProjectEditor::QuickFadeSelectedClips(bool fadeIn, bool on)
{
    NewUndoSet(m_undo, fadeIn ? "UNDO_ClipQuickFadeIn" : "UNDO_ClipQuickFadeOut");
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
    {
        CAudioClip* audio = AudioOf(clip);
        CPCMSound* sound = audio != nullptr ? audio->GetSound() : nullptr;
        if (sound == nullptr || (fadeIn ? sound->UsingQuickFadeIn() : sound->UsingQuickFadeOut()) == on)
            continue;
        audio->SaveUndoState();
        audio->SetQuickFade(fadeIn, on, false);
        audio->AddUndo(false, nullptr, true);
        audio->Repaint();
    }
}

bool CProjectEditor::SelectionHasQuickFade(bool fadeIn) const
{
    bool any = false;
    for (CClip* clip : m_selectedClips)
    {
        CAudioClip* audio = AudioOf(clip);
        CPCMSound* sound = audio != nullptr ? audio->GetSound() : nullptr;
        if (sound == nullptr)
            continue;
        if (!(fadeIn ? sound->UsingQuickFadeIn() : sound->UsingQuickFadeOut()))
            return false;
        any = true;
    }
    return any;
}

void CProjectEditor::SetSelectClipChannelFlags(int flags)
{
    // A stereo clip always keeps a channel playing.
    if ((flags & 3) == 0)
        return;
    NewUndoSet(m_undo, "UNDO_ClipChannels");
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
    {
        CAudioClip* audio = AudioOf(clip);
        CPCMSound* sound = audio != nullptr ? audio->GetSound() : nullptr;
        tWAVEFORMATEX format{};
        if (sound == nullptr || sound->GetFormat(&format) == 0 || format.nChannels != 2 ||
            sound->GetChannelFlags() == (flags & 3))
            continue;
        audio->SaveUndoState();
        sound->SetChannelFlags(flags & 3);
        audio->AddUndo(false, nullptr, true);
        audio->Repaint();
    }
}

void CProjectEditor::SetSelectClipPhase(int phase)
{
    LogFmtA("CProject::SetSelectClipPhase() ENTER");
    phase &= 3;
    bool opened = false;
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
    {
        CAudioClip* audio = AudioOf(clip);
        if (audio == nullptr || audio->GetSound() == nullptr || audio->GetSound()->GetClipBuffer() == nullptr ||
            audio->GetPhaseInvertFlags() == phase)
            continue;
        if (!opened)
            opened = NewUndoSet(m_undo, "UNDO_InvertClipPhase") || true;
        audio->SaveUndoState();
        audio->SetPhaseInvertFlags(phase, false);
        audio->AddUndo(false, nullptr, true);
    }
    LogFmtA("CProject::SetSelectClipPhase() EXIT");
}

// ---- new files from a clip ----

bool CProjectEditor::CreateCroppedAudioFile(CClip* clip, const std::string& path)
{
    CAudioClip* audio = AudioOf(clip);
    const char* source = audio != nullptr ? audio->GetFilePath() : nullptr;
    LogFmtA("CProject::CreateCroppedAudioFile on %s - Enter", clip != nullptr ? clip->GetClipName() : "");
    if (source == nullptr || *source == '\0' || path.empty())
        return false;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(
        formats.createReaderFor(juce::File(juce::String::fromUTF8(source))));
    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0.0)
        return false;
    const int channels = static_cast<int>(reader->numChannels);
    const double rate = reader->sampleRate;
    // The part the clip shows: its crop offset for its length, in the file's own time.
    const double offsetMs = std::max(0.0, clip->GetVirtualTimeStart());
    const double lengthMs = std::max(0.0, clip->GetLength() * std::max(clip->GetRate(), 1e-9));
    const auto first = static_cast<juce::int64>(offsetMs * rate / 1000.0 + 0.5);
    const auto count = std::min<juce::int64>(static_cast<juce::int64>(lengthMs * rate / 1000.0 + 0.5),
                                            reader->lengthInSamples - first);
    if (count <= 0)
        return false;
    bool ok = true;
    {
        FloatWaveWriter writer(path, channels, static_cast<int>(rate + 0.5));
        juce::AudioBuffer<float> block(channels, 4096);
        std::vector<float> interleaved(static_cast<std::size_t>(channels) * 4096);
        for (juce::int64 done = 0; ok && done < count; done += 4096)
        {
            const int n = static_cast<int>(std::min<juce::int64>(4096, count - done));
            ok = reader->read(&block, 0, n, first + done, true, true);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    interleaved[static_cast<std::size_t>(i * channels + c)] = block.getSample(c, i);
            ok = ok && writer.Write(interleaved.data(), n * channels * 4);
        }
        ok = writer.Finish() && ok;
    }
    if (!ok)
    {
        std::error_code error;
        fs::remove(path, error);
    }
    LogFmtA("CProject::CreateCroppedAudioFile - Exit");
    return ok;
}

bool CProjectEditor::ReverseFloatWaveFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    auto u32 = [](const char* p) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[0])) |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[1])) << 8 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[2])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[3])) << 24;
    };
    char header[12];
    if (!in.read(header, 12) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int tag = 0;
    std::int64_t dataStart = -1;
    std::int64_t dataSize = 0;
    const auto fileSize = static_cast<std::int64_t>(fs::file_size(from));
    while (dataStart < 0)
    {
        char chunk[8];
        if (!in.read(chunk, 8))
            return false;
        const std::int64_t size = u32(chunk + 4);
        const std::int64_t at = in.tellg();
        if (at + size > fileSize)
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            char fmt[16];
            in.read(fmt, 16);
            tag = static_cast<std::uint8_t>(fmt[0]) | static_cast<std::uint8_t>(fmt[1]) << 8;
            channels = static_cast<std::uint8_t>(fmt[2]) | static_cast<std::uint8_t>(fmt[3]) << 8;
            rate = static_cast<int>(u32(fmt + 4));
            bits = static_cast<std::uint8_t>(fmt[14]) | static_cast<std::uint8_t>(fmt[15]) << 8;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            dataStart = at;
            dataSize = size;
            break;
        }
        in.seekg(at + size + (size & 1));
    }
    if (tag != 3 || bits != 32 || channels < 1 || rate <= 0)
        return false;
    const std::int64_t frameBytes = static_cast<std::int64_t>(channels) * 4;
    dataSize -= dataSize % frameBytes;
    FloatWaveWriter writer(to, channels, rate);
    // Blocks of 512 frames from the end; the frames of each block reversed.
    std::vector<char> block(static_cast<std::size_t>(512 * frameBytes));
    std::vector<char> reversed(block.size());
    std::int64_t position = dataSize;
    while (position > 0)
    {
        const std::int64_t bytes = std::min<std::int64_t>(position, 512 * frameBytes);
        position -= bytes;
        in.seekg(dataStart + position);
        if (!in.read(block.data(), bytes))
            return false;
        const std::int64_t frames = bytes / frameBytes;
        for (std::int64_t f = 0; f < frames; ++f)
            std::memcpy(reversed.data() + f * frameBytes, block.data() + (frames - 1 - f) * frameBytes,
                        static_cast<std::size_t>(frameBytes));
        if (!writer.Write(reversed.data(), static_cast<int>(bytes)))
            return false;
    }
    return writer.Finish();
}

CClip* CProjectEditor::CreateReverseAudioClip(CClip* clip)
{
    LogFmtA("CProject::CreateReverseAudioClip on %s - Enter", clip != nullptr ? clip->GetClipName() : "");
    CAudioClip* audio = AudioOf(clip);
    if (audio == nullptr)
        return nullptr;
    CTrack* track = clip->GetTrack();
    if (track == nullptr)
    {
        LogFmtA("Error in CProject::CreateReverseAudioClip - clip has no track!! return NULL");
        return nullptr;
    }
    const std::string name = SafeNameComponent(clip->GetClipName());
    std::error_code error;
    const fs::path tempFolder = fs::temp_directory_path(error);
    const std::string temp = NumberedFileName(tempFolder.string(), name, ".wav");
    const std::string reversedPath = m_projectFolder.empty() ? std::string()
                                                             : NumberedFileName(m_projectFolder, name + " Reversed", ".wav");
    bool ok = !temp.empty() && !reversedPath.empty() && CreateCroppedAudioFile(clip, temp) &&
              ReverseFloatWaveFile(temp, reversedPath);
    fs::remove(temp, error);

    CAudioClip* reversed = nullptr;
    if (ok)
    {
        reversed = new CAudioClip();
        reversed->IncrementRefCount();
        ok = reversed->LoadFromFile(reversedPath.c_str(), false, false, true);
    }
    if (ok)
    {
        NewUndoSet(m_undo, "UNDO_ReverseClip");
        m_newRecordingFiles.push_back(reversedPath);
        reversed->SetName(clip->GetClipName(), false);
        reversed->SetGroup(clip->GetGroup());
        const double start = clip->GetStartTime(false);
        const int lane = std::max(0, track->FindLaneIndex(clip->GetLaneID()));
        AddClipSelectionUndo(false);
        RemoveClip(clip, true);
        track->AddClip(reversed, start, true, lane);
        SelectClip(reversed, false);
        AddClipSelectionUndo(true);
        UpdateAutoCrossfades(track, reversed->GetTempoAdjustedStart(), reversed->GetTempoAdjustedEnd(), nullptr, false,
                             true);
    }
    else
    {
        if (!reversedPath.empty())
            fs::remove(reversedPath, error);
        if (m_hooks.showError)
        {
            char format[512] = {};
            LoadCheckedFormat("Err_CouldNotCreateFile_Body", "s", "The file %s could not be created.", format,
                              sizeof format);
            char body[2048] = {};
            std::snprintf(body, sizeof body, format, reversedPath.c_str());
            m_hooks.showError("Err_CouldNotCreateFile_Title", body);
        }
    }
    CClip* result = ok ? reversed : nullptr;
    DeleteMyObject(reversed);
    LogFmtA("CProject::CreateReverseAudioClip - Exit");
    return result;
}
