// The four data files: what loading keeps, drops and restores.
#include "PluginTestSupport.h"

#include "tonehub/plugins/PluginDataRecords.h"

using namespace plugintest;

namespace
{
class PluginDataFilesTest : public PluginTest
{
protected:
    juce::File Data(const char* name) const { return juce::File(juce::String(ignoreFolder) + name); }
    void Write(const char* name, const juce::String& children, const char* root = "vst2PluginData")
    {
        Data(name).replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + juce::String(root) + ">" +
                                   children + "</" + root + ">\n");
    }
};

const char* kGuidA = "11111111-0000-0000-0000-000000000000";
const char* kGuidB = "22222222-0000-0000-0000-000000000000";
} // namespace

TEST_F(PluginDataFilesTest, LoadingKeepsAndDropsRecordsByType)
{
    struct Case
    {
        const char* what;
        juce::String attributes;
        bool kept;
        int type;
    };
    const std::vector<Case> cases = {
        {"effect with identity", juce::String("dll=\"/p/a.so\" type=\"1\" guid=\"") + kGuidA + "\"", true, 1},
        {"null identity, type 4: a file not loadable", "dll=\"/p/b.so\" type=\"4\"", true, 4},
        {"null identity, type 1", "dll=\"/p/c.so\" type=\"1\"", false, 0},
        {"type 7 reads as 4", juce::String("dll=\"/p/d.so\" type=\"7\" guid=\"") + kGuidB + "\"", true, 4},
        {"empty dll", juce::String("dll=\"\" type=\"1\" guid=\"") + kGuidA + "\"", false, 0},
    };
    for (const auto& c : cases)
    {
        Write("vst2PluginData.xml", "<VST-0 " + c.attributes + "/>");
        Inventory().LoadVST2PluginDataArray();
        EXPECT_EQ(Inventory().NumVST2Records(), c.kept ? 1 : 0) << c.what;
        if (c.kept)
        {
            VstRegistryData2 r;
            const juce::String dll = c.attributes.fromFirstOccurrenceOf("dll=\"", false, false).upToFirstOccurrenceOf("\"", false, false);
            ASSERT_TRUE(Inventory().GetVST2PluginData(r, dll.toRawUTF8())) << c.what;
            EXPECT_EQ(r.type, c.type) << c.what;
        }
    }
}

TEST_F(PluginDataFilesTest, DuplicatesAndKeysIgnoreCase)
{
    Write("vst2PluginData.xml", juce::String("<VST-0 dll=\"/p/Same.so\" type=\"1\" name=\"first\" guid=\"") + kGuidA +
                                    "\"/><VST-1 dll=\"/p/same.so\" type=\"1\" name=\"second\" guid=\"" + kGuidB + "\"/>");
    Inventory().LoadVST2PluginDataArray();
    VstRegistryData2 r;
    ASSERT_TRUE(Inventory().GetVST2PluginData(r, "/P/SAME.SO"));
    EXPECT_EQ(r.name, "first");
    VstRegistryData2 replacement = r;
    replacement.dll = "/p/SAME.so";
    replacement.name = "third";
    Inventory().AddVST2PluginData(replacement, false);
    EXPECT_EQ(Inventory().NumVST2Records(), 1);
    ASSERT_TRUE(Inventory().GetVST2PluginData(r, "/p/same.so"));
    EXPECT_EQ(r.name, "third");
}

TEST_F(PluginDataFilesTest, FieldsRoundTripWithOptionalAttributes)
{
    VstRegistryData2 r;
    r.dll = "/p/x.so";
    r.type = 2;
    r.guid = juce::Uuid(kGuidA);
    r.numInputs = -1;
    r.numOutputs = 2;
    r.name = "Synth";
    Inventory().AddVST2PluginData(r, true);
    const juce::String text = Data("vst2PluginData.xml").loadFileAsString();
    EXPECT_FALSE(text.contains("numInputs")) << "-1 is not written";
    EXPECT_TRUE(text.contains("numOutputs=\"2\""));
    EXPECT_FALSE(text.contains("lastModTime")) << "a zero time is not written";
    EXPECT_TRUE(text.contains(juce::String("VST-0-") + kGuidA));
    // lastModTimeMs wins over the ISO text.
    Write("vst2PluginData.xml", juce::String("<VST-0 dll=\"/p/t.so\" type=\"1\" guid=\"") + kGuidA +
                                    "\" lastModTime=\"2001-01-01T00:00:00.000Z\" lastModTimeMs=\"1234567\"/>");
    Inventory().LoadVST2PluginDataArray();
    ASSERT_TRUE(Inventory().GetVST2PluginData(r, "/p/t.so"));
    EXPECT_EQ(r.lastModTime.toMilliseconds(), 1234567);
    EXPECT_EQ(r.numInputs, -1);
}

