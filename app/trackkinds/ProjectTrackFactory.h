// The track objects the project loader makes for the track chunks of a
// project file, one kind per chunk identifier. A chunk of a kind not listed
// gets no object, and the loader keeps its bytes.
#pragma once

#include "SaveLoad.h"

class ProjectTrackFactory : public IProjectTrackFactory
{
public:
    SaveLoad* CreateTrackForChunk(unsigned chunkID) override;
};
