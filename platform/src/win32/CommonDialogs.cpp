// Message boxes (JUCE alert windows) and the file open and save dialogs
// (JUCE file choosers), both run as nested modal loops.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/commdlg.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace pv::win32
{
namespace
{
std::atomic<DWORD> gDialogError{0};

struct BoxButton
{
    const char* text;
    int id;
};

std::vector<BoxButton> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    case MB_CANCELTRYCONTINUE: return {{"Cancel", IDCANCEL}, {"Try Again", IDTRYAGAIN}, {"Continue", IDCONTINUE}};
    default: return {{"OK", IDOK}};
    }
}

// The id Escape (or closing the box) gives: Cancel where there is one, OK for
// a box with only OK, none otherwise.
int EscapeId(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OK: return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE: return IDCANCEL;
    default: return 0;
    }
}

int RunMessageBox(HWND owner, const juce::String& text, const juce::String& caption, UINT type)
{
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
    case MB_ICONEXCLAMATION: icon = juce::MessageBoxIconType::WarningIcon; break;
    case MB_ICONQUESTION: icon = juce::MessageBoxIconType::QuestionIcon; break;
    case MB_ICONASTERISK: icon = juce::MessageBoxIconType::InfoIcon; break;
    default: break;
    }
    auto w = FindWindowObject(owner ? RootOf(owner) : nullptr);
    juce::AlertWindow box(caption.isEmpty() ? juce::String("Error") : caption, text, icon,
                          w ? w->Comp() : nullptr);
    const auto buttons = ButtonsOf(type);
    const int defIndex = std::min(static_cast<int>((type & MB_DEFMASK) >> 8), static_cast<int>(buttons.size()) - 1);
    const int escape = EscapeId(type);
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    {
        const auto& b = buttons[static_cast<size_t>(i)];
        const juce::KeyPress enter = i == defIndex ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress();
        const juce::KeyPress esc = b.id == escape ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress();
        box.addButton(TRANS(b.text), b.id, enter, esc);
    }
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setAlwaysOnTop(true);
    const HWND root = owner ? RootOf(owner) : nullptr;
    const bool disable = root && IsWindowEnabled(root);
    if (disable)
        EnableWindow(root, FALSE);
    const int result = box.runModalLoop();
    if (disable && IsWindow(root))
        EnableWindow(root, TRUE);
    // Closing the box by other means counts as Escape.
    return result != 0 ? result : (escape != 0 ? escape : buttons.front().id);
}

juce::String CString(LPCSTR s)
{
    return s ? juce::String::fromUTF8(s) : juce::String();
}
}

std::string FilterPattern(LPCSTR filter, DWORD index)
{
    if (filter == nullptr || *filter == 0)
        return "*";
    const char* p = filter;
    DWORD pair = 1;
    const DWORD wanted = index == 0 ? 1 : index;
    std::string first;
    while (*p)
    {
        const char* description = p;
        p += std::strlen(p) + 1;
        if (*p == 0)
            break;
        const std::string patterns = p;
        p += std::strlen(p) + 1;
        (void)description;
        if (first.empty())
            first = patterns;
        if (pair == wanted)
            return patterns;
        ++pair;
    }
    return first.empty() ? std::string("*") : first;
}

bool StoreChosenFiles(OPENFILENAMEA& ofn, const std::vector<std::string>& paths)
{
    if (paths.empty() || ofn.lpstrFile == nullptr || ofn.nMaxFile == 0)
        return false;
    std::string out;
    WORD offset = 0;
    if (paths.size() == 1)
    {
        out = paths[0];
        out.push_back('\0');
        const size_t slash = paths[0].find_last_of('/');
        offset = static_cast<WORD>(slash == std::string::npos ? 0 : slash + 1);
    }
    else
    {
        const size_t slash = paths[0].find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : paths[0].substr(0, slash == 0 ? 1 : slash);
        out = folder;
        out.push_back('\0');
        offset = static_cast<WORD>(out.size());
        for (const auto& p : paths)
        {
            const size_t s = p.find_last_of('/');
            out += s == std::string::npos ? p : p.substr(s + 1);
            out.push_back('\0');
        }
    }
    out.push_back('\0');
    if (out.size() > ofn.nMaxFile)
    {
        gDialogError = FNERR_BUFFERTOOSMALL;
        if (ofn.nMaxFile >= 2)
        {
            const WORD needed = static_cast<WORD>(std::min<size_t>(out.size(), 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, 2);
        }
        return false;
    }
    std::memcpy(ofn.lpstrFile, out.data(), out.size());
    ofn.nFileOffset = offset;
    ofn.nFileExtension = 0;
    if (paths.size() == 1)
    {
        const size_t dot = paths[0].find_last_of('.');
        if (dot != std::string::npos && dot >= offset)
            ofn.nFileExtension = static_cast<WORD>(dot + 1);
        if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0)
            pv::CopyBounded(ofn.lpstrFileTitle, ofn.nMaxFileTitle, paths[0].substr(offset));
    }
    return true;
}
}

