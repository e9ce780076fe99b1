// A reference-counted base. The count is a plain counter: an object is used by
// one thread at a time. Whoever creates an object holds the first reference;
// every further holder calls IncrementRefCount and releases with DeleteMyObject.
#pragma once

class CRefObject
{
public:
    CRefObject() = default;
    CRefObject(const CRefObject&) = default;
    CRefObject& operator=(const CRefObject&) = default;
    virtual ~CRefObject();

    int IncrementRefCount() { return ++m_refCount; }
    int DecrementRefCount() { return --m_refCount; }
    int GetRefCount() const { return m_refCount; }

private:
    int m_refCount = 1;
};

// Releases one reference; destroys the object through its virtual destructor
// (so in the library that made it) when none is left. Nothing for null.
void DeleteMyObject(CRefObject* object);
