// The region summary view of folder and master tracks (the arrangement's
// region container implements it; the track owns it).
#pragma once

#include <vector>

namespace juce
{
class Component;
}
struct TDirtyRange;

class ITrackRegionView
{
public:
    virtual ~ITrackRegionView() = default;
    virtual juce::Component* GetView() = 0;
    virtual void UpdateRegions(bool rebuild, double from, double to) = 0;
    virtual std::vector<TDirtyRange> GetSpans(double from, double to) const = 0;
    virtual void SelectAll(bool select) = 0;
};
