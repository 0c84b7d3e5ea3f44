// A design placed into a bed-view scene set up the way the host sets it up,
// and algorithm runs on it behind the scene's progress dialog.
#pragma once

#include "HostScene.h"

#include "algorithm/AlgorithmDescriptor.h"
#include "records/PrintShape.h"

#include <QList>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class Algorithm;
class CreateCommand;
class LayoutItem;

namespace host {

// The shapes of the design file at `path`; none, after one line
// "<path>: <place>: <problem>" on `errors`, when it is refused.
std::optional<std::vector<PrintShape>> loadDesign(const QString& path, std::ostream& errors);

class DesignPlacement {
public:
    // Sets up the scene. While the object lives, the layout's "File Import"
    // messages and the progress of every run (as "progress: N%", from the
    // progress bar that the runs' progressChanged reaches) go to `messages`.
    explicit DesignPlacement(std::ostream& messages);
    ~DesignPlacement();
    DesignPlacement(const DesignPlacement&) = delete;
    DesignPlacement& operator=(const DesignPlacement&) = delete;

    // Executes one CreateCommand (normalize true) per top-level shape, in
    // order, through the command processor into job 0. With `packing` the
    // commands pack their items automatically with that descriptor; each
    // packing run has finished before the next shape is placed. The commands
    // are kept in `commands`. Returns an empty string, or, when a packing run
    // threw, "shapes[K]: the packing run failed: <what>" (the shapes after it
    // are not placed).
    std::string place(const std::vector<PrintShape>& shapes, const std::optional<AlgorithmDescriptor>& packing);

    // Loads the design file at `path` (loadDesign) and places its shapes
    // without packing. Returns false after saying why on `errors` when the
    // design is refused or not placed.
    bool placeUnpacked(const QString& path, std::ostream& errors);

    // The top-level items of every job, in ascending id.
    QList<LayoutItem*> topLevelItems() const;

    // Runs `algorithm` behind the progress dialog with `title` and, when the
    // run has returned, executes it through the command processor. Returns
    // once it is done: an empty string, or the text of what the run threw
    // (nothing is executed then).
    std::string run(const std::shared_ptr<Algorithm>& algorithm, const QString& title);

    host::HostScene hostScene;
    std::vector<std::shared_ptr<CreateCommand>> commands;

private:
    void waitForRun();
};

} // namespace host
