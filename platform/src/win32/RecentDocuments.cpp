#include "platform/win32/shellapi.h"


#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace
{
const char* const kBookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
const char* const kMimeNs = "http://www.freedesktop.org/standards/shared-mime-info";

std::mutex& ListLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<juce::XmlElement> ReadList(const juce::File& file)
{
    if (file.existsAsFile())
        if (auto xml = juce::XmlDocument::parse(file); xml != nullptr && xml->hasTagName("xbel"))
            return xml;
    auto xml = std::make_unique<juce::XmlElement>("xbel");
    xml->setAttribute("version", "1.0");
    xml->setAttribute("xmlns:bookmark", kBookmarkNs);
    xml->setAttribute("xmlns:mime", kMimeNs);
    return xml;
}

bool WriteList(const juce::File& file, const juce::XmlElement& xml)
{
    if (!file.getParentDirectory().createDirectory())
        return false;
    // replaceWithText writes a temporary file and moves it over the old one.
    return file.replaceWithText(xml.toString());
}

juce::String PathOf(const juce::XmlElement& bookmark)
{
    const juce::URL url(bookmark.getStringAttribute("href"));
    return url.isLocalFile() ? url.getLocalFile().getFullPathName() : juce::String();
}

// UTC with microseconds, as the desktop's own writers stamp entries.
juce::String Now()
{
    const juce::int64 ms = juce::Time::currentTimeMillis();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000) * 1000);
    return text;
}

juce::XmlElement* NewBookmark(const juce::File& target)
{
    auto* bookmark = new juce::XmlElement("bookmark");
    const juce::String now = Now();
    bookmark->setAttribute("href", juce::URL(target).toString(false));
    bookmark->setAttribute("added", now);
    bookmark->setAttribute("modified", now);
    bookmark->setAttribute("visited", now);
    auto* metadata = bookmark->createNewChildElement("info")->createNewChildElement("metadata");
    metadata->setAttribute("owner", "http://freedesktop.org");
    auto* applications = metadata->createNewChildElement("bookmark:applications");
    auto* application = applications->createNewChildElement("bookmark:application");
    const juce::String program = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileName();
    application->setAttribute("name", program);
    application->setAttribute("exec", "'" + program + " %u'");
    application->setAttribute("modified", now);
    application->setAttribute("count", 1);
    return bookmark;
}

// Entries newest first: by modification time, later entries of the file first on ties.
std::vector<juce::XmlElement*> Ordered(juce::XmlElement& xml)
{
    std::vector<juce::XmlElement*> entries;
    for (auto* bookmark : xml.getChildWithTagNameIterator("bookmark"))
        entries.insert(entries.begin(), bookmark);
    std::stable_sort(entries.begin(), entries.end(), [](const juce::XmlElement* a, const juce::XmlElement* b) {
        return a->getStringAttribute("modified") > b->getStringAttribute("modified");
    });
    return entries;
}
}

namespace pv::win32
{
std::string RecentDocumentsFile()
{
    if (const char* home = std::getenv("PALAVEEN_HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/data/recently-used.xbel";
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
        return std::string(data) + "/recently-used.xbel";
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
               .getChildFile(".local/share/recently-used.xbel")
               .getFullPathName()
               .toStdString();
}

std::vector<std::string> RecentDocuments()
{
    std::lock_guard<std::mutex> guard(ListLock());
    auto xml = ReadList(juce::File(RecentDocumentsFile()));
    std::vector<std::string> paths;
    for (auto* bookmark : Ordered(*xml))
        if (const juce::String path = PathOf(*bookmark); path.isNotEmpty())
            paths.push_back(path.toStdString());
    return paths;
}

bool RemoveRecentDocument(const std::string& path)
{
    std::lock_guard<std::mutex> guard(ListLock());
    const juce::File file(RecentDocumentsFile());
    auto xml = ReadList(file);
    for (auto* bookmark : Ordered(*xml))
        if (PathOf(*bookmark) == juce::String(path))
        {
            xml->removeChildElement(bookmark, true);
            return WriteList(file, *xml);
        }
    return false;
}
}

void SHAddToRecentDocs(UINT flags, LPCVOID path)
{
    std::lock_guard<std::mutex> guard(ListLock());
    const juce::File file(pv::win32::RecentDocumentsFile());
    auto xml = ReadList(file);
    if (path == nullptr)
    {
        xml->deleteAllChildElementsWithTagName("bookmark");
        WriteList(file, *xml);
        return;
    }
    juce::String text;
    if (flags == SHARD_PATHA)
        text = juce::String::fromUTF8(static_cast<const char*>(path));
    else if (flags == SHARD_PATHW)
        text = juce::String(static_cast<const wchar_t*>(path));
    else
        return;
    if (text.isEmpty() || !juce::File::isAbsolutePath(text))
        return;
    const juce::File target(text);
    for (auto* bookmark : Ordered(*xml))
        if (PathOf(*bookmark) == target.getFullPathName())
        {
            const juce::String now = Now();
            bookmark->setAttribute("modified", now);
            bookmark->setAttribute("visited", now);
            // Last in the file, so that it is newest also within the same second.
            xml->removeChildElement(bookmark, false);
            xml->addChildElement(bookmark);
            WriteList(file, *xml);
            return;
        }
    xml->addChildElement(NewBookmark(target));
    WriteList(file, *xml);
}
