#include "DropFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
std::string LowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

TDropFileKind KindOfExtension(const std::string& ext)
{
    static const char* const audio[] = {".wav", ".mp3", ".ogg", ".wma", ".flac", ".aif", ".aiff"};
    static const char* const images[] = {".jpg", ".jpeg", ".png", ".gif", ".tif", ".tiff"};
    static const char* const video[] = {".wmv", ".avi", ".mp4"};
    for (const char* e : audio)
        if (ext == e)
            return TDropFileKind::Audio;
    for (const char* e : images)
        if (ext == e)
            return TDropFileKind::StillImage;
    for (const char* e : video)
        if (ext == e)
            return TDropFileKind::Video;
    if (ext == ".mid" || ext == ".midi")
        return TDropFileKind::MIDI;
    if (ext == ".plv10")
        return TDropFileKind::Project;
    if (ext == ".dll" || ext == ".so" || ext == ".vst3")
        return TDropFileKind::LinuxPlugin; // decided by the content
    return TDropFileKind::Unknown;
}

// The kind the first bytes of a file show (Unknown when they show none).
TDropFileKind KindOfContent(const std::array<unsigned char, 16>& b, std::size_t n)
{
    auto is = [&](std::size_t at, const char* text) {
        const std::size_t len = std::strlen(text);
        return n >= at + len && std::memcmp(b.data() + at, text, len) == 0;
    };
    if (is(0, "RIFF") && is(8, "WAVE"))
        return TDropFileKind::Audio;
    if (is(0, "RIFF") && is(8, "AVI "))
        return TDropFileKind::Video;
    if (is(0, "RIFF") && is(8, "PLC3"))
        return TDropFileKind::Project;
    if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC")))
        return TDropFileKind::Audio;
    if (is(0, "fLaC") || is(0, "OggS") || is(0, "ID3") || (n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0))
        return TDropFileKind::Audio;
    if (is(0, "MThd"))
        return TDropFileKind::MIDI;
    if ((n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) || is(1, "PNG") || is(0, "GIF8") || is(0, "II*") ||
        (is(0, "MM") && n >= 4 && b[2] == 0 && b[3] == 42))
        return TDropFileKind::StillImage;
    if (is(4, "ftyp"))
        return TDropFileKind::Video;
    static const unsigned char asf[] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11};
    if (n >= 8 && std::memcmp(b.data(), asf, 8) == 0)
        return TDropFileKind::Video; // also WMA audio: the extension decides
    if (is(0, "\x7F" "ELF"))
        return TDropFileKind::LinuxPlugin;
    if (is(0, "MZ"))
        return TDropFileKind::WindowsPlugin;
    return TDropFileKind::Unknown;
}
} // namespace

TDropFileKind ClassifyDroppedFile(const std::string& path)
{
    std::error_code error;
    const std::string ext = LowerExtension(path);
    // A VST 3 bundle is a folder.
    if (fs::is_directory(path, error))
    {
        if (ext != ".vst3")
            return TDropFileKind::Unknown;
        for (const auto& entry : fs::recursive_directory_iterator(path, error))
            if (entry.is_regular_file(error) && entry.path().extension() == ".so")
                return ClassifyDroppedFile(entry.path().string()) == TDropFileKind::LinuxPlugin
                           ? TDropFileKind::LinuxPlugin
                           : TDropFileKind::Mismatch;
        return TDropFileKind::WindowsPlugin; // a bundle without a Linux binary
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return TDropFileKind::Unknown;
    std::array<unsigned char, 16> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    const TDropFileKind byName = KindOfExtension(ext);
    const TDropFileKind byContent = KindOfContent(bytes, n);
    if (byName == TDropFileKind::Unknown)
        return TDropFileKind::Unknown;
    if (byName == TDropFileKind::LinuxPlugin)
        return byContent == TDropFileKind::LinuxPlugin || byContent == TDropFileKind::WindowsPlugin
                   ? byContent
                   : TDropFileKind::Mismatch;
    if (byName == TDropFileKind::Audio && ext == ".wma" && byContent == TDropFileKind::Video)
        return TDropFileKind::Audio;
    return byContent == byName ? byName : TDropFileKind::Mismatch;
}
