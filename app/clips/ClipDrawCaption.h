// The caption of a clip's title bar: a text panel that never takes the
// mouse (clicks go to the clip).
#pragma once

#include "controls/GuiTextPanel.h"

class CClipTextPanel : public GuiTextPanel
{
public:
    CClipTextPanel();
    ~CClipTextPanel() override;
};
