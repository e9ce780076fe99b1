// The EDIT window class: a JUCE TextEditor inside the window, driven by the
// window's messages. Keys reach the editor as WM_KEYDOWN and WM_CHAR through
// the message queue, so subclasses and the dialog manager see them first.
#include "WindowComponent.h"

#include "platform/lasterror.h"

#include <algorithm>

namespace pv::win32
{
namespace
{
void NotifyIfChanged(HWND h);

class EditComponent : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    explicit EditComponent(HWND window) : mWindow(window)
    {
        addListener(this);
        setWantsKeyboardFocus(true);
    }

    // Called by the window procedure for WM_KEYDOWN.
    bool Dispatch(const juce::KeyPress& key)
    {
        mDispatching = true;
        const bool used = juce::TextEditor::keyPressed(key);
        mDispatching = false;
        return used;
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (mDispatching)
            return juce::TextEditor::keyPressed(key);
        return RouteKey(mWindow, key);
    }

    bool keyStateChanged(bool isKeyDown) override
    {
        if (!isKeyDown)
            RouteKeyState();
        return false;
    }

    void focusGained(FocusChangeType cause) override
    {
        juce::TextEditor::focusGained(cause);
        FocusChangedFromJuce(mWindow, true);
    }

    bool settingText = false;

private:
    // Changes made by JUCE itself (its menu, dragging text) arrive here later;
    // those made through messages have been reported already.
    void textEditorTextChanged(juce::TextEditor&) override
    {
        if (!settingText)
            NotifyIfChanged(mWindow);
    }

