// The edit dialog of external wave editing. Its controls carry their
// numbers as component ids: 1083 file, 1111 size, 1115 format, 1092 edit a
// copy, 1251 automatic name, 1046 copy name, 1067 browse, 1089 edit the
// file itself, 1246 the warning, 1256 edit, 2 cancel.
#pragma once

#include <memory>
#include <string>

class CAudioClip;
class KYRGuiDialog;

// A modal dialog runs in Go; one that is not shows without a modal loop.
std::unique_ptr<KYRGuiDialog> CreateExternalEditDialog(CAudioClip& clip, const std::string& editor, bool modal);
