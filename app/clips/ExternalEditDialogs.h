// The dialogs of external wave editing. The edit dialog's controls carry their
// numbers as component ids: 1083 file, 1111 size, 1115 format, 1092 edit a
// copy, 1251 automatic name, 1046 copy name, 1067 browse, 1089 edit the
// file itself, 1246 the warning, 1256 edit, 2 cancel.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CAudioClip;
class KYRGuiDialog;

// A modal dialog runs in Go; one that is not shows without a modal loop.
std::unique_ptr<KYRGuiDialog> CreateExternalEditDialog(CAudioClip& clip, const std::string& editor, bool modal);
// The wait dialog shown while the editor works: 1419 the notice, 1 done,
// 2 cancel; poll runs every 250 ms while it is open.
std::unique_ptr<KYRGuiDialog> CreateExternalEditWaitDialog(const std::function<void()>& poll, bool modal);