    HWND mWindow;
    bool mDispatching = false;
};

struct EditData : ControlData
{
    ~EditData() override
    {
        if (editor)
        {
            if (auto* p = editor->getParentComponent())
                p->removeChildComponent(editor.get());
        }
    }
    std::unique_ptr<EditComponent> editor;
    HFONT font = nullptr;
    int limit = 30000;
    bool modified = false;
    juce::juce_wchar password = 0x2022;
    std::string pendingUtf8; // WM_CHAR bytes of narrow windows
    std::string notified;    // the text last reported with EN_CHANGE
    DWORD style = 0;
};

EditData* DataOf(HWND h)
{
    auto w = FindWindowObject(h);
    return w ? dynamic_cast<EditData*>(w->control.get()) : nullptr;
}

void PlaceEditor(HWND h)
{
    auto w = FindWindowObject(h);
    auto* d = DataOf(h);
    if (!w || !d || !d->editor)
        return;
    if (w->component && d->editor->getParentComponent() != w->component.get())
        w->component->addAndMakeVisible(d->editor.get());
    d->editor->setBounds(w->client.left, w->client.top, w->client.right - w->client.left,
                         w->client.bottom - w->client.top);
}

void NotifyIfChanged(HWND h)
{
    auto w = FindWindowObject(h);
    auto* d = DataOf(h);
    if (!w || !d || !d->editor)
        return;
    const std::string text = d->editor->getText().toStdString();
    w->text = text;
    if (text == d->notified)
        return;
    d->notified = text;
    NotifyParent(h, EN_UPDATE);
    if (IsWindow(h))
        NotifyParent(h, EN_CHANGE);
}

void ApplyRestrictions(EditData& d)
{
    juce::String allowed;
    if (d.style & ES_NUMBER)
        allowed = "0123456789";
    d.editor->setInputRestrictions(d.limit, allowed);
}

void ApplyColours(HWND h)
{
    auto* d = DataOf(h);
    if (!d || !d->editor)
        return;
    HDC dc = GetDC(h);
    const bool readOnly = (d->style & ES_READONLY) || !IsWindowEnabled(h);
    HBRUSH brush = ControlColor(h, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    COLORREF back = GetBkColor(dc);
    LOGBRUSH lb{};
    if (brush && GetObjectA(brush, sizeof lb, &lb) && lb.lbStyle == BS_SOLID)
        back = lb.lbColor;
    const COLORREF text = IsWindowEnabled(h) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    ReleaseDC(h, dc);
    auto& e = *d->editor;
    e.setColour(juce::TextEditor::backgroundColourId, JuceColour(back));
    e.setColour(juce::TextEditor::textColourId, JuceColour(text));
    e.setColour(juce::TextEditor::highlightColourId, JuceColour(GetSysColor(COLOR_HIGHLIGHT)));
    e.setColour(juce::TextEditor::highlightedTextColourId, JuceColour(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    e.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    e.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    e.setColour(juce::CaretComponent::caretColourId, JuceColour(text));
    e.applyColourToAllText(JuceColour(text), true);
}

void SetEditorText(EditData& d, const juce::String& text, bool notify)
{
    d.editor->settingText = !notify;
    d.editor->setText(text, true);
    d.editor->settingText = false;
}
}

LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindWindowObject(h);
    if (!w)
        return 0;
    if (message == WM_NCCREATE)
    {
        auto data = std::make_unique<EditData>();
        data->style = w->style;
        const bool bars = (w->style & (WS_VSCROLL | WS_HSCROLL)) != 0;
        // The editor shows its own scroll bars.
        w->style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
        data->editor = std::make_unique<EditComponent>(h);
        auto& e = *data->editor;
        e.setMultiLine((data->style & ES_MULTILINE) != 0, (data->style & ES_AUTOHSCROLL) == 0);
        e.setReturnKeyStartsNewLine((data->style & ES_MULTILINE) != 0);
        e.setReadOnly((data->style & ES_READONLY) != 0);
        e.setScrollbarsShown(bars);
        e.setCaretVisible((data->style & ES_READONLY) == 0);
        e.setPopupMenuEnabled(true);
        e.setIndents(2, (data->style & ES_MULTILINE) ? 1 : 0);
        e.setBorder(juce::BorderSize<int>(0));
        if (data->style & ES_PASSWORD)
            e.setPasswordCharacter(data->password);
        const DWORD align = data->style & (ES_CENTER | ES_RIGHT);
        const bool multi = (data->style & ES_MULTILINE) != 0;
        if (align == ES_CENTER)
            e.setJustification(multi ? juce::Justification::centredTop : juce::Justification::centred);
        else if (align == ES_RIGHT)
            e.setJustification(multi ? juce::Justification::topRight : juce::Justification::centredRight);
        else
            e.setJustification(multi ? juce::Justification::topLeft : juce::Justification::centredLeft);
        e.setFont(JuceFontFor(LOGFONTA{16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "System"}));
        w->control = std::move(data);
        const LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        auto* d = DataOf(h);
        ApplyRestrictions(*d);
        SetEditorText(*d, JuceText(w->text), false);
        d->notified = w->text;
        return r;
    }
    auto* d = DataOf(h);
    if (!d || !d->editor)
        return DefWindowProcA(h, message, wParam, lParam);
    auto& e = *d->editor;
    switch (message)
    {
    case WM_CREATE:
    case WM_SIZE:
    case WM_MOVE:
        PlaceEditor(h);
        ApplyColours(h);
        return 0;
    case WM_SHOWWINDOW:
        PlaceEditor(h);
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS | ((d->style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT:
    {
        DefWindowProcA(h, message, wParam, lParam);
        SetEditorText(*d, JuceText(w->text), false);
        d->modified = false;
        // Multi-line edits do not report text set this way.
        if (d->style & ES_MULTILINE)
            d->notified = e.getText().toStdString();
        NotifyIfChanged(h);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        w->text = e.getText().toStdString();
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_SETFONT:
    {
        d->font = reinterpret_cast<HFONT>(wParam);
        auto f = FindGdi<FontObject>(d->font, GdiKind::Font);
        if (f)
        {
            e.setFont(f->font);
            e.applyFontToAllText(f->font, true);
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_SETFOCUS:
        if (e.isShowing() && !e.hasKeyboardFocus(false))
            e.grabKeyboardFocus();
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        e.setEnabled(wParam != 0);
        ApplyColours(h);
        return 0;
    case WM_KEYDOWN:
    {
        const int vk = static_cast<int>(wParam);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool editKey = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME
                             || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_DELETE || vk == VK_BACK
                             || vk == VK_INSERT || (vk == VK_RETURN && (d->style & ES_MULTILINE))
                             || (ctrl && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')));
        if (editKey && !(d->style & ES_READONLY && (vk == VK_DELETE || vk == VK_BACK)))
        {
            if (e.Dispatch(KeyPressOf(vk)) && vk != VK_LEFT && vk != VK_RIGHT && vk != VK_UP && vk != VK_DOWN
                && vk != VK_HOME && vk != VK_END && vk != VK_PRIOR && vk != VK_NEXT)
                d->modified = true;
            NotifyIfChanged(h);
        }
        return 0;
    }
    case WM_CHAR:
    {
        juce::juce_wchar c = static_cast<juce::juce_wchar>(wParam);
        if (!w->unicode && c >= 0x80 && c <= 0xFF)
        {
            // Narrow windows receive a character as its UTF-8 bytes.
            d->pendingUtf8.push_back(static_cast<char>(c));
            const auto lead = static_cast<unsigned char>(d->pendingUtf8[0]);
            const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (d->pendingUtf8.size() < need)
                return 0;
            const juce::String s = juce::String::fromUTF8(d->pendingUtf8.data(), static_cast<int>(d->pendingUtf8.size()));
            d->pendingUtf8.clear();
            if (s.isEmpty() || (d->style & ES_READONLY))
                return 0;
            c = s[0];
        }
        else
            d->pendingUtf8.clear();
        if (c < 0x20 || c == 0x7F || (d->style & ES_READONLY))
            return 0;
        if (d->style & ES_UPPERCASE)
            c = juce::CharacterFunctions::toUpperCase(c);
        if (d->style & ES_LOWERCASE)
            c = juce::CharacterFunctions::toLowerCase(c);
        if ((d->style & ES_NUMBER) && (c < '0' || c > '9'))
        {
            MessageBeep(0);
            return 0;
        }
        if (e.getTotalNumChars() - e.getHighlightedRegion().getLength() >= d->limit)
        {
            NotifyParent(h, EN_MAXTEXT);
            return 0;
        }
        e.insertTextAtCaret(juce::String::charToString(c));
        d->modified = true;
        NotifyIfChanged(h);
        return 0;
    }
    case EM_SETSEL:
    {
        const int len = e.getTotalNumChars();
        int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
        int end = static_cast<int>(lParam);
        if (start < 0)
        {
            e.setHighlightedRegion({e.getCaretPosition(), e.getCaretPosition()});
            return 0;
        }
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        e.setHighlightedRegion({std::min(start, end), std::max(start, end)});
        return 0;
    }
    case EM_GETSEL:
    {
        const auto r = e.getHighlightedRegion();
        const int start = r.isEmpty() ? e.getCaretPosition() : r.getStart();
        const int end = r.isEmpty() ? e.getCaretPosition() : r.getEnd();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(std::min(start, 0xFFFF)), static_cast<WORD>(std::min(end, 0xFFFF)));
    }
    case EM_REPLACESEL:
        if (lParam)
        {
            e.insertTextAtCaret(JuceText(reinterpret_cast<LPCSTR>(lParam)));
            d->modified = true;
            NotifyIfChanged(h);
        }
        return 0;
    case EM_LIMITTEXT:
        d->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        ApplyRestrictions(*d);
        return 0;
    case EM_GETLIMITTEXT:
        return d->limit;
    case EM_SETREADONLY:
        if (wParam)
            d->style |= ES_READONLY;
        else
            d->style &= ~static_cast<DWORD>(ES_READONLY);
        w->style = (w->style & ~static_cast<DWORD>(ES_READONLY)) | (d->style & ES_READONLY);
        e.setReadOnly(wParam != 0);
        e.setCaretVisible(wParam == 0);
        ApplyColours(h);
        return TRUE;
    case EM_GETMODIFY:
        return d->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        d->modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return std::max(1, juce::StringArray::fromLines(e.getText()).size());
    case EM_SETPASSWORDCHAR:
        d->password = static_cast<juce::juce_wchar>(wParam);
        e.setPasswordCharacter(d->password);
        return 0;
    case EM_CANUNDO:
        return TRUE;
    case EM_UNDO:
    case WM_UNDO:
        e.undo();
        NotifyIfChanged(h);
        return TRUE;
    case WM_CUT:
        e.cutToClipboard();
        NotifyIfChanged(h);
        return 0;
    case WM_COPY:
        e.copyToClipboard();
        return 0;
    case WM_PASTE:
        if (!(d->style & ES_READONLY))
            e.pasteFromClipboard();
        NotifyIfChanged(h);
        return 0;
    case WM_CLEAR:
        if (!(d->style & ES_READONLY))
            e.insertTextAtCaret({});
        NotifyIfChanged(h);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = ControlColor(h, dc, (d->style & ES_READONLY) || !IsWindowEnabled(h) ? WM_CTLCOLORSTATIC
                                                                                        : WM_CTLCOLOREDIT);
        RECT r;
        GetClientRect(h, &r);
        if (brush)
            FillRect(dc, &r, brush);
        EndPaint(h, &ps);
        ApplyColours(h);
        return 0;
    }
    case WM_NCDESTROY:
        w->control.reset();
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}
}
