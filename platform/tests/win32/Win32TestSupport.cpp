#include "Win32TestSupport.h"

#include <algorithm>

namespace w32test
{
std::vector<Recorded>& Log()
{
    static std::vector<Recorded> log;
    return log;
}

std::vector<UINT> Messages(HWND window)
{
    std::vector<UINT> out;
    for (const auto& r : Log())
        if (window == nullptr || r.window == window)
            out.push_back(r.message);
    return out;
}

bool Contains(const std::vector<UINT>& list, UINT message)
{
    return std::find(list.begin(), list.end(), message) != list.end();
}

int IndexOf(const std::vector<UINT>& list, UINT message)
{
    auto it = std::find(list.begin(), list.end(), message);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* RecordingClass()
{
    static const char* name = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "W32TestRecording";
        RegisterClassExA(&wc);
        return "W32TestRecording";
    }();
    return name;
}

namespace
{
void PeerEvent(HWND window, int x, int y, juce::ModifierKeys mods)
{
    HWND root = GetAncestor(window, GA_ROOT);
    auto* comp = pv::win32::ComponentOfWindow(root);
    if (comp == nullptr || comp->getPeer() == nullptr)
        return;
    POINT p{x, y};
    ClientToScreen(window, &p);
    auto* peer = comp->getPeer();
    const auto local = peer->globalToLocal(juce::Point<float>(static_cast<float>(p.x), static_cast<float>(p.y)));
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}
}

void MouseDown(HWND window, int x, int y, bool right)
{
    PeerEvent(window, x, y, juce::ModifierKeys(right ? juce::ModifierKeys::rightButtonModifier
                                                     : juce::ModifierKeys::leftButtonModifier));
}

void MouseUp(HWND window, int x, int y, bool)
{
    PeerEvent(window, x, y, juce::ModifierKeys());
}

void MouseMove(HWND window, int x, int y)
{
    PeerEvent(window, x, y, juce::ModifierKeys());
}

void Click(HWND window, int x, int y, bool right)
{
    MouseMove(window, x, y);
    MouseDown(window, x, y, right);
    MouseUp(window, x, y, right);
}

void TypeKey(HWND window, const juce::KeyPress& key)
{
    HWND root = GetAncestor(window, GA_ROOT);
    auto* comp = pv::win32::ComponentOfWindow(root);
    if (comp == nullptr || comp->getPeer() == nullptr)
        return;
    comp->getPeer()->handleKeyPress(key);
}

std::string OutputFolder()
{
    juce::File dir(PV_WIN32_TEST_OUTPUT);
    dir.createDirectory();
    return dir.getFullPathName().toStdString();
}
}
