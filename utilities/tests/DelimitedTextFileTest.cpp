// Delimited text tables: quoting against Python's csv module, header rules,
// saving, sorting and binary search.
#include "utilities/CDelimitedTextFile.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Field(CDelimitedTextFile& t, unsigned r, unsigned c)
{
    const char* f = t.GetField(r, c);
    return f ? f : "<null>";
}

// Records as Python's csv module reads them, one line of fields joined by '|'.
std::string PythonRows(const std::string& path)
{
    return pvtest::capture("python3 -c \"import csv,sys\nwith open(sys.argv[1], newline='') as f:\n"
                           "    for row in csv.reader(f): print('|'.join(row))\" '" +
                           path + "'");
}
}

TEST(DelimitedTextFile, ReadsWhatPythonWrites)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    pvtest::TempDir dir;
    const std::string path = dir.file("py.csv");
    ASSERT_EQ(0, pvtest::run("python3 -c \"import csv,sys\nwith open(sys.argv[1], 'w', newline='') as f:\n"
                             "    w = csv.writer(f, quoting=csv.QUOTE_ALL)\n"
                             "    w.writerow(['Name', 'Text', 'N'])\n"
                             "    w.writerow(['a, b', 'say \\\"hi\\\"', '1'])\n"
                             "    w.writerow(['\\\"', '', '2'])\n"
                             "    w.writerow(['x', 'y'])\" '" +
                             path + "'"));
    CDelimitedTextFile t;
    ASSERT_TRUE(t.Open(path.c_str(), ',', true, '"'));
    ASSERT_EQ(3u, t.NumFields());
    EXPECT_STREQ("Text", t.FieldName(1));
    ASSERT_EQ(2u, t.NumRecords());  // the short record is dropped in header mode
    EXPECT_EQ("a, b", Field(t, 0, 0));
    EXPECT_EQ("say \"hi\"", Field(t, 0, 1));
    EXPECT_EQ("\"", Field(t, 1, 0));
    EXPECT_EQ("<null>", Field(t, 1, 1));
    EXPECT_STREQ("2", t.GetField(1, "n"));
    EXPECT_STREQ(path.c_str(), t.FilePath());
}

TEST(DelimitedTextFile, SavedQuotesSurviveInPython)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    pvtest::TempDir dir;
    CDelimitedTextFile t;
    ASSERT_EQ(0, t.AddNewCol("Name", nullptr));
    ASSERT_EQ(1, t.AddNewCol("Note", nullptr));
    ASSERT_EQ(0, t.AddNewRow());
    EXPECT_TRUE(t.EditField(0, 0, "He said \"go\", then left"));
    EXPECT_TRUE(t.EditField(0, 1, "two\r\nlines"));
    ASSERT_EQ(1, t.AddNewRow());
    EXPECT_TRUE(t.EditField(1, 0, "plain"));
    const std::string path = dir.file("sub/dir/out.csv");
    ASSERT_TRUE(t.Save(path.c_str(), ',', true, '"'));
    EXPECT_EQ("\"Name\",\"Note\"\r\n\"He said \"\"go\"\", then left\",\"two lines\"\r\n\"plain\",\r\n",
              pvtest::readFile(path));
    EXPECT_EQ("Name|Note\nHe said \"go\", then left|two lines\nplain|\n", PythonRows(path));

    CDelimitedTextFile back;
    ASSERT_TRUE(back.Open(path.c_str(), ',', true, '"'));
    EXPECT_EQ("He said \"go\", then left", Field(back, 0, 0));
    EXPECT_EQ("two lines", Field(back, 0, 1));
}

TEST(DelimitedTextFile, LinesFieldsAndHeaderRules)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("t.txt");
    pvtest::writeFile(path, "a,\"b,c\",d\r\n\r\n\"open,x\ny,z,w,extra\nlast,");
    CDelimitedTextFile t;
    ASSERT_TRUE(t.Open(path.c_str(), ',', false, '"'));
    ASSERT_EQ(4u, t.NumRecords());
    EXPECT_EQ("b,c", Field(t, 0, 1));
    EXPECT_EQ("open,x", Field(t, 1, 0));  // an unclosed quote runs to the end of its line
    EXPECT_EQ("extra", Field(t, 2, 3));   // kept without the header rule
    EXPECT_EQ("last", Field(t, 3, 0));
    EXPECT_EQ("<null>", Field(t, 3, 1));  // a delimiter at the very end gives no field

    ASSERT_TRUE(t.Open(path.c_str(), ',', true, '"'));
    EXPECT_EQ(0u, t.NumRecords());  // no record has the header's three fields

    pvtest::writeFile(path, "\nname\tvalue\n");
    ASSERT_TRUE(t.Open(path.c_str(), '\t', false, 0));
    ASSERT_EQ(1u, t.NumFields());  // an empty first line: one unnamed column
    EXPECT_EQ(nullptr, t.FieldName(0));
    EXPECT_EQ(2u, t.NumRecords());
    EXPECT_EQ("value", Field(t, 1, 1));

    EXPECT_FALSE(t.Open(dir.file("missing.csv").c_str(), ',', true, '"'));
    EXPECT_EQ(0u, t.NumFields());
}

