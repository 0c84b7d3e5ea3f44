// A test-only algorithm plug-in built several times with different ids,
// titles and versions, to watch the algorithm loader pick libraries. The
// extra exports count the algorithms each copy has made and destroyed.
#pragma once

extern "C" {
using ProbeCounterFunction = int* (*)();
}