using namespace pv::win32;

namespace
{
BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool save)
{
    gDialogError = 0;
    if (ofn == nullptr || ofn->lStructSize < offsetof(OPENFILENAMEA, pvReserved))
    {
        gDialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    BOOL ok = FALSE;
    RunOnMessageThread([&] {
        juce::File start;
        const juce::String initialFile = ofn->lpstrFile ? juce::String::fromUTF8(ofn->lpstrFile) : juce::String();
        if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
            start = juce::File(juce::String::fromUTF8(pv::ToNativePath(ofn->lpstrInitialDir).c_str()));
        if (initialFile.isNotEmpty())
        {
            const juce::String native = pv::ToNativePath(initialFile.toStdString());
            start = juce::File::isAbsolutePath(native) ? juce::File(native) : start.getChildFile(native);
        }
        const juce::String pattern = FilterPattern(ofn->lpstrFilter, ofn->nFilterIndex);
        const juce::String title = CString(ofn->lpstrTitle).isNotEmpty() ? CString(ofn->lpstrTitle)
                                                                        : (save ? juce::String("Save As") : juce::String("Open"));
        juce::FileChooser chooser(title, start, pattern == "*" ? juce::String() : pattern, true);
        const HWND root = ofn->hwndOwner ? RootOf(ofn->hwndOwner) : nullptr;
        const bool disable = root && IsWindowEnabled(root);
        if (disable)
            EnableWindow(root, FALSE);
        std::vector<std::string> chosen;
        if (save)
        {
            if (chooser.browseForFileToSave((ofn->Flags & OFN_OVERWRITEPROMPT) != 0))
            {
                juce::File f = chooser.getResult();
                if (ofn->lpstrDefExt && *ofn->lpstrDefExt && f.getFileExtension().isEmpty())
                    f = f.withFileExtension(CString(ofn->lpstrDefExt));
                chosen.push_back(f.getFullPathName().toStdString());
            }
        }
        else if (ofn->Flags & OFN_ALLOWMULTISELECT)
        {
            if (chooser.browseForMultipleFilesToOpen())
                for (const auto& f : chooser.getResults())
                    chosen.push_back(f.getFullPathName().toStdString());
        }
        else if (chooser.browseForFileToOpen())
            chosen.push_back(chooser.getResult().getFullPathName().toStdString());
        if (disable && IsWindow(root))
            EnableWindow(root, TRUE);
        if (chosen.empty())
            return;
        if ((ofn->Flags & OFN_FILEMUSTEXIST) && !save)
            for (const auto& p : chosen)
                if (!juce::File(p).existsAsFile())
                    return;
        if ((ofn->Flags & OFN_PATHMUSTEXIST) && !juce::File(chosen[0]).getParentDirectory().isDirectory())
            return;
        ok = StoreChosenFiles(*ofn, chosen) ? TRUE : FALSE;
    });
    return ok;
}
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    int r = 0;
    RunOnMessageThread([&] { r = RunMessageBox(owner, CString(text), caption ? CString(caption) : juce::String("Error"), type); });
    return r;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    const std::string t = ToUtf8(text);
    const std::string c = caption ? ToUtf8(caption) : std::string("Error");
    return MessageBoxA(owner, t.c_str(), c.c_str(), type);
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    return RunFileDialog(ofn, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn)
{
    return RunFileDialog(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return gDialogError;
}
