// One element of an XML document: its name, attributes, text pieces and
// child elements. Children and text pieces of one element are numbered 0, 1,
// 2 ... together in document order (their sequence numbers). Names compare
// without case.
#pragma once

#include "utilities/CDynArray.h"

class CXMLValue;

// Called while a document loads: (position in the text, text length, user data).
using XMLProgressCallback = void (*)(unsigned position, unsigned total, void* userData);

class CXMLNode
{
public:
    CXMLNode();
    CXMLNode(const CXMLNode& other);
    CXMLNode& operator=(const CXMLNode& other);
    ~CXMLNode();

    const char* Name() const { return m_name; }
    unsigned NumChildren() const { return m_children.GetCount(); }
    CXMLNode* GetChild(unsigned index) const;
    CXMLNode* GetChildByName(const char* name) const;
    CXMLNode* GetChildBySequenceNumber(int number) const;
    // The child after the first child whose first text piece equals text.
    CXMLNode* GetChildFollowingValue(const char* text) const;
    // This node or the first match of a depth-first search below it.
    CXMLNode* FindNode(const char* name);
    unsigned NumHeaderProperties() const { return m_attributes.GetCount(); }
    CXMLValue* GetHeaderProperty(unsigned index) const;
    unsigned NumContentStrings() const { return m_texts.GetCount(); }
    CXMLValue* GetContent(unsigned index) const;
    const char* GetContentString(unsigned index) const;
    const char* GetContentStringBySequenceNumber(int number) const;
    const char* GetValueBySequenceNumber(int number) const { return GetContentStringBySequenceNumber(number); }
    // The first attribute of that name; else the text piece at index of the
    // first child of that name; else (recursive) the same on each child.
    const char* GetValue(const char* name, bool recursive, int index) const;
    const char* GetValueFollowingValue(const char* text) const;
    int HighestSequenceNumber() const;
    int SequenceNumber() const { return m_sequenceNumber; }
    void SetSequenceNumber(int number) { m_sequenceNumber = number; }
    void SetFileSize(unsigned size) { m_fileSize = size; }
    unsigned NodeLength() const { return m_nodeLength; }
    void SetShouldDeHTMLify(bool convert) { m_convertEntities = convert; }
    bool ShouldDeHTMLify() const { return m_convertEntities; }
    // Decodes HTML character references in the name, attributes and text pieces.
    void DeHTMLify(bool recursive);
    // Forgets children, attributes and text pieces without deleting them.
    void EmptyChildrenNoDelete();

private:
    friend class CXMLFile;
    struct LoadContext
    {
        unsigned size = 0;
        bool stopped = false;  // the nesting limit was reached
    };
    struct TFieldResult;

    void SetName(const char* text, int length = 0);
    void SetProgressCallback(XMLProgressCallback callback, void* userData);
    bool Load(const char* text, unsigned& position, LoadContext& context, int depth);
    bool LoadHeaderProperties(const char* tag, unsigned length);
    bool AddHeaderProperty(const char* name, const char* value);
    void Clear();
    void CopyContents(const CXMLNode& other);
    static bool GetNextFieldInfo(const char* text, unsigned size, unsigned position, TFieldResult& result,
                                 unsigned& tagStart, unsigned& tagEnd);
    void ParseDocTypeDeclaration(const char* text, unsigned start, unsigned end, int& sequence);
    static bool IsMeaningfulString(const char* text, unsigned length);

    CDynArray<CXMLNode*> m_children{8};
    CDynArray<CXMLValue*> m_attributes{8};
    CDynArray<CXMLValue*> m_texts{8};
    char* m_name = nullptr;
    int m_sequenceNumber = -1;
    XMLProgressCallback m_callback = nullptr;
    void* m_userData = nullptr;
    unsigned m_fileSize = 0;
    unsigned m_nodeLength = 0;
    bool m_convertEntities = false;
};
