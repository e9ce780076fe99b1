#include "fileutil/Log.h"

#include "TestEnv.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// "HH:MM:SS [mmm mils] : text" with the milliseconds right-aligned in three places.
const std::regex kLine(R"(^([01]\d|2[0-3]):([0-5]\d):([0-5]\d) \[(  \d| [1-9]\d|[1-9]\d\d) mils\] : (.*)$)");

class LogFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(mHome.path() + "/logs");
        mPath = mHome.path() + "/logs/Palaveen10-Log.txt";
    }
    void TearDown() override
    {
        LogDeinit();
        LogOn(1);
        SaveLogStringsInMemory(0);
    }

    std::string Bytes() const { return pvtest::readFile(mPath); }

    // The file's lines, each checked against the line format; returns their texts.
    std::vector<std::string> Texts() const
    {
        const std::string bytes = Bytes();
        std::vector<std::string> texts;
        size_t pos = 0;
        while (pos < bytes.size())
        {
            const size_t end = bytes.find("\r\n", pos);
            EXPECT_NE(std::string::npos, end) << "every line ends with CR LF";
            if (end == std::string::npos)
                break;
            const std::string line = bytes.substr(pos, end - pos);
            std::smatch m;
            EXPECT_TRUE(std::regex_match(line, m, kLine)) << line;
            texts.push_back(m.size() == 6 ? m[5].str() : line);
            pos = end + 2;
        }
        return texts;
    }

    pvtest::IsolatedHome mHome;
    std::string mPath;
};

int SecondOfDay(std::time_t t)
{
    struct tm local{};
    localtime_r(&t, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}
}

TEST_F(LogFile, NothingBeforeInitAndNothingForEmptyText)
{
    Log("too early");
    LogFmtA("too early %d", 1);
    LogFmtW(u"too early");
    EXPECT_FALSE(fs::exists(mPath));

    LogInit(mPath.c_str(), false);
    EXPECT_STREQ(mPath.c_str(), GetLogFilePath());
    EXPECT_FALSE(fs::exists(mPath)) << "LogInit does not touch the file";
    Log("");
    Log(nullptr);
    EXPECT_FALSE(fs::exists(mPath)) << "an empty text writes nothing";
    Log("first");
    EXPECT_EQ(std::vector<std::string>{"first"}, Texts());
}

TEST_F(LogFile, FirstLineEmptiesTheFileAndLinesCarryTheLocalTime)
{
    pvtest::writeFile(mPath, "an old run\r\n");
    LogInit(mPath.c_str(), false);
    EXPECT_EQ("an old run\r\n", Bytes());

    const std::time_t before = std::time(nullptr);
    Log("hello");
    LogFmtA("n=%d s=%s x=%04X", 5, "text", 0xBEEFu);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ((std::vector<std::string>{"hello", "n=5 s=text x=BEEF"}), Texts());

    const std::string first = Bytes().substr(0, 8);
    const int stamp = std::stoi(first.substr(0, 2)) * 3600 + std::stoi(first.substr(3, 2)) * 60 +
                      std::stoi(first.substr(6, 2));
    const int from = SecondOfDay(before), to = SecondOfDay(after);
    if (from <= to)
        EXPECT_TRUE(stamp >= from && stamp <= to) << first;
    else // across midnight
        EXPECT_TRUE(stamp >= from || stamp <= to) << first;
}

TEST_F(LogFile, SwitchingLoggingOffAndOn)
{
    LogInit(mPath.c_str(), false);
    Log("a");
    LogOn(0);
    EXPECT_EQ(0, LoggingNow());
    Log("dropped");
    LogFmtA("dropped %d", 2);
    LogTimeFor("dropped", 0, 1);
    LogOn(1);
    EXPECT_EQ(1, LoggingNow());
    LogOn(1);
    Log("b");
    EXPECT_EQ((std::vector<std::string>{"a", "Turning Logging OFF!", "Turning Logging ON!", "b"}), Texts());
}

TEST_F(LogFile, LinesParkedInMemoryDuringPlayback)
{
    LogInit(mPath.c_str(), false);
    Log("before");
    LogOn(0);
    SaveLogStringsInMemory(1);
    EXPECT_EQ(1, SavingLogStringsInMemory());
    Log("parked 1");
    LogFmtA("parked %d", 2);
    LogFmtW(u"parked %d", 3);
    EXPECT_EQ((std::vector<std::string>{"before", "Turning Logging OFF!"}), Texts());

    LogStringsInMemory();
    const std::vector<std::string> once = {"before", "Turning Logging OFF!", "parked 1", "parked 2", "parked 3"};
    EXPECT_EQ(once, Texts());
    LogStringsInMemory();
    EXPECT_EQ(8u, Texts().size()) << "the parked lines stay until they are thrown away";

    SaveLogStringsInMemory(0);
    const std::string bytes = Bytes();
    LogStringsInMemory();
    EXPECT_EQ(bytes, Bytes());
}

