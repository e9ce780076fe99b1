// Builds the toolkit's skinned controls from a dialog template: each item
// becomes the control of its class (made by the registered control factory,
// or by the loader itself for progress bars and placeholders), placed at its
// converted position, listed under its id in the owner's control list,
// observed by the observer and, when it is a tab stop, put in the keyboard
// tab order. Message thread only.
#pragma once

#include "dialogs/DialogTemplateReader.h"

#include "platform/win32/wingdi.h"

class CMyArrayList;
class KYRGuiObject;
class Observer;

namespace juce
{
class Component;
}

// False, with nothing created, when the module has no such template or it
// cannot be read. module null: the toolkit's resource module.
bool LoadDialogTemplate(juce::Component* content, void* windowData, int templateId, KYRGuiObject* parent,
                        CMyArrayList* controls, const char* skinPrefix, Observer* observer, COLORREF colour,
                        HMODULE module);
// The same over a template already read.
bool BuildDialogTemplate(juce::Component* content, const LoadedDialogTemplate& loaded, KYRGuiObject* parent,
                         CMyArrayList* controls, const char* skinPrefix, Observer* observer);
// Makes one control; null for skipped items and for controls no factory makes.
KYRGuiObject* CreateTemplateControl(juce::Component* content, const TemplateItem& item, KYRGuiObject* parent,
                                    CMyArrayList* controls, const char* skinPrefix, Observer* observer);
