#include "utilities/CXMLNode.h"

#include "utilities/CXMLValue.h"
#include "utilities/MbString.h"
#include "utilities/TextHelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
constexpr unsigned kMaxTagSteps = 999999;
// Replies from the web may nest without end; deeper elements end the load.
constexpr int kMaxDepth = 256;
constexpr size_t kMaxNameLength = 4093;
constexpr size_t kMaxAttributeLength = 4095;
constexpr size_t kMaxTokenLength = 1023;

enum Opener
{
    kOpenerQuestion = 0,  // "<?"
    kOpenerEnd = 1,       // "</"
    kOpenerDocType = 2,   // "<!DOCTYPE"
    kOpenerPlain = 3      // "<"
};
enum Closer
{
    kCloserQuestion = 0,  // "?>"
    kCloserEmpty = 1,     // "/>"
    kCloserPlain = 2      // ">"
};

bool IsEmpty(const char* text) { return !text || !*text; }

std::string Trimmed(const std::string& text, const char* blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Decoded(const char* text)
{
    std::string copy(text);
    copy.push_back('\0');
    DeHTMLifyString(copy.data(), static_cast<unsigned>(copy.size()));
    return copy.c_str();
}

void DeleteValues(CDynArray<CXMLValue*>& values)
{
    for (unsigned i = 0; i < values.GetCount(); ++i)
        delete values[i];
    values.Reset();
}
}

struct CXMLNode::TFieldResult
{
    std::string name;      // at most 4093 bytes
    int opener = kOpenerPlain;
    int closer = kCloserPlain;
    int hasAttributes = 0;
    unsigned dataStart = 0;  // the text between opener and closer
    unsigned dataEnd = 0;
};

CXMLNode::CXMLNode() = default;

CXMLNode::CXMLNode(const CXMLNode& other) { *this = other; }

CXMLNode& CXMLNode::operator=(const CXMLNode& other)
{
    if (this == &other)
        return *this;
    Clear();
    SetName(other.m_name);
    m_sequenceNumber = other.m_sequenceNumber;
    m_callback = other.m_callback;
    m_userData = other.m_userData;
    m_fileSize = other.m_fileSize;
    m_nodeLength = other.m_nodeLength;
    m_convertEntities = other.m_convertEntities;
    CopyContents(other);
    return *this;
}

CXMLNode::~CXMLNode() { Clear(); }

void CXMLNode::Clear()
{
    std::free(m_name);
    m_name = nullptr;
    for (unsigned i = 0; i < m_children.GetCount(); ++i)
        delete m_children[i];
    m_children.Reset();
    DeleteValues(m_attributes);
    DeleteValues(m_texts);
}

void CXMLNode::CopyContents(const CXMLNode& other)
{
    for (unsigned i = 0; i < other.m_attributes.GetCount(); ++i)
        if (auto* copy = new (std::nothrow) CXMLValue(*other.m_attributes[i]); copy && !m_attributes.Add(copy))
            delete copy;
    for (unsigned i = 0; i < other.m_texts.GetCount(); ++i)
        if (auto* copy = new (std::nothrow) CXMLValue(*other.m_texts[i]); copy && !m_texts.Add(copy))
            delete copy;
    for (unsigned i = 0; i < other.m_children.GetCount(); ++i)
        if (auto* copy = new (std::nothrow) CXMLNode(*other.m_children[i]); copy && !m_children.Add(copy))
            delete copy;
}

void CXMLNode::SetName(const char* text, int length)
{
    std::free(m_name);
    m_name = nullptr;
    if (!text)
        return;
    const size_t n = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
    m_name = static_cast<char*>(std::malloc(n + 1));
    if (!m_name)
        return;
    std::memcpy(m_name, text, n);
    m_name[n] = 0;
}

void CXMLNode::SetProgressCallback(XMLProgressCallback callback, void* userData)
{
    m_callback = callback;
    m_userData = userData;
}

CXMLNode* CXMLNode::GetChild(unsigned index) const
{
    return index < m_children.GetCount() ? m_children[index] : nullptr;
}

CXMLNode* CXMLNode::GetChildByName(const char* name) const
{
    if (IsEmpty(name))
        return nullptr;
    for (unsigned i = 0; i < m_children.GetCount(); ++i)
        if (m_children[i]->m_name && MbsICmp(m_children[i]->m_name, name) == 0)
            return m_children[i];
    return nullptr;
}