TEST_F(LogFile, LongMessagesAreCut)
{
    LogInit(mPath.c_str(), false);
    LogFmtA("%s", std::string(3000, 'x').c_str());
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(std::string(2046, 'x'), texts[0]);

    char what[400];
    std::memset(what, 'w', sizeof(what) - 1);
    what[sizeof(what) - 1] = '\0';
    LogTimeFor(what, 0, 1);
    EXPECT_EQ(271u, Texts().back().size()) << "time line cut to its 272-byte buffer";
}

TEST_F(LogFile, TimeForAndMemoryLines)
{
    LogInit(mPath.c_str(), false);
    LogTimeFor("load", 100, 350);
    LogTimeFor("wrap", 0xFFFFFFF0u, 0x10u);
    LogCurrentMemory();
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 9u);
    EXPECT_EQ("time for load: 250 ms", texts[0]);
    EXPECT_EQ("time for wrap: 32 ms", texts[1]);

    const std::string mb = R"(\d+\.\d\d MB)";
    const std::vector<std::regex> expected = {
        std::regex(R"(Mem in use percentage = \d{1,3} %)"),
        std::regex("Free physical : " + mb + ", Total physical : " + mb),
        std::regex("Free paging file : " + mb + ", Total paging file : " + mb),
        std::regex("Free virtual : " + mb + ", Total virtual : " + mb),
        std::regex("Cur Process -> Working Set Size : " + mb),
        std::regex("Cur Process -> GDI Objects In Use: 0"),
        std::regex(R"(Power: AC \(plugged in\) = (0|1|255))"),
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(std::regex_match(texts[2 + i], expected[i])) << texts[2 + i];
    const bool mains = texts[8] == "Power: AC (plugged in) = 1";
    EXPECT_EQ(mains ? 9u : 10u, texts.size()) << "a battery line only without mains power";
    if (!mains && texts.size() == 10)
    {
        EXPECT_TRUE(std::regex_match(texts[9], std::regex("Battery: (High|Low|Critical|Charging|No system "
                                                          "battery|Unknown status)")))
            << texts[9];
    }
}

TEST_F(LogFile, WideLinesAreUtf16WithAByteOrderMark)
{
    LogInit(mPath.c_str(), false);
    LogFmtW(u"wide %s %hs %d %5.2f|%-4s|%.2s|%c|%I64d|%%", u"\u00e9t\u00e9", "narrow", -12, 3.14159, u"ab", u"xyz",
            u'\u4e2d', static_cast<long long>(1) << 40);
    const std::string bytes = Bytes();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));

    const std::string expected = "wide \xC3\xA9t\xC3\xA9 narrow -12  3.14|ab  |xy|\xE4\xB8\xAD|1099511627776|%";
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    const juce::String text(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(
                                units.c_str())));
    const std::string line = text.toStdString();
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ("\r\n", line.substr(line.size() - 2));
    std::smatch m;
    const std::string body = line.substr(0, line.size() - 2);
    ASSERT_TRUE(std::regex_match(body, m, kLine)) << body;
    EXPECT_EQ(expected, m[5].str());

    // The same bytes as a real converter reads them.
    if (pvtest::haveTool("iconv"))
    {
        EXPECT_EQ(line, pvtest::capture("iconv -f UTF-16 -t UTF-8 '" + mPath + "'"));
    }

    // Longer than the wide buffer: cut, nothing written past it.
    LogFmtW(u"%s", std::u16string(3000, u'y').c_str());
    const std::string all = Bytes();
    const size_t lineBytes = all.size() - bytes.size();
    EXPECT_EQ((22u + 2047u + 2u) * 2u, lineBytes);
}

TEST_F(LogFile, JuceLinesGoThroughTheBridge)
{
    LogInit(mPath.c_str(), true);
    ASSERT_NE(nullptr, juce::Logger::getCurrentLogger());
    juce::Logger::writeToLog(juce::String::fromUTF8("from the library \xC3\xA9"));
    Log("ours");
    EXPECT_EQ((std::vector<std::string>{"from the library \xC3\xA9", "ours"}), Texts());
    LogDeinit();
    EXPECT_EQ(nullptr, juce::Logger::getCurrentLogger());
}

