// A small, lenient XML reader: a document (file or text) becomes a tree of
// CXMLNode objects whose attributes and text pieces keep the document's raw
// bytes. Comments are skipped; a document type declaration becomes an element
// "DOCTYPE" whose text pieces are its tokens; the root is the first tag (the
// "xml" declaration when there is one, the document element then being its
// child). No writer, no validation, no namespaces, no CDATA. Nesting deeper
// than 256 elements ends the load (what was read is kept). UTF-16LE files are
// converted with the current code page.
#pragma once

#include "utilities/CXMLNode.h"

class CXMLFile
{
public:
    CXMLFile();
    ~CXMLFile();
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    bool Open(const char* path);
    // False only for a null or empty text.
    bool LoadFromBuffer(const char* text);
    void SetProgressCallback(XMLProgressCallback callback, void* userData);
    void SetShouldDeHTMLify(bool convert) { m_convertEntities = convert; }
    bool ShouldDeHTMLify() const { return m_convertEntities; }
    void DeHTMLAll() { m_root.DeHTMLify(true); }

    unsigned NumChildren() const { return m_root.NumChildren(); }
    CXMLNode* GetChild(unsigned index) const { return m_root.GetChild(index); }
    CXMLNode* GetChildByName(const char* name) const { return m_root.GetChildByName(name); }
    CXMLNode* GetChildFollowingValue(const char* text) const { return m_root.GetChildFollowingValue(text); }
    CXMLNode* FindNode(const char* name) { return m_root.FindNode(name); }
    unsigned NumRootHeaderProperties() const { return m_root.NumHeaderProperties(); }
    CXMLValue* GetValue(unsigned index) { return m_root.GetContent(index); }
    const CXMLValue* GetValue(unsigned index) const { return m_root.GetContent(index); }
    const char* GetValue(const char* name, bool recursive) const { return m_root.GetValue(name, recursive, 0); }
    const char* GetValueFollowingValue(const char* text) const { return m_root.GetValueFollowingValue(text); }

private:
    CXMLNode m_root;
    XMLProgressCallback m_callback = nullptr;
    void* m_userData = nullptr;
    unsigned m_size = 0;
    bool m_convertEntities = false;
};
