// Ini, delimited text (CSV) and XML files, the language string files and the
// engine's string file (the first byte picks the reader).
#include "FuzzSupport.h"

#include "utilities/CDelimitedTextFile.h"
#include "utilities/CIniFileReader.h"
#include "utilities/CIniSection.h"
#include "utilities/CIniValue.h"
#include "utilities/CXMLFile.h"
#include "utilities/CXMLNode.h"
#include "utilities/LanguageStrings.h"
#include "tonehub/mixer/EngineStringFile.h"

#include <cstddef>
#include <cstdint>

namespace
{
void visit(CXMLNode* node, int depth)
{
    if (node == nullptr || depth > 64)
        return;
    node->GetValue("name", false, 0);
    for (unsigned i = 0; i < 32; ++i)
    {
        CXMLNode* child = node->GetChild(i);
        if (child == nullptr)
            break;
        visit(child, depth + 1);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int kind = fuzz::TakeKind(data, size, 6);
    if (kind < 0)
        return 0;
    char text[512];
    switch (kind)
    {
    case 0:
    {
        CIniFileReader ini;
        if (ini.InitFromBuffer(data, static_cast<unsigned>(size), (size & 1) != 0))
        {
            for (int s = 0; s < 16; ++s)
            {
                CIniSection* section = ini.GetSection(s);
                if (section == nullptr)
                    break;
                for (unsigned v = 0; v < ini.GetNumValues(s) && v < 32; ++v)
                    ini.GetValue(s, static_cast<int>(v));
            }
            ini.GetString("General", "Name", "", text, sizeof(text));
        }
        CIniFileReader fromFile;
        fromFile.Init(fuzz::WriteInput("input.ini", data, size).c_str(), false);
        break;
    }
    case 1:
    case 2:
    {
        const std::string path = fuzz::WriteInput("input.csv", data, size);
        CDelimitedTextFile csv;
        if (csv.Open(path.c_str(), kind == 1 ? ',' : '\t', true, '"'))
        {
            for (unsigned r = 0; r < 8; ++r)
            {
                csv.GetField(r, 0u);
                csv.GetField(r, 3u);
                csv.GetField(r, "Name");
            }
        }
        break;
    }
    case 3:
    {
        CXMLFile fromText;
        if (fromText.LoadFromBuffer(fuzz::AsText(data, size).c_str()))
        {
            for (unsigned i = 0; i < 32; ++i)
                visit(fromText.GetChild(i), 0);
            fromText.GetValue("title", true);
        }
        CXMLFile fromFile;
        fromFile.Open(fuzz::WriteInput("input.xml", data, size).c_str());
        break;
    }
    case 4:
    {
        const std::string path = fuzz::WriteInput("engine.txt", data, size);
        SetEngineStringFilePath(path.c_str());
        SndEngLoadString("IDS_ENGINE_TITLE", text, sizeof(text));
        SndEngLoadString("", text, 2);
        SetEngineStringFilePath(nullptr);
        break;
    }
    default:
    {
        // A language string file: "key=value" lines with escapes.
        std::string path = fuzz::WriteInput("strings.txt", data, size);
        MyLoadString("IDS_OK", text, sizeof(text), path.data(), true);
        MyLoadString("Title", text, sizeof(text), path.data(), false);
        wchar_t wide[128];
        MyLoadStringW("IDS_OK", wide, 128, path.data(), true);
        MyLoadString_ToInt("Count", 0, path.data(), false);
        break;
    }
    }
    return 0;
}
