// The host's way of filling an algorithm loader: every library of a folder
// handed to the loader on its own, so that a faulty library costs one line
// of report and the others are still loaded.
#pragma once

#include "algorithm/AlgorithmLoader.h"

#include <ostream>
#include <string>

namespace host {

// Hands every regular file of `folder` whose name ends in the platform's
// library suffix, in name order, to `loader.addLibrary` (which writes its own
// lines to standard output and standard error). A library whose loading
// throws, that does not load or that registers no algorithm is reported to
// `errors` as one line naming the file. Returns the number of such
// libraries; a missing folder loads nothing and is no failure.
int loadAlgorithms(AlgorithmLoader& loader, const std::string& folder, std::ostream& errors);

// The plug-in that `loader` registered under `id`; null, after the loader's
// own text for an unknown id (escaped) as one line on `errors`, when there
// is none.
const AlgorithmPlugin* findAlgorithm(AlgorithmLoader& loader, const QString& id, std::ostream& errors);

} // namespace host
