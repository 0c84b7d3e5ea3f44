// One random dithering generator per thread.
#include "raster/DitherRandom.h"

DitherRandom& DitherRandom::forThisThread()
{
    thread_local DitherRandom generator;
    return generator;
}
