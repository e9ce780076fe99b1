// The one way every command is carried out (menus, hot keys, toolbar, code):
// the drop rules, the dynamic menu ranges, the enabled test and the routing.
#pragma once

#include "CommandStates.h"

#include <string>

namespace pvcmd
{
enum class InvocationMethod
{
    Menu,
    KeyPress,
    Button,
    Direct,
};

// What the dispatch needs of the main window and the subsystems behind it.
class ICommandHost
{
public:
    virtual ~ICommandHost() = default;
    virtual bool IsFileActivityShown() const = 0;
    virtual bool IsToolkitModalLoopRunning() const = 0;
    virtual int NumDraggingMouseSources() const = 0;
    virtual CommandStateFacts GatherCommandFacts() const = 0;
    virtual void LogLine(const std::string& line) = 0;
    // Dynamic menu entries; each returns whether it was carried out.
    virtual bool OpenRecentProject(int index) = 0;
    virtual bool EditMarker(int index) = 0;
    virtual bool GoToMarker(int index) = 0;
    virtual std::string LoadText(const char* key) = 0;
    virtual bool OpenWebPage(const std::string& url) = 0;
    virtual bool OpenReWireDevice(int index) = 0;
    virtual bool SetSelectedTracksColour(int paletteIndex) = 0;
    virtual bool RunTrackCommand(int id) = 0;
    virtual bool RunMidiNoteOperation(int index) = 0;
    // A registered, enabled command; returns the command's answer.
    virtual bool ExecuteCommand(int id, InvocationMethod method) = 0;
    // The project window's keyboard-command handler (arrangement focused).
    virtual bool ProjectWindowKeyCommand(int id) = 0;
};

// Only http and https addresses are opened from texts of the language files.
bool IsWebAddress(const std::string& text);

class CommandDispatcher
{
public:
    explicit CommandDispatcher(ICommandHost& host) : m_host(host) {}
    // True means handled, also for a command dropped while the program is busy.
    bool HandleCommand(int id, InvocationMethod method);
    int CurrentCommand() const { return m_currentCommand; }

private:
    bool Dispatch(int id, InvocationMethod method);

    ICommandHost& m_host;
    int m_currentCommand = -1;
};
}