CXMLNode* CXMLNode::GetChildBySequenceNumber(int number) const
{
    for (unsigned i = 0; i < m_children.GetCount(); ++i)
        if (m_children[i]->m_sequenceNumber == number)
            return m_children[i];
    return nullptr;
}

CXMLNode* CXMLNode::GetChildFollowingValue(const char* text) const
{
    if (IsEmpty(text))
        return nullptr;
    for (unsigned i = 0; i + 1 < m_children.GetCount(); ++i)
    {
        const char* first = m_children[i]->GetContentString(0);
        if (first && MbsICmp(first, text) == 0)
            return m_children[i + 1];
    }
    return nullptr;
}

CXMLNode* CXMLNode::FindNode(const char* name)
{
    if (IsEmpty(name))
        return nullptr;
    if (m_name && MbsICmp(m_name, name) == 0)
        return this;
    for (unsigned i = 0; i < m_children.GetCount(); ++i)
        if (CXMLNode* found = m_children[i]->FindNode(name))
            return found;
    return nullptr;
}

CXMLValue* CXMLNode::GetHeaderProperty(unsigned index) const
{
    return index < m_attributes.GetCount() ? m_attributes[index] : nullptr;
}

CXMLValue* CXMLNode::GetContent(unsigned index) const
{
    return index < m_texts.GetCount() ? m_texts[index] : nullptr;
}

const char* CXMLNode::GetContentString(unsigned index) const
{
    const CXMLValue* piece = GetContent(index);
    return piece ? piece->Value() : nullptr;
}

const char* CXMLNode::GetContentStringBySequenceNumber(int number) const
{
    for (unsigned i = 0; i < m_texts.GetCount(); ++i)
        if (m_texts[i]->SequenceNumber() == number)
            return m_texts[i]->Value();
    return nullptr;
}

const char* CXMLNode::GetValue(const char* name, bool recursive, int index) const
{
    if (IsEmpty(name))
        return nullptr;
    for (unsigned i = 0; i < m_attributes.GetCount(); ++i)
    {
        const CXMLValue* attribute = m_attributes[i];
        if (attribute->FieldName() && MbsICmp(attribute->FieldName(), name) == 0)
            return attribute->Value();
    }
    if (const CXMLNode* child = GetChildByName(name))
        return index >= 0 ? child->GetContentString(static_cast<unsigned>(index)) : nullptr;
    if (recursive)
        for (unsigned i = 0; i < m_children.GetCount(); ++i)
            if (const char* found = m_children[i]->GetValue(name, true, index))
                return found;
    return nullptr;
}

const char* CXMLNode::GetValueFollowingValue(const char* text) const
{
    const CXMLNode* next = GetChildFollowingValue(text);
    return next ? next->GetContentString(0) : nullptr;
}

int CXMLNode::HighestSequenceNumber() const
{
    int highest = -1;
    for (unsigned i = 0; i < m_children.GetCount(); ++i)
        if (m_children[i]->m_sequenceNumber > highest)
            highest = m_children[i]->m_sequenceNumber;
    for (unsigned i = 0; i < m_texts.GetCount(); ++i)
        if (m_texts[i]->SequenceNumber() > highest)
            highest = m_texts[i]->SequenceNumber();
    return highest;
}

void CXMLNode::DeHTMLify(bool recursive)
{
    if (m_name)
        SetName(Decoded(m_name).c_str());
    for (CDynArray<CXMLValue*>* values : {&m_attributes, &m_texts})
    {
        for (unsigned i = 0; i < values->GetCount(); ++i)
        {
            CXMLValue* value = (*values)[i];
            if (value->FieldName())
                value->SetFieldName(Decoded(value->FieldName()).c_str());
            if (value->Value())
                value->SetValue(Decoded(value->Value()).c_str());
        }
    }
    if (recursive)
        for (unsigned i = 0; i < m_children.GetCount(); ++i)
            m_children[i]->DeHTMLify(true);
}

void CXMLNode::EmptyChildrenNoDelete()
{
    m_children.Reset();
    m_attributes.Reset();
    m_texts.Reset();
}

bool CXMLNode::AddHeaderProperty(const char* name, const char* value)
{
    if (IsEmpty(name) || IsEmpty(value))
        return false;
    auto* attribute = new (std::nothrow) CXMLValue;
    if (!attribute)
        return false;
    attribute->SetFieldName(name);
    attribute->SetValue(value);
    if (!m_attributes.Add(attribute))
    {
        delete attribute;
        return false;
    }
    return true;
}