// Every one of the four files comes back from its ".bak" copy, the shell
// file included (its records would otherwise be lost for good).
TEST_F(PluginDataFilesTest, EachFileIsRestoredFromItsBackup)
{
    struct Case
    {
        const char* file;
        const char* root;
        juce::String child;
        std::function<void()> load;
        std::function<int()> count;
    };
    auto& inv = Inventory();
    const std::vector<Case> cases = {
        {"vst2PluginData.xml", "vst2PluginData", juce::String("<VST-0 dll=\"/p/a.so\" type=\"1\" guid=\"") + kGuidA + "\"/>",
         [&] { inv.LoadVST2PluginDataArray(); }, [&] { return inv.NumVST2Records(); }},
        {"vst2ShellPluginData.xml", "vst2ShellPluginData",
         juce::String("<VST-0 dll=\"/p/s.so\" type=\"1\" guid=\"") + kGuidA + "\"/>",
         [&] { inv.LoadVST2ShellPluginDataArray(); }, [&] { return inv.NumVST2ShellRecords(); }},
        {"vst3PluginData.xml", "vst3PluginData", juce::String("<VST-0 dll=\"/p/a.vst3\" type=\"1\" guid=\"") + kGuidA + "\"/>",
         [&] { inv.LoadVST3PluginDataArray(); }, [&] { return inv.NumVST3Records(); }},
        {"vst3ShellPluginData.xml", "vst3ShellPluginData",
         juce::String("<VST-0 dll=\"/p/b.vst3\" type=\"1\" guid=\"") + kGuidB + "\"/>",
         [&] { inv.LoadVST3ShellPluginDataArray(); }, [&] { return inv.NumVST3ShellRecords(); }},
    };
    for (const auto& c : cases)
    {
        Write(c.file, c.child, c.root);
        ASSERT_TRUE(Data(c.file).moveFileTo(Data((juce::String(c.file) + ".bak").toRawUTF8())));
        c.load();
        EXPECT_EQ(c.count(), 1) << c.file << ": missing file, backup present";
        EXPECT_TRUE(Data(c.file).existsAsFile()) << c.file;
        // A damaged file (cut short while being written) reads the backup too.
        Data(c.file).replaceWithText("<" + juce::String(c.root) + "><VST-0 dll=");
        c.load();
        EXPECT_EQ(c.count(), 1) << c.file << ": damaged file, backup present";
    }
}

TEST_F(PluginDataFilesTest, SavingKeepsTheOldFileUntilTheNewOneIsComplete)
{
    VstRegistryData2 r;
    r.dll = "/p/a.so";
    r.type = 1;
    r.guid = juce::Uuid(kGuidA);
    Inventory().AddVST2PluginData(r, true);
    EXPECT_TRUE(Data("vst2PluginData.xml").existsAsFile());
    EXPECT_FALSE(Data("vst2PluginData.xml.bak").existsAsFile());
    EXPECT_FALSE(Data("vst2PluginData.xml.new").existsAsFile());
    // A ".new" that cannot be written (a folder stands in its way): the data
    // file stays as it was and the array stays marked for saving.
    ASSERT_TRUE(Data("vst2PluginData.xml.new").createDirectory());
    ASSERT_TRUE(Data("vst2PluginData.xml.new").getChildFile("in-the-way").create());
    r.dll = "/p/b.so";
    r.guid = juce::Uuid(kGuidB);
    Inventory().AddVST2PluginData(r, true);
    Data("vst2PluginData.xml.new").deleteRecursively();
    Inventory().LoadVST2PluginDataArray();
    EXPECT_EQ(Inventory().NumVST2Records(), 1) << "the complete old file is what loads";
}
