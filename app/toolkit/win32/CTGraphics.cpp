#include "CTGraphics.h"

CTGraphics::~CTGraphics() = default;

CTGraphics& ProgramGraphics()
{
    static CTGraphics instance;
    return instance;
}
