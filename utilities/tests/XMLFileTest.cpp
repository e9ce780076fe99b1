// The XML reader: roots, attributes, key/value lookups, sequence numbers,
// document type tokens, leniency and the nesting limit.
#include "utilities/CXMLFile.h"
#include "utilities/CXMLNode.h"
#include "utilities/CXMLValue.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const kPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" \"http://example.invalid/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>Major Version</key><integer>1</integer>\n"
    "\t<key>Music Folder</key><string>file:///home/me/Music/</string>\n"
    "\t<!-- a comment between elements -->\n"
    "\t<key>Tracks</key>\n"
    "\t<dict>\n"
    "\t\t<key>1001</key>\n"
    "\t\t<dict><key>Name</key><string>Song &amp; Dance</string><key>Total Time</key><integer>215000</integer></dict>\n"
    "\t</dict>\n"
    "</dict>\n"
    "</plist>\n";

std::string Text(const char* text) { return text ? text : "<null>"; }
}

TEST(XMLFile, DeclarationRootAndPropertyListLookups)
{
    CXMLFile xml;
    ASSERT_TRUE(xml.LoadFromBuffer(kPlist));
    CXMLNode* root = xml.FindNode("xml");
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("xml", root->Name());
    EXPECT_EQ("1.0", Text(xml.GetValue("version", false)));
    EXPECT_EQ("UTF-8", Text(xml.GetValue("encoding", false)));
    ASSERT_EQ(2u, xml.NumChildren());
    EXPECT_STREQ("DOCTYPE", xml.GetChild(0)->Name());
    EXPECT_STREQ("plist", xml.GetChild(1)->Name());

    CXMLNode* dict = xml.FindNode("dict");
    ASSERT_NE(nullptr, dict);
    EXPECT_EQ("file:///home/me/Music/", Text(dict->GetValueFollowingValue("music folder")));
    CXMLNode* version = dict->GetChildFollowingValue("Major Version");
    ASSERT_NE(nullptr, version);
    EXPECT_STREQ("integer", version->Name());
    CXMLNode* track = dict->GetChildFollowingValue("Tracks")->GetChildFollowingValue("1001");
    ASSERT_NE(nullptr, track);
    EXPECT_EQ("Song &amp; Dance", Text(track->GetValueFollowingValue("Name")));  // raw without conversion
    EXPECT_EQ(nullptr, dict->GetChildFollowingValue("nothing"));
    EXPECT_EQ(nullptr, dict->GetChildFollowingValue(""));

    // The same answers from a real XPath engine.
    if (pvtest::haveTool("xmllint"))
    {
        pvtest::TempDir dir;
        pvtest::writeFile(dir.file("p.plist"), kPlist);
        std::string folder = pvtest::capture(
            "xmllint --nonet --xpath \"string(//dict/key[.='Music Folder']/following-sibling::*[1])\" '" +
            dir.file("p.plist") + "'");
        while (!folder.empty() && folder.back() == '\n')
            folder.pop_back();
        EXPECT_EQ(folder, Text(dict->GetValueFollowingValue("Music Folder")));
    }
}

TEST(XMLFile, DocumentTypeTokens)
{
    CXMLFile xml;
    ASSERT_TRUE(xml.LoadFromBuffer(kPlist));
    const CXMLNode* doctype = xml.GetChild(0);
    ASSERT_EQ(3u, doctype->NumContentStrings());
    EXPECT_EQ("PUBLIC", Text(doctype->GetContentString(0)));
    EXPECT_EQ("-//Example//DTD PLIST 1.0//EN", Text(doctype->GetContentString(1)));
    EXPECT_EQ("http://example.invalid/PropertyList-1.0.dtd", Text(doctype->GetContentString(2)));
    EXPECT_EQ(nullptr, doctype->GetContent(0)->FieldName());

    ASSERT_TRUE(xml.LoadFromBuffer("<!DOCTYPE html><html/>"));
    EXPECT_STREQ("DOCTYPE", xml.FindNode("doctype")->Name());
    EXPECT_EQ(0u, xml.FindNode("doctype")->NumContentStrings());
}

TEST(XMLFile, TextAndChildrenShareSequenceNumbers)
{
    CXMLFile xml;
    ASSERT_TRUE(xml.LoadFromBuffer("<p>Hello <b>bold</b> and <i>it</i> end<br/>\xC3\xA9\xC3\xA9</p>"));
    CXMLNode* p = xml.FindNode("p");
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(3u, p->NumContentStrings());
    ASSERT_EQ(3u, p->NumChildren());
    EXPECT_EQ(0, p->GetContent(0)->SequenceNumber());
    EXPECT_EQ(1, p->GetChild(0)->SequenceNumber());
    EXPECT_EQ(2, p->GetContent(1)->SequenceNumber());
    EXPECT_EQ(3, p->GetChild(1)->SequenceNumber());
    EXPECT_EQ(4, p->GetContent(2)->SequenceNumber());
    EXPECT_EQ(5, p->GetChild(2)->SequenceNumber());
    EXPECT_EQ(5, p->HighestSequenceNumber());
    EXPECT_EQ("Hello ", Text(p->GetContentStringBySequenceNumber(0)));
    EXPECT_EQ(" and ", Text(p->GetValueBySequenceNumber(2)));
    EXPECT_STREQ("i", p->GetChildBySequenceNumber(3)->Name());
    EXPECT_STREQ("p", p->GetContent(0)->FieldName());
    // Text of bytes from 128 up only (after <br/>) makes no text piece.
    EXPECT_EQ(" end", Text(p->GetContentString(2)));
}

