// Where the playback indicator stands while the engine loops.
#pragma once

namespace transport
{
// A played time after the loop end folds back into [start, end); passes gets
// the number of whole passes folded away. An empty loop folds nothing.
double FoldIntoLoop(double time, double loopStart, double loopEnd, int* passes = nullptr);
} // namespace transport
