// The arrangement's Edit commands over the project's clipboard: Cut, Copy,
// Paste, Crop and Delete of the selected clips inside the time selection and
// of the selected automation ranges.
#pragma once

class CClipboard;
class CProjectEditor;

namespace pvclipboard
{
// The clipboard of the program's project (one project at a time).
CClipboard& ProjectClipboard();

// 12002 Cut, 12003 Copy, 12004 Paste, 12005 Crop and 12006 Delete on the
// editor's selection; handled stays false for any other command. The result
// says whether anything changed or was taken.
bool RunEditCommand(CProjectEditor& editor, int id, bool& handled);

// The program model's hook: the Edit commands of the current model's editor.
bool RunProgramEditCommand(int id, bool& handled);
} // namespace pvclipboard
