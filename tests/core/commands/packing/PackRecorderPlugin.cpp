// The recording "PackSheets" test plug-in.
#include "PackRecorderPlugin.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "commands/CreateJobCommand.h"
#include "commands/MoveCommand.h"
#include "commands/MoveItemToJobCommand.h"
#include "items/ItemBounds.h"
#include "items/LayoutItem.h"
#include "platform/PluginExport.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Hands a host the descriptor of a packing algorithm with a matching create and destroy pair, and
// lets the host look at what the algorithm was given. Each run first fills one static record, then
// appends child commands for the moves, so the record is already complete if the run throws
// partway. The host reads it through pack_record, which returns the address of that same object.
// Runs overwrite one another's details there, while the run count keeps growing.
PackRecord record;

class PackRecorder : public Algorithm {
public:
    PackRecorder(PrintViewScene* scene, QList<AlgorithmParameter> parameters)
        : Algorithm(scene, std::move(parameters))
        , creatingThread(std::this_thread::get_id())
    {
    }

    bool run() override
    {
        ++record.runs;
        // The constructor stored the id of the thread that built this object, so the comparison
        // tells whether run was handed to another thread.
        record.ranOffTheCreatingThread = std::this_thread::get_id() != creatingThread;
        record.parameters.clear();
        for (auto entry = parameters.cbegin(); entry != parameters.cend(); ++entry)
            record.parameters[entry.key()] = entry.value().value;
        record.parts.clear();
        const QList<LayoutItem*> parts = scene->selectedLayoutItems();
        for (LayoutItem* part : parts)
            record.parts.push_back({part->id, part->isGroup, int(part->leafItems().size()), itemSceneBoundingRect(part)});
        emit bus->progressChanged(50);

        for (int k = 0; k < parts.size(); ++k) {
            // The command takes an offset, not a target: a part at (30, 50) bound for slot 1 at
            // (160, 20) is moved by (130, -30).
            children.append(std::make_shared<MoveCommand>(scene, QList<LayoutItem*>{parts[k]},
                                                          packedSlot(k) - parts[k]->pos()));
            // Tested after the append, so a failing run leaves exactly one child behind; with
            // nothing selected the loop is not entered and nothing is thrown.
            if (parameter<bool>("Throw"))
                throw std::runtime_error("packing broke down");
        }
        // The emptiness check must stay, because back() on an empty list is undefined.
        if (parameter<bool>("NewJobForLast") && !parts.isEmpty())
            spillIntoNewJob(parts.back());
        emit bus->progressChanged(100);
        return true;
    }

private:
    void spillIntoNewJob(LayoutItem* part)
    {
        const PrintJob* current = scene->currentJob();
        auto createJob = std::make_shared<CreateJobCommand>(scene, current->gridColumn + 1, current->gridRow);
        children.append(createJob);
        // The job's id is passed as a pointer obtained from createJob, and the move is appended
        // after it, so creation precedes the move in the list.
        children.append(std::make_shared<MoveItemToJobCommand>(scene, part, createJob->jobIdPointer()));
    }

    std::thread::id creatingThread;
};

Algorithm* createAlgorithm(PrintViewScene* scene, QList<AlgorithmParameter> parameters)
{
    return new PackRecorder(scene, std::move(parameters));
}

void destroyAlgorithm(Algorithm* algorithm)
{
    // Deleting here pairs with the new in createAlgorithm, so the object is freed by the library
    // that allocated it.
    delete algorithm;
}

} // namespace

LAYOUT_PLUGIN_EXPORT int version()
{
    return kPluginVersion;
}

LAYOUT_PLUGIN_EXPORT AlgorithmPlugin tarvo_algorithm_get_plugin()
{
    AlgorithmPlugin plugin;
    plugin.descriptor.id = "PackSheets";
    plugin.descriptor.title = "Pack Objects";
    plugin.descriptor.parameters = {
        {"Distance", "Minimum distance", QVariant(2.5)},
        {"NewJobForLast", "Put the last part into a new job", QVariant(false)},
        {"Throw", "Fail in the middle of the run", QVariant(false)},
    };
    plugin.create = createAlgorithm;
    plugin.destroy = destroyAlgorithm;
    return plugin;
}

LAYOUT_PLUGIN_EXPORT PackRecord* pack_record()
{
    return &record;
}
