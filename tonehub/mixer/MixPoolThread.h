// Whether the calling thread runs a stage of the mixing pool. Such a thread
// works while the stage's starter holds the engine lock and waits, so it must
// not take that lock itself: what needs it is left to the starter.
#pragma once

namespace mixpool
{
bool& InPoolStage();
} // namespace mixpool
