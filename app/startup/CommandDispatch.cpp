#include "CommandDispatch.h"

#include "CommandTable.h"

#include <cctype>
#include <cstdio>

namespace pvcmd
{
namespace
{

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct CurrentCommandScope
{
    CurrentCommandScope(int& slot, int id) : m_slot(slot) { m_slot = id; }
    ~CurrentCommandScope() { m_slot = -1; }
    int& m_slot;
};
}

bool IsWebAddress(const std::string& text)
{
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        return text.size() > p.size() && EqualsIgnoringCase(text.substr(0, p.size()), p);
    };
    if (!startsWith("http://") && !startsWith("https://"))
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '`')
            return false;
    return true;
}

bool CommandDispatcher::HandleCommand(int id, InvocationMethod method)
{
    if (m_host.IsFileActivityShown() || m_host.IsToolkitModalLoopRunning())
        return true;
    CurrentCommandScope scope(m_currentCommand, id);
    return Dispatch(id, method);
}

bool CommandDispatcher::Dispatch(int id, InvocationMethod method)
{
    const int dragging = m_host.NumDraggingMouseSources();
    if (dragging >= 1 && id != 13000 && id != 10027)
    {
        char line[256];
        std::snprintf(line, sizeof line,
                      "PalaveenMainWindow::HandleCommand returning early due to numdragSource=%d && "
                      "!shortcutCommandCanbeProcessedWhileDragging(%d)=",
                      dragging, id);
        m_host.LogLine(line);
        return true;
    }

    const CommandStateFacts facts = m_host.GatherCommandFacts();
    if (IdInRange(id, 20000, 20008))
        return m_host.OpenRecentProject(id - 20000);
    if (IdInRange(id, 20100, 20199))
        return !facts.recording && m_host.EditMarker(id - 20100);
    if (IdInRange(id, 20500, 20599))
        return !facts.recording && m_host.GoToMarker(id - 20500);
    if (IdInRange(id, 21000, 21029))
    {
        char key[64];
        std::snprintf(key, sizeof key, "HelpMenu:Products:URL.%d", id - 20999);
        const std::string url = m_host.LoadText(key);
        if (url.empty() || EqualsIgnoringCase(url, key) || !IsWebAddress(url))
            return false;
        return m_host.OpenWebPage(url);
    }
    if (IdInRange(id, 25000, 25499))
        return m_host.OpenReWireDevice(id - 25000);
    if (IdInRange(id, 40225, 40243))
        return m_host.SetSelectedTracksColour(id - 40225);

    if (!IsCommandEnabled(id, facts))
        return false;

    if (FindCommand(id) != nullptr)
        return m_host.ExecuteCommand(id, method);
    if (IdInRange(id, 27150, 27157))
        return m_host.RunMidiNoteOperation(id - 27150);
    if (IdInRange(id, 28000, 38999))
        return m_host.RunTrackCommand(id);
    if (facts.detailsFocused)
        return false;
    return m_host.ProjectWindowKeyCommand(id);
}
}
