// Loading a folder of algorithm libraries one guarded library at a time.
#include "AlgorithmLibraries.h"

#include "PluginDirectory.h"
#include "PluginLibrary.h"
#include "PrintableText.h"

#include "algorithm/Algorithm.h"
#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <memory>

namespace host {
namespace {

// Matches by library handle, because the loader's map is keyed by algorithm id and an entry's key
// does not tell which library it came from. One matching entry is enough, so a library with
// several algorithms passes at its first.
bool registers(const AlgorithmLoader& loader, platform::LibraryHandle library)
{
    return std::any_of(loader.plugins.begin(), loader.plugins.end(),
                       [&](const auto& entry) { return entry.second.handle == library; });
}

} // namespace

int loadAlgorithms(AlgorithmLoader& loader, const std::string& folder, std::ostream& errors)
{
    int failures = 0;
    for (const std::string& path : libraryFilesIn(folder)) {
        const std::string shownPath = printableText(path);
        // The lambda returns true only to give guardedCall a value: an empty result then means
        // that loading threw. `errors` goes along with the call, so the branch below counts the
        // failure without writing a line.
        const auto loaded = guardedCall<bool>(shownPath, "loading", [&] {
            loader.addLibrary(path);
            return true;
        }, errors);
        if (!loaded) {
            ++failures;
            continue;
        }
        // The loader keeps every library it opened, so opening it again
        // hands back the same handle without loading anything.
        const platform::LibraryHandle library = platform::loadLibrary(path);
        // addLibrary's outcome is not visible here, so a zero handle from this second opening is
        // what tells a library that did not load from one that loaded but registered nothing.
        if (library == 0) {
            errors << shownPath << ": cannot be loaded: " << printableText(platform::lastLibraryError()) << '\n';
            ++failures;
        } else if (!registers(loader, library)) {
            errors << shownPath << ": registered no algorithm (no version or tarvo_algorithm_get_plugin export)\n";
            ++failures;
        }
    }
    return failures;
}

// The result points into `loader.plugins`, so it is valid only while the loader lives and keeps
// that entry.
const AlgorithmPlugin* findAlgorithm(AlgorithmLoader& loader, const QString& id, std::ostream& errors)
{
    const auto found = loader.plugins.find(id);
    if (found != loader.plugins.end())
        return &found->second;
    // The id is known to be absent here, so create is called only for the text it returns; `none`
    // just fills its last parameter.
    std::shared_ptr<Algorithm> none;
    errors << printableExcerpt(loader.create(id, nullptr, {}, none).toStdString()) << '\n';
    return nullptr;
}

} // namespace host
