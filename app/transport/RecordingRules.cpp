#include "RecordingRules.h"

#include "tonehub/tempo/TempoMap.h"
#include "fileutil/Log.h"
#include "utilities/FileSystemHelpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace transport
{
const char* RecordingFileExtension(int fileType)
{
    switch (fileType)
    {
    case kRecordWav:
        return "wav";
    case kRecordOgg:
        return "ogg";
    case kRecordFlac:
        return "flac";
    default:
        return nullptr;
    }
}

std::string CleanTrackNameForFile(const std::string& trackName)
{
    // The nine characters first, through the shared helper, then what a
    // POSIX name must not hold either.
    std::vector<char> cleaned(trackName.size() + 1, 0);
    ValidateFileName(trackName.c_str(), cleaned.data(), ' ');
    std::string name(cleaned.data());
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    std::size_t first = 0;
    while (first < name.size() && (name[first] == '.' || name[first] == ' '))
        ++first;
    std::size_t last = name.size();
    while (last > first && name[last - 1] == ' ')
        --last;
    return name.substr(first, last - first);
}

std::string NormaliseRecordingFolder(const std::string& folder)
{
    std::string path = folder;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path[0] != '/')
        return {};
    std::string out = "/";
    std::size_t pos = 1;
    while (pos <= path.size())
    {
        const std::size_t next = std::min(path.find('/', pos), path.size());
        const std::string part = path.substr(pos, next - pos);
        if (part == "." || part == "..")
            return {};
        if (!part.empty())
        {
            if (std::any_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
                return {};
            out += part;
            out += '/';
        }
        pos = next + 1;
    }
    return out;
}

bool MakeRecordingFileName(const std::string& folder, int trackIndex, const std::string& trackName, int fileType,
                           std::string& path, RecordingNameError* error)
{
    auto fail = [&](RecordingNameError why) {
        if (error)
            *error = why;
        path.clear();
        return false;
    };
    if (error)
        *error = RecordingNameError::None;
    const std::string dir = NormaliseRecordingFolder(folder);
    if (dir.empty())
        return fail(RecordingNameError::NoFolder);
    const char* extension = RecordingFileExtension(fileType);
    if (!extension)
        return fail(RecordingNameError::BadFileType);

    char number[16];
    std::snprintf(number, sizeof number, "%02d", trackIndex + 1);
    const std::string name = CleanTrackNameForFile(trackName);
    std::string component = name.empty() ? std::string(number) : std::string(number) + " " + name;
    // Room for the number mark " [nnnnnnnnnn]" and the extension, within one
    // component and within the whole path.
    const std::size_t tail = 13 + 1 + std::strlen(extension);
    const std::size_t pathRoom = MAX_PATH - 1 > dir.size() + tail ? MAX_PATH - 1 - dir.size() - tail : 0;
    const std::size_t room = std::min(kMaxRecordingNameBytes - tail, pathRoom);
    if (room < std::strlen(number))
        return fail(RecordingNameError::NameTooLong);
    if (component.size() > room)
    {
        // A long name is cut, never split inside a UTF-8 sequence.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(component[cut]) & 0xC0) == 0x80)
            --cut;
        component.resize(cut);
        while (!component.empty() && component.back() == ' ')
            component.pop_back();
    }

    const std::string candidate = dir + component + "." + extension;
    if (candidate.size() >= MAX_PATH)
        return fail(RecordingNameError::NameTooLong);
    char buffer[MAX_PATH] = {};
    std::memcpy(buffer, candidate.c_str(), candidate.size() + 1);
    if (!UniqueFileName(buffer, true, '-', true))
    {
        LogFmtA("Recording: Unable to create unique name %s", candidate.c_str());
        return fail(RecordingNameError::NotUnique);
    }
    path = buffer;
    // The numbering must not have left the folder.
    if (path.compare(0, dir.size(), dir) != 0 || path.find('/', dir.size()) != std::string::npos)
        return fail(RecordingNameError::NotUnique);
    return true;
}

WAVEFORMATEX BuildRecordingFormat(bool pluginOutput, DWORD mixerSampleRate, const WAVEFORMATEX& base,
                                  int inputChannels)
{
    WAVEFORMATEX format = base;
    if (pluginOutput)
    {
        format.wFormatTag = 3;
        format.nChannels = 2;
        format.nSamplesPerSec = mixerSampleRate;
        format.wBitsPerSample = 32;
    }
    format.nChannels = inputChannels > 1 ? 2 : 1;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    format.cbSize = 0;
    return format;
}

bool ComputeRecordingWindow(double x, bool looping, double loopStart, double loopEnd, bool punchOn,
                            double punchStart, double punchEnd, RecordingWindow& window)
{
    window = RecordingWindow{};
    if (looping)
    {
        if (x < loopStart || x >= loopEnd)
            x = loopStart;
        double r0 = loopStart;
        double r1 = loopEnd;
        if (punchOn)
        {
            if (punchEnd <= loopStart || punchStart >= loopEnd)
                return false;
            r0 = std::max(punchStart, loopStart);
            r1 = std::min(punchEnd, loopEnd);
        }
        window.leadOut = loopEnd - r1;
        if (x < r0)
        {
            window.delay = r0 - x;
            window.length = r1 - r0;
        }
        else if (x >= r1)
        {
            window.delay = (r0 - loopStart) + (loopEnd - x);
            window.length = r1 - r0;
        }
        else
        {
            window.delay = 0.0;
            window.length = r1 - x;
        }
        return true;
    }
    if (punchOn)
    {
        if (x >= punchEnd)
            return false;
        if (x < punchStart)
        {
            window.delay = punchStart - x;
            window.length = punchEnd - punchStart;
        }
        else
            window.length = punchEnd - x;
        return true;
    }
    return true;
}

void ComputePunchRecordRange(bool punchShown, double punchStartReal, double punchEndReal, bool looping,
                             double loopStartReal, double loopEndReal, double& start, double& end)
{
    if (!punchShown && !looping)
    {
        start = end = -1.0;
        return;
    }
    start = 0.0;
    end = -1.0;
    if (punchShown)
    {
        start = punchStartReal;
        end = punchEndReal;
    }
    if (looping)
    {
        start = std::max(start, loopStartReal);
        end = end < 0.0 ? loopEndReal : std::min(end, loopEndReal);
    }
}

double ComputeCountInLeadIn(TempoMap& tempo, double t, bool looping, double loopStartAdj, double loopEndAdj,
                            int measures)
{
    if (measures < 1)
        return 0.0;
    if (looping && (t < loopStartAdj || t >= loopEndAdj))
        t = loopStartAdj;
    const double r = tempo.GetRealTime(t);
    int measure = 1;
    int beat = 1;
    double fraction = 0.0;
    int numerator = 4;
    int denominator = 4;
    tempo.GetMeasureAndBeat(r + 0.5, &measure, &beat, &fraction, &numerator, &denominator);
    const double s = tempo.GetTimeAtMeasureAndBeat(measure - measures, 1, 0.0, &numerator, &denominator);
    return tempo.GetTempoAdjustedTime(r + 0.5) - tempo.GetTempoAdjustedTime(s);
}

int RecordingLaneFor(const LaneRuleInput& in)
{
    int lane;
    if (in.recordMode == 2)
        lane = in.selectedLane;
    else if (in.looping)
        lane = in.freeLane;
    else if (in.caretOnTrack)
        lane = in.caretLane;
    else if (in.caretTrackIndex > in.trackIndex)
        lane = in.selectedLane;
    else
        lane = 0;
    const int last = std::max(in.laneCount, 1) - 1;
    return std::clamp(lane, 0, last);
}

bool WavRecordingTooLarge(int blockAlign, int sampleRate, double recordedMs, std::uint64_t limit)
{
    if (blockAlign <= 0 || sampleRate <= 0 || recordedMs <= 0.0)
        return false;
    const std::uint64_t bytesPerSecond = static_cast<std::uint64_t>(blockAlign) * static_cast<std::uint64_t>(sampleRate);
    const std::uint64_t recorded = static_cast<std::uint64_t>(static_cast<double>(bytesPerSecond) * recordedMs * 0.001);
    const std::uint64_t margin = 5ull * bytesPerSecond;
    if (margin >= limit)
        return true;
    return recorded > limit - margin;
}
} // namespace transport
