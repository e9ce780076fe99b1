// The details panel's pages over the program: the project's tracks and
// notifications for the mixer, the editor's clip for the sound page, and the
// user's sound library (also the clips' library services).
#pragma once

#include "DetailsPanel.h"

#include <functional>
#include <string>

class CAudioClip;

// Fills the hooks of the pages; report shows an error to the user.
void FillDetailsPageHooks(DetailsPanelHooks& hooks, CProject& project,
                          std::function<void(const std::string& error)> report);
// The library behind the page and the clips (made on first use in the user's data folder).
pvlibrary::SoundLibrary& ProgramSoundLibrary();
// Takes a clip's file into the library; false with a message when it cannot.
bool ImportClipIntoLibrary(pvlibrary::SoundLibrary& library, CAudioClip& clip, std::string& error);