TEST(XMLFile, AttributesValuesAndRecursiveLookups)
{
    CXMLFile xml;
    ASSERT_TRUE(xml.LoadFromBuffer("<release id=\"r1\" type=\"Album\" empty=\"\" note=\"a > b\">"
                                   "<title>T</title><artist><name>N</name></artist>"
                                   "<event date=\"2001\"/><track-list count=\"12\"/></release>"));
    CXMLNode* release = xml.FindNode("RELEASE");
    ASSERT_NE(nullptr, release);
    EXPECT_EQ(3u, release->NumHeaderProperties());  // the empty attribute is dropped
    EXPECT_EQ("a > b", Text(release->GetValue("note", false, 0)));
    EXPECT_EQ("r1", Text(release->GetValue("ID", false, 0)));
    EXPECT_EQ("T", Text(release->GetValue("title", false, 0)));
    EXPECT_EQ(nullptr, release->GetValue("name", false, 0));
    EXPECT_EQ("N", Text(release->GetValue("name", true, 0)));
    EXPECT_EQ("2001", Text(release->GetValue("date", true, 0)));
    EXPECT_EQ("12", Text(release->GetChildByName("track-list")->GetValue("count", false, 0)));
    EXPECT_EQ(nullptr, release->GetValue("title", false, 1));
    EXPECT_EQ(nullptr, release->GetValue("", true, 0));
}

TEST(XMLFile, EntityConversionOnRequest)
{
    CXMLFile xml;
    xml.SetShouldDeHTMLify(true);
    ASSERT_TRUE(xml.LoadFromBuffer("<r a=\"x&amp;y\">t&amp;<c k=\"&lt;\">1 &amp; 2</c></r>"));
    CXMLNode* c = xml.FindNode("c");
    EXPECT_EQ("1 & 2", Text(c->GetContentString(0)));
    EXPECT_EQ("<", Text(c->GetValue("k", false, 0)));
    // The root's own texts wait for DeHTMLAll.
    EXPECT_EQ("t&amp;", Text(xml.GetValue(0u)->Value()));
    xml.DeHTMLAll();
    EXPECT_EQ("t&", Text(xml.GetValue(0u)->Value()));
    EXPECT_EQ("x&y", Text(xml.GetValue("a", false)));
}

TEST(XMLFile, LenientReading)
{
    CXMLFile xml;
    // An end tag that matches nothing opens an element of that name.
    ASSERT_TRUE(xml.LoadFromBuffer("<a><b>x</c></b></a>"));
    CXMLNode* b = xml.FindNode("b");
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, b->GetChildByName("c"));
    // A tag cut off at the end keeps what came before.
    ASSERT_TRUE(xml.LoadFromBuffer("<a><b>kept</b><c attr=\"never closed"));
    EXPECT_EQ("kept", Text(xml.FindNode("b")->GetContentString(0)));
    EXPECT_EQ(nullptr, xml.FindNode("c"));
    EXPECT_FALSE(xml.LoadFromBuffer(""));
    EXPECT_FALSE(xml.LoadFromBuffer(nullptr));

    // Deep nesting ends the load without exhausting the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<n>";
    ASSERT_TRUE(xml.LoadFromBuffer(deep.c_str()));
    int depth = 0;
    for (const CXMLNode* n = xml.FindNode("n"); n; n = n->GetChild(0))
        ++depth;
    EXPECT_LE(depth, 258);
    EXPECT_GE(depth, 100);
}

TEST(XMLFile, OpenFilesAndCopies)
{
    pvtest::TempDir dir;
    CXMLFile xml;
    EXPECT_FALSE(xml.Open(dir.file("missing.xml").c_str()));
    EXPECT_FALSE(xml.Open(""));
    pvtest::writeFile(dir.file("empty.xml"), "");
    EXPECT_FALSE(xml.Open(dir.file("empty.xml").c_str()));
    pvtest::writeFile(dir.file("doc.xml"), kPlist);
    int calls = 0;
    xml.SetProgressCallback([](unsigned position, unsigned total, void* user) {
        EXPECT_LE(position, total);
        ++*static_cast<int*>(user);
    }, &calls);
    ASSERT_TRUE(xml.Open(dir.file("doc.xml").c_str()));
    EXPECT_GT(calls, 10);

    CXMLNode copy(*xml.FindNode("plist"));
    EXPECT_STREQ("plist", copy.Name());
    EXPECT_EQ("1.0", Text(copy.GetValue("version", false, 0)));
    EXPECT_EQ("file:///home/me/Music/", Text(copy.GetChild(0)->GetValueFollowingValue("Music Folder")));
}