bool CXMLNode::IsMeaningfulString(const char* text, unsigned length)
{
    for (unsigned i = 0; i < length; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 14 && c <= 127 && c != ' ')
            return true;
    }
    return false;
}

bool CXMLNode::GetNextFieldInfo(const char* text, unsigned size, unsigned position, TFieldResult& result,
                                unsigned& tagStart, unsigned& tagEnd)
{
    tagEnd = 0;
    for (unsigned i = position; i < size; ++i)
    {
        if (text[i] != '<')
            continue;
        if (i + 4 <= size && std::strncmp(text + i, "<!--", 4) == 0)
        {
            const char* end = nullptr;
            for (unsigned k = i + 4; k + 3 <= size; ++k)
                if (std::strncmp(text + k, "-->", 3) == 0)
                {
                    end = text + k;
                    break;
                }
            if (!end)
                return false;
            i = static_cast<unsigned>(end - text) + 2;
            continue;
        }
        unsigned openerLength = 1;
        result.opener = kOpenerPlain;
        if (i + 2 <= size && text[i + 1] == '?')
        {
            result.opener = kOpenerQuestion;
            openerLength = 2;
        }
        else if (i + 2 <= size && text[i + 1] == '/')
        {
            result.opener = kOpenerEnd;
            openerLength = 2;
        }
        else if (i + 9 <= size && strncasecmp(text + i, "<!DOCTYPE", 9) == 0)
        {
            result.opener = kOpenerDocType;
            openerLength = 9;
        }

        bool inDouble = false;
        bool inSingle = false;
        unsigned closerLength = 0;
        unsigned j = i + openerLength;
        for (; j < size; ++j)
        {
            const char c = text[j];
            if (c == '"' && !inSingle)
                inDouble = !inDouble;
            else if (c == '\'' && !inDouble)
                inSingle = !inSingle;
            else if (!inDouble && !inSingle)
            {
                if (c == '?' && j + 1 < size && text[j + 1] == '>')
                {
                    result.closer = kCloserQuestion;
                    closerLength = 2;
                }
                else if (c == '/' && j + 1 < size && text[j + 1] == '>')
                {
                    result.closer = kCloserEmpty;
                    closerLength = 2;
                }
                else if (c == '>')
                {
                    result.closer = kCloserPlain;
                    closerLength = 1;
                }
                if (closerLength)
                    break;
            }
        }
        if (!closerLength)
            return false;

        // The name: the text up to the first space after a non-space byte, or
        // the part before an unquoted '='; a later word means attributes.
        result.dataStart = i + openerLength;
        result.dataEnd = j;
        const char* data = text + result.dataStart;
        const unsigned length = result.dataEnd - result.dataStart;
        std::string name;
        bool seenNonSpace = false;
        for (unsigned k = 0; k < length; ++k)
        {
            if (data[k] == ' ' && seenNonSpace)
                break;
            if (data[k] != ' ')
                seenNonSpace = true;
            if (name.size() < kMaxNameLength)
                name += data[k];
        }
        result.hasAttributes = 0;
        bool quoted = false;
        bool spaceAfterWord = false;
        seenNonSpace = false;
        for (unsigned k = 0; k < length; ++k)
        {
            const char c = data[k];
            if (c != ' ' && spaceAfterWord)
            {
                result.hasAttributes = 1;
                break;
            }
            if (c == '"')
                quoted = !quoted;
            if (quoted)
                continue;
            if (c == ' ')
            {
                if (seenNonSpace)
                    spaceAfterWord = true;
                continue;
            }
            if (c == '=')
            {
                name = Trimmed(std::string(data, k), " \r\n");
                break;
            }
            seenNonSpace = true;
        }
        if (!result.hasAttributes)
            name = Trimmed(name, " \r\n");
        result.name = name;
        tagStart = i;
        tagEnd = j + closerLength;
        return true;
    }
    return false;
}

