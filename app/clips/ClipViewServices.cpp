#include "ClipViewServices.h"

ClipViewEnvironment& ClipViews()
{
    static ClipViewEnvironment environment;
    return environment;
}
