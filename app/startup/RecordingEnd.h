// Ending a recording under way the way the record button ends it: through the
// transport's recording session, which keeps the files, makes the takes and
// closes the recording's undo step.
#pragma once

class IRecordingEnd
{
public:
    virtual ~IRecordingEnd() = default;
    // Ends the session's recording; false when the session records nothing.
    virtual bool EndSessionRecording() = 0;
};

// The program's recording session, set while the window's transport lives
// (none: no session; a recording the engine runs alone is stopped there).
inline IRecordingEnd*& ProgramRecordingEnd()
{
    static IRecordingEnd* end = nullptr;
    return end;
}
