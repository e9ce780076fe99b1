// Dialog templates as stored in RT_DIALOG resources: the classic layout
// (DLGTEMPLATE) and the extended one (DLGTEMPLATEEX), little-endian, strings
// UTF-16. The parser checks every read against the size it is given.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

namespace pv::win32
{
// A field that is either absent, an ordinal (0xFFFF + WORD) or a string.
struct SzOrOrd
{
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;

    bool Empty() const { return !isOrdinal && text.empty(); }
    std::string Utf8() const;
};

struct DialogItemTemplate
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0; // a WORD in classic templates
    SzOrOrd windowClass;
    SzOrOrd title;
    std::vector<BYTE> creationData;

    // The class name; the ordinals 0x80 to 0x85 name "Button", "Edit",
    // "Static", "ListBox", "ScrollBar" and "ComboBox".
    std::string ClassName() const;
};

struct DialogTemplate
{
    bool extended = false;
    WORD version = 0;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    SzOrOrd menu;
    SzOrOrd windowClass;
    std::u16string title;
    bool hasFont = false; // DS_SETFONT (or DS_SHELLFONT)
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string typeface;
    std::vector<DialogItemTemplate> items;
};

// False, with out left empty, when the bytes are not a whole template.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);
}
