#include "PresetFileHelpers.h"

#include "platform/text.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace presetfiles
{
juce::String FromNarrow(const char* text)
{
    if (text == nullptr)
        return {};
    const std::u16string wide = pv::ToUtf16(text, GetCurrentCodePage());
    using Unit = juce::CharPointer_UTF16::CharType;
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const Unit*>(wide.c_str())));
}

std::string ToNarrow(const juce::String& text)
{
    const juce::CharPointer_UTF16 wide = text.toUTF16();
    const std::u16string_view units(reinterpret_cast<const char16_t*>(wide.getAddress()));
    return pv::FromUtf16(units, GetCurrentCodePage());
}

void CopyToNarrow(const juce::String& text, char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return;
    pv::CopyBounded(out, size, ToNarrow(text));
}

bool IsUsableName(const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsChar(0);
}

bool IsPlainFileName(const juce::String& name)
{
    return IsUsableName(name) && !name.containsAnyOf("/\\");
}

juce::String WithSeparator(const juce::String& path)
{
    return path.endsWithChar('/') || path.endsWithChar('\\') ? path : path + "/";
}

juce::File FileAt(const juce::String& path)
{
    if (juce::File::isAbsolutePath(path))
        return juce::File(path);
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

std::vector<juce::File> ListFolder(const juce::File& folder, bool folders)
{
    std::vector<juce::File> out;
    if (!folder.isDirectory())
        return out;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(folder, false, "*",
                                       folders ? juce::File::findDirectories : juce::File::findFiles))
        out.push_back(entry.getFile());
    std::sort(out.begin(), out.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return out;
}

bool EndsWithIgnoringCase(const juce::String& name, const juce::String& suffix)
{
    return name.endsWithIgnoreCase(suffix);
}

bool WriteAtomically(const juce::File& target, const std::function<bool(juce::OutputStream&)>& write)
{
    const juce::String suffix = juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    const juce::File temp = target.getSiblingFile(target.getFileName() + ".tmp-" + suffix);
    bool ok = false;
    {
        juce::FileOutputStream out(temp, 16384);
        if (out.openedOk())
        {
            ok = write(out);
            out.flush();
            ok = ok && out.getStatus().wasOk();
        }
    }
    // rename() replaces the target in one step.
    if (ok)
        ok = std::rename(temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!ok)
        temp.deleteFile();
    return ok;
}

bool MoveToTrash(const juce::File& file)
{
    const juce::File trash("~/.local/share/Trash/files");
    if (!juce::File("~/.Trash").isDirectory() && !trash.isDirectory())
        trash.createDirectory();
    return file.moveToTrash();
}

juce::Uuid UuidFromGUID(const GUID& guid)
{
    juce::uint8 raw[16];
    raw[0] = static_cast<juce::uint8>(guid.Data1 >> 24);
    raw[1] = static_cast<juce::uint8>(guid.Data1 >> 16);
    raw[2] = static_cast<juce::uint8>(guid.Data1 >> 8);
    raw[3] = static_cast<juce::uint8>(guid.Data1);
    raw[4] = static_cast<juce::uint8>(guid.Data2 >> 8);
    raw[5] = static_cast<juce::uint8>(guid.Data2);
    raw[6] = static_cast<juce::uint8>(guid.Data3 >> 8);
    raw[7] = static_cast<juce::uint8>(guid.Data3);
    std::memcpy(raw + 8, guid.Data4, 8);
    return juce::Uuid(raw);
}

GUID GUIDFromUuid(const juce::Uuid& uuid)
{
    const juce::uint8* raw = uuid.getRawData();
    GUID guid{};
    guid.Data1 = (static_cast<DWORD>(raw[0]) << 24) | (static_cast<DWORD>(raw[1]) << 16) |
                 (static_cast<DWORD>(raw[2]) << 8) | raw[3];
    guid.Data2 = static_cast<WORD>((raw[4] << 8) | raw[5]);
    guid.Data3 = static_cast<WORD>((raw[6] << 8) | raw[7]);
    std::memcpy(guid.Data4, raw + 8, 8);
    return guid;
}

juce::String GUIDToText(const GUID& guid)
{
    return UuidFromGUID(guid).toString();
}

GUID GUIDFromText(const juce::String& text)
{
    return GUIDFromUuid(juce::Uuid(text));
}
} // namespace presetfiles