TEST_F(LogFile, ThreadsWriteWholeLines)
{
    LogInit(mPath.c_str(), false);
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
            {
                if (i % 2)
                    LogFmtA("thread %d line %d", t, i);
                else
                    Log(("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str());
                if (i % 50 == 0)
                    SaveLogStringsInMemory(0);
            }
        });
    for (auto& thread : threads)
        thread.join();
    const std::vector<std::string> texts = Texts();
    const std::set<std::string> unique(texts.begin(), texts.end());
    EXPECT_EQ(static_cast<size_t>(kThreads * kLines), texts.size());
    EXPECT_EQ(static_cast<size_t>(kThreads * kLines), unique.size());
}

TEST_F(LogFile, LinesAfterDeinitAreDropped)
{
    LogInit(mPath.c_str(), false);
    Log("last");
    LogDeinit();
    Log("after");
    LogFmtA("after %d", 1);
    EXPECT_EQ(std::vector<std::string>{"last"}, Texts());
}

TEST_F(LogFile, ATooLongPathLeavesTheLogOff)
{
    const std::string longPath = mHome.path() + "/" + std::string(300, 'p') + ".txt";
    LogInit(longPath.c_str(), false);
    Log("dropped");
    EXPECT_STRNE(longPath.c_str(), GetLogFilePath());
}

TEST(LogBackup, NameIsTheLocalTimeAsDateFormatsIt)
{
    if (!pvtest::haveTool("date"))
        GTEST_SKIP() << "no date";
    // Morning, afternoon, midnight hour and a one-digit day.
    for (std::time_t t : {std::time_t(1700000000), std::time_t(1700040000), std::time_t(1704067205),
                          std::time_t(1715000000)})
    {
        const std::string expected =
            Trim(pvtest::capture("LC_ALL=C date -d @" + std::to_string(t) + " +'PLB-%b-%d %I_%M_%S.txt'"));
        EXPECT_EQ(expected, LogBackupFileName(t)) << t;
    }
}

TEST_F(LogFile, DeinitCopiesTheLogAndKeepsTheTenNewestCopies)
{
    const fs::path backup = fs::path(mHome.path()) / "logs" / "LogBackup";
    fs::create_directories(backup / "PLB-folder.txt");
    pvtest::writeFile((backup / "notes.txt").string(), "not ours");
    const std::time_t now = std::time(nullptr);
    // Twelve older copies, oldest first (birth order and modification times agree).
    for (int i = 0; i < 12; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "PLB-Old-%02d.txt", i);
        const std::string file = (backup / name).string();
        pvtest::writeFile(file, name);
        const timespec times[2] = {{now - 5000 + i * 10, 0}, {now - 5000 + i * 10, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), times, 0));
    }

    LogInit(mPath.c_str(), false);
    Log("kept in the backup");
    const std::time_t before = std::time(nullptr);
    LogDeinit();
    const std::time_t after = std::time(nullptr);

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(backup))
        names.insert(entry.path().filename().string());
    std::set<std::string> expected = {"PLB-folder.txt", "notes.txt"};
    for (int i = 3; i < 12; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "PLB-Old-%02d.txt", i);
        expected.insert(name);
    }
    std::string own;
    for (std::time_t t = before; t <= after; ++t)
        if (names.count(LogBackupFileName(t)))
            own = LogBackupFileName(t);
    ASSERT_FALSE(own.empty()) << "the log's own copy";
    expected.insert(own);
    EXPECT_EQ(expected, names);
    EXPECT_EQ(Bytes(), pvtest::readFile((backup / own).string()));
}

TEST_F(LogFile, CopyToBackupFolderReplacesACopyOfTheSameName)
{
    pvtest::writeFile(mPath, "previous run");
    CopyLogFileToBackupFolder(mPath.c_str());
    const fs::path backup = fs::path(mHome.path()) / "logs" / "LogBackup";
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(backup))
        copies.push_back(entry.path());
    ASSERT_EQ(1u, copies.size());
    EXPECT_EQ(0u, copies[0].filename().string().rfind("PLB-", 0));
    EXPECT_EQ("previous run", pvtest::readFile(copies[0].string()));

    CopyLogFileToBackupFolder((mHome.path() + "/logs/missing.txt").c_str()); // ignored
    CopyLogFileToBackupFolder(nullptr);
}
