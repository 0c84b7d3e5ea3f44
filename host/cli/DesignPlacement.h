// A design placed into a bed-view scene set up the way the host sets it up,
// and algorithm runs on it behind the scene's progress dialog.
#pragma once

#include "DesignFile.h"
#include "HostScene.h"

#include "algorithm/AlgorithmDescriptor.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class Algorithm;
class AlgorithmLoader;
class CreateCommand;
class LayoutItem;

namespace host {

// The design file at `path`; none, after one line
// "<path>: <place>: <problem>" on `errors`, when it is refused.
std::optional<Design> loadDesign(const QString& path, std::ostream& errors);

// Receives the percent that the progress bar of a run shows, on the GUI
// thread.
using RunProgress = std::function<void(int percent)>;

class DesignPlacement {
public:
    // Sets up the scene. While the object lives, the layout's "File Import"
    // messages go to `messages`, and so does the progress of every run (as
    // "progress: N%", from the progress bar that the runs' progressChanged
    // reaches) unless `progress` is given, which then receives it.
    explicit DesignPlacement(std::ostream& messages, RunProgress progress = {});
    ~DesignPlacement();
    DesignPlacement(const DesignPlacement&) = delete;
    DesignPlacement& operator=(const DesignPlacement&) = delete;

    // Executes one CreateCommand (normalize true) per top-level shape of
    // `design`, in order, through the command processor into job 0. With
    // `packing` the commands pack their items automatically with that
    // descriptor; each packing run has finished before the next shape is
    // placed. The commands are kept in `commands`. Then the design's
    // profiles are appended to the profile model and each of its mappings is
    // added with SettingsHub::mapPropertyToProfile, in file order, once the
    // items have registered their properties (a colour or pen width that
    // only groups carry is registered for its mapping); a mapping whose
    // property no item has adds nothing and is one line on the messages stream
    // ("mappings[1]: no item has the colour #00ff00, so the mapping applies
    // to nothing"). Returns an empty string, or, when a packing run threw,
    // "shapes[K]: the packing run failed: <what>" (the shapes after it, the
    // profiles and the mappings are not placed).
    std::string place(const Design& design, const std::optional<AlgorithmDescriptor>& packing);

    // Loads the design file at `path` (loadDesign) and places it without
    // packing. Returns false after saying why on `errors` when the design is
    // refused or not placed.
    bool placeUnpacked(const QString& path, std::ostream& errors);

    // The top-level items of every job, in ascending id.
    QList<LayoutItem*> topLevelItems() const;

    // Selects `items` alone, creates the algorithm `id` through `loader` with
    // `parameters` into `algorithm` and runs it (run, with its descriptor's
    // title). Returns an empty string, or one line: the loader's text when
    // the algorithm cannot be created, "the run of <id> failed: <what>" when
    // the run threw.
    std::string runOn(AlgorithmLoader& loader, const QString& id, const QList<AlgorithmParameter>& parameters,
                      const QList<LayoutItem*>& items, std::shared_ptr<Algorithm>& algorithm);

    // Runs `algorithm` behind the progress dialog with `title` and, when the
    // run has returned, executes it through the command processor. Returns
    // once it is done: an empty string, or the text of what the run threw
    // (nothing is executed then).
    std::string run(const std::shared_ptr<Algorithm>& algorithm, const QString& title);

    host::HostScene hostScene;
    std::vector<std::shared_ptr<CreateCommand>> commands;

private:
    void waitForRun();
    void addProfilesAndMappings(const Design& design);

    std::ostream& messages;
};

} // namespace host