bool CXMLNode::LoadHeaderProperties(const char* tag, unsigned length)
{
    unsigned k = 0;
    while (k < length && tag[k] == ' ')
        ++k;
    while (k < length && tag[k] != ' ')
        ++k;
    bool any = false;
    while (k < length)
    {
        while (k < length && tag[k] == ' ')
            ++k;
        const unsigned nameStart = k;
        while (k < length && tag[k] != '=')
            ++k;
        if (k >= length)
            break;
        std::string name = Trimmed(std::string(tag + nameStart, k - nameStart), " \r\n");
        ++k;
        while (k < length && tag[k] == ' ')
            ++k;
        if (k >= length || tag[k] != '"')
        {
            // Only double-quoted values are read: skip this one.
            while (k < length && tag[k] != ' ')
                ++k;
            continue;
        }
        const unsigned valueStart = ++k;
        while (k < length && tag[k] != '"')
            ++k;
        std::string value = Trimmed(std::string(tag + valueStart, k - valueStart), " \r\n");
        if (k < length)
            ++k;
        if (name.size() > kMaxAttributeLength)
            name.resize(kMaxAttributeLength);
        if (value.size() > kMaxAttributeLength)
            value.resize(kMaxAttributeLength);
        any = AddHeaderProperty(name.c_str(), value.c_str()) || any;
    }
    return any;
}

void CXMLNode::ParseDocTypeDeclaration(const char* text, unsigned start, unsigned end, int& sequence)
{
    unsigned k = start;
    while (k < end && text[k] == ' ')
        ++k;
    while (k < end && text[k] != ' ')
        ++k;
    std::string token;
    char quote = 0;
    auto finish = [&]() {
        auto* piece = new (std::nothrow) CXMLValue;
        if (!piece)
            return;
        piece->SetValue(token.c_str());
        piece->SetSequenceNumber(sequence);
        if (m_texts.Add(piece))
            ++sequence;
        else
            delete piece;
        token.clear();
    };
    for (; k < end; ++k)
    {
        const char c = text[k];
        if (c == '\r' || c == '\n')
            continue;
        if (quote)
        {
            if (c == quote)
            {
                finish();
                quote = 0;
            }
            else if (token.size() < kMaxTokenLength)
                token += c;
        }
        else if (c == '"' || c == '\'')
        {
            if (!token.empty())
                finish();
            quote = c;
        }
        else if (c == ' ')
        {
            if (!token.empty())
                finish();
        }
        else if (token.size() < kMaxTokenLength)
            token += c;
    }
}

bool CXMLNode::Load(const char* text, unsigned& position, LoadContext& context, int depth)
{
    if (depth > kMaxDepth)
    {
        context.stopped = true;
        return false;
    }
    bool ownTag = false;
    int sequence = 0;
    for (unsigned step = 0; step < kMaxTagSteps && !context.stopped; ++step)
    {
        TFieldResult tag;
        unsigned tagStart = 0;
        unsigned tagEnd = 0;
        if (!GetNextFieldInfo(text, context.size, position, tag, tagStart, tagEnd))
            break;
        if (!m_name)
            SetName(tag.name.c_str());
        if (m_callback)
            m_callback(position, m_fileSize, m_userData);

        if (!ownTag)
        {
            ownTag = true;
            if (tag.opener == kOpenerDocType)
            {
                SetName("DOCTYPE");
                ParseDocTypeDeclaration(text, tag.dataStart, tag.dataEnd, sequence);
                position = tagEnd;
                return true;
            }
            if (tag.hasAttributes)
                LoadHeaderProperties(text + tag.dataStart, tag.dataEnd - tag.dataStart);
            position = tagEnd;
            if (tag.closer == kCloserEmpty)
                return true;
            continue;
        }

        if (tagStart > position && IsMeaningfulString(text + position, tagStart - position))
        {
            auto* piece = new (std::nothrow) CXMLValue;
            if (piece)
            {
                piece->SetFieldName(m_name);
                piece->SetValue(std::string(text + position, tagStart - position).c_str());
                piece->SetSequenceNumber(sequence);
                if (m_texts.Add(piece))
                    ++sequence;
                else
                    delete piece;
            }
        }
        if (tag.opener == kOpenerEnd && m_name && MbsICmp(tag.name.c_str(), m_name) == 0)
        {
            position = tagEnd;
            return true;
        }

        position = tagStart;
        auto* child = new (std::nothrow) CXMLNode;
        if (!child)
        {
            position = tagEnd;
            continue;
        }
        child->SetProgressCallback(m_callback, m_userData);
        child->m_fileSize = m_fileSize;
        child->m_convertEntities = m_convertEntities;
        if (child->Load(text, position, context, depth + 1) && m_children.Add(child))
        {
            child->m_sequenceNumber = sequence++;
            if (m_convertEntities)
                child->DeHTMLify(false);
        }
        else
            delete child;
        if (position == tagStart)
            break;
    }
    return ownTag;
}
