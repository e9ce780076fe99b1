#include "platform/win32/dlgtemplate.h"

#include "platform/text.h"
#include "platform/win32/rcstyles.h"

namespace pv::win32
{
namespace
{
class Reader
{
public:
    Reader(const BYTE* data, size_t size) : mData(data), mSize(size) {}

    bool Word(WORD& v)
    {
        if (mPos + 2 > mSize)
            return false;
        v = static_cast<WORD>(mData[mPos] | (mData[mPos + 1] << 8));
        mPos += 2;
        return true;
    }
    bool Dword(DWORD& v)
    {
        WORD lo, hi;
        if (!Word(lo) || !Word(hi))
            return false;
        v = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool Short(SHORT& v)
    {
        WORD w;
        if (!Word(w))
            return false;
        v = static_cast<SHORT>(w);
        return true;
    }
    bool Byte(BYTE& v)
    {
        if (mPos + 1 > mSize)
            return false;
        v = mData[mPos++];
        return true;
    }
    bool String(std::u16string& out)
    {
        out.clear();
        for (;;)
        {
            WORD c;
            if (!Word(c))
                return false;
            if (c == 0)
                return true;
            out.push_back(static_cast<char16_t>(c));
        }
    }
    bool Field(SzOrOrd& out)
    {
        out = SzOrOrd{};
        WORD first;
        if (!Word(first))
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF)
        {
            out.isOrdinal = true;
            return Word(out.ordinal);
        }
        out.text.push_back(static_cast<char16_t>(first));
        std::u16string rest;
        if (!String(rest))
            return false;
        out.text += rest;
        return true;
    }
    bool AlignDword()
    {
        const size_t aligned = (mPos + 3) & ~static_cast<size_t>(3);
        if (aligned > mSize)
            return false;
        mPos = aligned;
        return true;
    }
    bool Bytes(size_t n, std::vector<BYTE>& out)
    {
        if (n > mSize - mPos)
            return false;
        out.assign(mData + mPos, mData + mPos + n);
        mPos += n;
        return true;
    }

private:
    const BYTE* mData;
    size_t mSize;
    size_t mPos = 0;
};
}

std::string SzOrOrd::Utf8() const
{
    if (isOrdinal)
        return "#" + std::to_string(ordinal);
    return pv::Utf16ToUtf8(text);
}

std::string DialogItemTemplate::ClassName() const
{
    if (!windowClass.isOrdinal)
        return pv::Utf16ToUtf8(windowClass.text);
    switch (windowClass.ordinal)
    {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    case 0x83:
        return "ListBox";
    case 0x84:
        return "ScrollBar";
    case 0x85:
        return "ComboBox";
    default:
        return {};
    }
}

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out)
{
    out = DialogTemplate{};
    if (data == nullptr || size < 18)
        return false;
    Reader r(static_cast<const BYTE*>(data), size);
    DialogTemplate t;
    WORD w0, w1;
    if (!r.Word(w0) || !r.Word(w1))
        return false;
    t.extended = w0 == 1 && w1 == 0xFFFF;
    WORD count = 0;
    if (t.extended)
    {
        t.version = w0;
        if (!r.Dword(t.helpId) || !r.Dword(t.exStyle) || !r.Dword(t.style))
            return false;
    }
    else
    {
        t.style = w0 | (static_cast<DWORD>(w1) << 16);
        if (!r.Dword(t.exStyle))
            return false;
    }
    if (!r.Word(count) || !r.Short(t.x) || !r.Short(t.y) || !r.Short(t.cx) || !r.Short(t.cy))
        return false;
    if (!r.Field(t.menu) || !r.Field(t.windowClass) || !r.String(t.title))
        return false;
    t.hasFont = (t.style & DS_SETFONT) != 0;
    if (t.hasFont)
    {
        if (!r.Word(t.pointSize))
            return false;
        if (t.extended && (!r.Word(t.weight) || !r.Byte(t.italic) || !r.Byte(t.charset)))
            return false;
        if (!r.String(t.typeface))
            return false;
    }
    t.items.reserve(count);
    for (WORD i = 0; i < count; ++i)
    {
        DialogItemTemplate item;
        if (!r.AlignDword())
            return false;
        if (t.extended)
        {
            if (!r.Dword(item.helpId) || !r.Dword(item.exStyle) || !r.Dword(item.style))
                return false;
        }
        else if (!r.Dword(item.style) || !r.Dword(item.exStyle))
            return false;
        if (!r.Short(item.x) || !r.Short(item.y) || !r.Short(item.cx) || !r.Short(item.cy))
            return false;
        if (t.extended)
        {
            if (!r.Dword(item.id))
                return false;
        }
        else
        {
            WORD id;
            if (!r.Word(id))
                return false;
            item.id = id;
        }
        if (!r.Field(item.windowClass) || !r.Field(item.title))
            return false;
        WORD extra = 0;
        if (!r.Word(extra))
            return false;
        // Classic templates count the size word itself; extended ones do not.
        size_t dataBytes = extra;
        if (!t.extended)
            dataBytes = extra >= 2 ? extra - 2u : 0u;
        if (!r.Bytes(dataBytes, item.creationData))
            return false;
        t.items.push_back(std::move(item));
    }
    out = std::move(t);
    return true;
}
}
