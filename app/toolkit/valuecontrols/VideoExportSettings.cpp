#include "valuecontrols/VideoExportSettings.h"

namespace
{
constexpr size_t kListGrowth = 8;
} // namespace

VideoExportSettings::VideoExportSettings()
{
    textStyles.reserve(kListGrowth);
    for (VideoOverlayEntry& entry : overlays)
        entry.items.reserve(kListGrowth);
}

Mp4ExportSettings::Mp4ExportSettings()
{
    textStyles.reserve(kListGrowth);
    for (VideoOverlayEntry& entry : overlays)
        entry.items.reserve(kListGrowth);
}