TEST(DelimitedTextFile, UnserializableLastColumnLeavesADelimiter)
{
    pvtest::TempDir dir;
    CDelimitedTextFile t;
    t.AddNewCol("A", nullptr);
    t.AddNewCol("B", "init");
    t.AddNewRow();
    t.EditField(0, 0, "x");
    t.SetColumnSerializable(1, false);
    EXPECT_FALSE(t.ColumnIsSerializable(1));
    const std::string path = dir.file("u.csv");
    ASSERT_TRUE(t.Save(path.c_str(), ',', true, 0));
    EXPECT_EQ("A,\r\nx,\r\n", pvtest::readFile(path));
    CDelimitedTextFile back;
    ASSERT_TRUE(back.Open(path.c_str(), ',', true, 0));
    EXPECT_EQ(2u, back.NumFields());
    EXPECT_EQ(nullptr, back.FieldName(1));
}

TEST(DelimitedTextFile, Utf16InputIsConverted)
{
    if (!pvtest::haveTool("iconv"))
        GTEST_SKIP() << "iconv missing";
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("u8.csv"), "Language,Code\r\nFran\xC3\xA7" "ais,1252\r\n");
    ASSERT_EQ(0, pvtest::run("iconv -f UTF-8 -t UTF-16LE '" + dir.file("u8.csv") + "' > '" + dir.file("u16.csv") + "'"));
    CDelimitedTextFile t;
    ASSERT_TRUE(t.Open(dir.file("u16.csv").c_str(), ',', true, '"'));
    ASSERT_EQ(1u, t.NumRecords());
    EXPECT_EQ("Fran\xC3\xA7" "ais", Field(t, 0, 0));
}

TEST(DelimitedTextFile, EditsAndNewRowsOfASortedTable)
{
    CDelimitedTextFile t;
    t.AddNewCol("Key", nullptr);
    t.SetMaintainSorted(true, 0);
    EXPECT_TRUE(t.KeepSorted());
    for (const char* key : {"delta", "Bravo", "charlie"})
    {
        const int row = t.AddNewRow();
        EXPECT_EQ(0, row);  // new empty records go first
        EXPECT_TRUE(t.EditField(static_cast<unsigned>(row), 0, key));
    }
    EXPECT_EQ("Bravo", Field(t, 0, 0));
    EXPECT_EQ("charlie", Field(t, 1, 0));
    EXPECT_EQ("delta", Field(t, 2, 0));
    EXPECT_FALSE(t.EditField(0, 0, "Bravo"));  // unchanged
    EXPECT_TRUE(t.EditField(2, 0, nullptr));
    EXPECT_EQ("<null>", Field(t, 0, 0));      // an empty field sorts first
    EXPECT_TRUE(t.EditField(0, 0, nullptr));  // clearing an empty field still counts
    EXPECT_FALSE(t.EditField(0, 0, ""));
    EXPECT_FALSE(t.EditField(9, 0, "x"));
    EXPECT_FALSE(t.EditField(0, 5, "x"));

    t.SetSortBatchMode(true);
    t.EditField(0, 0, "zulu");
    EXPECT_EQ("zulu", Field(t, 0, 0));  // the sort waits for the batch to end
    t.SetSortBatchMode(false);
    EXPECT_EQ("zulu", Field(t, 2, 0));
    EXPECT_TRUE(t.DeleteRow(2));
    EXPECT_FALSE(t.DeleteRow(2));
}

TEST(DelimitedTextFile, BinarySearchOnTheSortColumn)
{
    const std::vector<std::vector<const char*>> tables = {{"b"}, {"b", "d"}, {"b", "d", "f"}};
    for (const auto& keys : tables)
    {
        CDelimitedTextFile t;
        t.AddNewCol("K", nullptr);
        for (const char* key : keys)
            t.EditField(static_cast<unsigned>(t.AddNewRow()), 0, key);
        t.SetMaintainSorted(true, 0);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(static_cast<int>(i), t.FindRecordWithValue(0, keys[i])) << keys.size() << " " << keys[i];
        for (const char* missing : {"a", "c", "e", "g"})
            EXPECT_EQ(-1, t.FindRecordWithValue(0, missing)) << keys.size() << " " << missing;
        EXPECT_EQ(static_cast<int>(keys.size()) - 1, t.FindRecordWithValue(0, keys.back()));
        EXPECT_EQ(-1, t.FindRecordWithValue(1, "b"));
        EXPECT_EQ(-1, t.FindRecordWithValue(0, nullptr));
    }
    CDelimitedTextFile unsorted;
    unsorted.AddNewCol("K", nullptr);
    for (const char* key : {"x", "", "Y"})
        unsorted.EditField(static_cast<unsigned>(unsorted.AddNewRow()), 0, key);
    EXPECT_EQ(2, unsorted.FindRecordWithValue(0, "y"));
}

TEST(DelimitedTextFile, ReplaceAllGrowsAndShrinksFields)
{
    CDelimitedTextFile t;
    t.AddNewCol("A", nullptr);
    t.AddNewCol("B", nullptr);
    t.AddNewRow();
    t.EditField(0, 0, "C:\\x\\y");
    t.EditField(0, 1, "aaa");
    t.ReplaceAll("\\", "\\\\");
    EXPECT_EQ("C:\\\\x\\\\y", Field(t, 0, 0));
    t.ReplaceAll("aa", "b");
    EXPECT_EQ("ba", Field(t, 0, 1));
    t.ReplaceAll("ba", "");
    EXPECT_EQ("<null>", Field(t, 0, 1));
}
