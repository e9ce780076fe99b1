#include "ClipServices.h"

ClipEnvironment& Clips()
{
    static ClipEnvironment environment;
    return environment;
}
