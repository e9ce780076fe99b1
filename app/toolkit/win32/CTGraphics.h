// An empty graphics holder of which the program keeps one static instance.
#pragma once

class CTGraphics
{
public:
    virtual ~CTGraphics();
};

// The program's instance.
CTGraphics& ProgramGraphics();
