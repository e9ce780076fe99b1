#include "UndoSets.h"

#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr int kNameSize = 512;
constexpr int kFormattedNameSize = 2048;

void FormatName(CUndoMgr& manager, const char* key, va_list args)
{
    manager.NextUndoSet();
    if (key == nullptr || key[0] == 0)
        return;
    char format[kNameSize];
    MyLoadString(key, format, sizeof format);
    char name[kFormattedNameSize];
    std::vsnprintf(name, sizeof name, format, args);
    manager.SetCurrentUndoSetName(name);
}
}

CUndoMgr& GetGlobalUndoManager()
{
    static CUndoMgr manager(400);
    return manager;
}

bool NewUndoSet(CUndoMgr& manager, const char* key)
{
    if (key == nullptr || key[0] == 0)
        return manager.NextUndoSet();
    char name[kNameSize];
    MyLoadString(key, name, sizeof name);
    return manager.NextUndoSet(name);
}

bool NewUndoSet(const char* key) { return NewUndoSet(GetGlobalUndoManager(), key); }

void NewUndoSetFmtOn(CUndoMgr& manager, const char* key, ...)
{
    va_list args;
    va_start(args, key);
    FormatName(manager, key, args);
    va_end(args);
}

void NewUndoSetFmt(const char* key, ...)
{
    va_list args;
    va_start(args, key);
    FormatName(GetGlobalUndoManager(), key, args);
    va_end(args);
}

void SetUndoSetName(CUndoMgr& manager, const char* key)
{
    if (key == nullptr || key[0] == 0)
        return;
    char name[kNameSize];
    MyLoadString(key, name, sizeof name);
    manager.SetCurrentUndoSetName(name);
}

void SetUndoSetName(const char* key) { SetUndoSetName(GetGlobalUndoManager(), key); }
