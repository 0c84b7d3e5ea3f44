// CreateCommand with automatic packing through the recording "PackSheets"
// plug-in of this program's algorithms folder: the parts the run is given,
// the result applied when it has finished, and undo and redo of the packed
// result without a new run.
#include "commands/CreateCommand.h"

#include "DebugMessageCapture.h"
#include "EventLoop.h"
#include "PackRecorderPlugin.h"
#include "QtPrinters.h"
#include "TestScene.h"
#include "TestShapes.h"
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "algorithm/AutomaticPacking.h"
#include "items/LayoutItem.h"
#include "platform/DynamicLibrary.h"
#include "scene/PrintJob.h"
#include "tasks/ProgressDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::TestScene;
using testsupport::waitUntil;

// Three children: the first two overlap, the third lies apart.
PrintShape twoOverlappingAndOneApart()
{
    PrintShape design;
    // With side 20 the first two squares span 100 to 120 and 110 to 130 on both axes, so together
    // they fill a 30 x 30 box at (100, 100); the third starts at x = 300, well clear of them.
    design.children = {squareShape({100, 100}, 20), squareShape({110, 110}, 20), squareShape({300, 100}, 20)};
    return design;
}

// The recording plug-in's descriptor, as a host passes it, with a distance of
// 4 and the values of `changes` in place of the defaults.
AlgorithmDescriptor packingDescriptor(const QMap<QString, QVariant>& changes = {})
{
    // The descriptor is a copy, so changing parameter values below leaves the loader's own entry
    // as it is. The lookup result is dereferenced directly, which relies on SetUp having found the
    // plug-in first.
    AlgorithmDescriptor descriptor = AlgorithmLoader::instance().find(kPackingAlgorithmId)->descriptor;
    for (AlgorithmParameter& parameter : descriptor.parameters) {
        if (parameter.name == "Distance")
            parameter.value = QVariant(4.0);
        // The current value is the fallback, so a parameter not named in `changes` keeps it.
        // Because this runs after the distance was set, an entry for "Distance" would win over the
        // 4.
        parameter.value = changes.value(parameter.name, parameter.value);
    }
    return descriptor;
}

class AutoPack : public ::testing::Test {
protected:
    void SetUp() override
    {
        const AlgorithmPlugin* plugin = AlgorithmLoader::instance().find(kPackingAlgorithmId);
        ASSERT_NE(plugin, nullptr) << "the recording plug-in is in the algorithms folder";
        const auto recordOf = platform::findFunction<PackRecordFunction>(plugin->handle, "pack_record");
        ASSERT_NE(recordOf, nullptr);
        // The record is reached through a pointer the plug-in hands out and is not made anew for a
        // test. Resetting it here lets the tests compare `runs` with 1 and read just their own
        // parts.
        record = recordOf();
        *record = PackRecord();
    }

    // The pool thread that ran the packing winds down after the test; left
    // alone it may still be doing so when the program ends, and its thread
    // object then counts as a leak.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    // Redoes the command and waits until the run's result has been applied.
    void redoAndFinish(CreateCommand& command)
    {
        // The call returns while the run is still going, so the result can't be checked right
        // after it. The dialog being hidden again is the sign the tests wait for.
        command.redo();
        ASSERT_TRUE(dialog()->isVisible()) << "the run is under way behind the dialog";
        EXPECT_EQ(dialog()->label->text(), "Pack Objects");
        ASSERT_TRUE(waitUntil([this] { return !dialog()->isVisible(); }));
    }

    ProgressDialog* dialog() { return f.scene.progressDialog; }

    // What the run was told of `part`; the run sees the parts in
    // selection order (ascending id) and packs them into slots that way.
    int runIndexOf(const LayoutItem* part) const
    {
        // Parts are matched by id because the order of the run need not be the order of
        // `createdItems`.
        for (std::size_t k = 0; k < record->parts.size(); ++k) {
            if (record->parts[k].id == part->id)
                return int(k);
        }
        // ADD_FAILURE marks the test as failed but lets it go on, so a value is still needed. The
        // -1 maps to the slot (-140, 20), which no part of a run is given.
        ADD_FAILURE() << "the run was not given item " << part->id;
        return -1;
    }

    // The result follows the order of `parts`, while the slot comes from the order of the run, so
    // it can be compared directly with `positions` of the same list. A part with run index 1 is
    // expected at (160, 20).
    QList<QPointF> packedSlots(const QList<LayoutItem*>& parts) const
    {
        QList<QPointF> result;
        for (const LayoutItem* part : parts)
            result.append(packedSlot(runIndexOf(part)));
        return result;
    }

    QList<QPointF> positions(const QList<LayoutItem*>& items)
    {
        QList<QPointF> result;
        for (const LayoutItem* item : items)
            result.append(item->pos());
        return result;
    }

    TestScene f;
    PackRecord* record = nullptr;
};

TEST_F(AutoPack, OverlappingChildrenArePackedAsOnePart)
{
    CreateCommand command(&f.scene, twoOverlappingAndOneApart(), true, true, packingDescriptor());
    redoAndFinish(command);

    EXPECT_EQ(record->runs, 1);
    // The work has to happen on another thread, otherwise the run would block the thread that
    // shows the dialog.
    EXPECT_TRUE(record->ranOffTheCreatingThread);
    EXPECT_EQ(record->parameters.at("Distance").toDouble(), 4.0);
    // Three shapes give two parts: the overlapping squares become one group with two leaves and
    // the third stays a plain item.
    ASSERT_EQ(record->parts.size(), 2u);
    ASSERT_EQ(command.createdItems.size(), 2);
    const PackedPart& pair = record->parts[runIndexOf(command.createdItems[0])];
    EXPECT_TRUE(pair.isGroup);
    EXPECT_EQ(pair.leafCount, 2);
    EXPECT_EQ(pair.sceneBounds, QRectF(100, 100, 30, 30));
    const PackedPart& single = record->parts[runIndexOf(command.createdItems[1])];
    EXPECT_FALSE(single.isGroup);
    EXPECT_EQ(single.sceneBounds, QRectF(300, 100, 20, 20));

    EXPECT_EQ(positions(command.createdItems), packedSlots(command.createdItems));
    for (LayoutItem* part : command.createdItems)
        EXPECT_EQ(f.scene.itemById(part->id), part);
}

TEST_F(AutoPack, UndoAndRedoBringThePackedPositionsBackWithoutANewRun)
{
    CreateCommand command(&f.scene, twoOverlappingAndOneApart(), true, true, packingDescriptor());
    redoAndFinish(command);
    const QList<LayoutItem*> parts = command.createdItems;
    // Remembering the next free id is how the test notices items made during redo: a fresh item
    // would take an id and raise the counter.
    const int nextId = f.scene.nextItemId;

    command.undo();
    // The parts can still be read after the undo because the command keeps them alive outside the
    // scene. The group's position is the corner of its joint box, (100, 100).
    EXPECT_EQ(positions(parts), (QList<QPointF>{QPointF(100, 100), QPointF(300, 100)}))
        << "undo reverts the packing first";
    for (LayoutItem* part : parts) {
        EXPECT_EQ(part->scene(), nullptr);
        EXPECT_EQ(f.scene.itemById(part->id), nullptr);
    }

    command.redo();
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(command.createdItems, parts) << "the same objects come back";
    EXPECT_EQ(positions(parts), packedSlots(parts));
    EXPECT_EQ(f.scene.itemById(parts[0]->id), parts[0]);
    EXPECT_EQ(f.scene.nextItemId, nextId) << "no new item was made";
    // A run started by mistake might report back through the event queue, so pending events are
    // handled before the runs are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(record->runs, 1);
}

TEST_F(AutoPack, ASingleItemIsPackedAndKeptByTheCommand)
{
    CreateCommand command(&f.scene, squareShape({200, 200}, 30), true, true, packingDescriptor());
    redoAndFinish(command);
    // One part alone still goes through a run and lands in slot 0, at (10, 20).
    ASSERT_EQ(record->parts.size(), 1u);
    ASSERT_EQ(command.createdItems.size(), 1);
    LayoutItem* item = command.createdItems.front();
    EXPECT_EQ(record->parts[0].id, item->id);
    EXPECT_EQ(item->pos(), packedSlot(0));

    command.undo();
    EXPECT_EQ(item->scene(), nullptr) << "undo takes the packed item out";
    const int nextId = f.scene.nextItemId;
    command.redo();
    EXPECT_EQ(command.createdItems, QList<LayoutItem*>{item});
    EXPECT_EQ(item->pos(), packedSlot(0));
    EXPECT_EQ(f.scene.nextItemId, nextId);
}

TEST_F(AutoPack, TheEarlierSelectionIsPackedAlongAndSelectedAgain)
{
    // Without the packing arguments this command starts no run, so its item can be used right
    // after redo.
    CreateCommand earlier(&f.scene, squareShape({400, 300}, 10), true);
    earlier.redo();
    LayoutItem* selectedBefore = earlier.createdItems.front();
    selectedBefore->setSelected(true);

    CreateCommand command(&f.scene, twoOverlappingAndOneApart(), true, true, packingDescriptor());
    redoAndFinish(command);
    // The run is given the selection: the earlier item, the overlapping pair as one group, and the
    // single square.
    EXPECT_EQ(record->parts.size(), 3u);
    EXPECT_TRUE(selectedBefore->isSelected());
    for (LayoutItem* part : command.createdItems)
        EXPECT_TRUE(part->isSelected());
}

TEST_F(AutoPack, ProgressReachesTheBarOnlyWhileTheRunLasts)
{
    CreateCommand command(&f.scene, twoOverlappingAndOneApart(), true, true, packingDescriptor());
    redoAndFinish(command);
    EXPECT_EQ(dialog()->progressBar->value(), 100);
    // The algorithm and its bus are still there after the run, so the signal can be sent by hand.
    // Were the bar still connected it would show 7 once the events are handled.
    emit command.algorithm->bus->progressChanged(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog()->progressBar->value(), 100) << "the bus is disconnected when the run is over";
}

TEST_F(AutoPack, APartMovedIntoANewJobFollowsTheJobThroughUndoAndRedo)
{
    CreateCommand command(&f.scene, twoOverlappingAndOneApart(), true, true,
                          packingDescriptor({{"NewJobForLast", true}}));
    redoAndFinish(command);
    // The plug-in moves the last part of its own order, so the item is looked up through the
    // record and not through `createdItems`.
    LayoutItem* last = f.scene.itemById(record->parts.back().id);
    ASSERT_NE(last, nullptr);
    const int newJob = f.scene.jobIdAt(1, 0);
    // An id of -1 stands for no job at that place, so this has to hold before the id is used as a
    // key into `jobs`.
    ASSERT_NE(newJob, -1);
    EXPECT_EQ(f.scene.jobIdOfItem(last), newJob);
    EXPECT_EQ(f.scene.jobs.at(newJob)->item(last->id), last);

    command.undo();
    EXPECT_EQ(f.scene.jobIdAt(1, 0), -1) << "the job goes with the undo";
    EXPECT_EQ(last->scene(), nullptr);

    command.redo();
    // The id has to stay the same because what was noted under it before the undo, such as
    // `newJob` here, is used again for the lookup.
    EXPECT_EQ(f.scene.jobIdAt(1, 0), newJob) << "recreated under the same id";
    EXPECT_EQ(f.scene.jobs.at(newJob)->item(last->id), last);
    EXPECT_EQ(last->pos(), packedSlot(int(record->parts.size()) - 1));
}

TEST_F(AutoPack, ARunThatThrowsAppliesNothing)
{
    DebugMessageCapture debug;
    CreateCommand command(&f.scene, twoOverlappingAndOneApart(), true, true,
                          packingDescriptor({{"Throw", true}}));
    redoAndFinish(command);
    EXPECT_EQ(record->runs, 1);
    // The plug-in had already recorded a move when it threw. That partial result has to be dropped
    // as a whole, or one part would be moved and the other not.
    EXPECT_TRUE(command.algorithm->children.isEmpty());
    EXPECT_EQ(positions(command.createdItems), (QList<QPointF>{QPointF(100, 100), QPointF(300, 100)}));
    EXPECT_EQ(debug.count("Packing failed; the new items stay where they are: std::runtime_error: packing broke down"),
              1);

    command.undo();
    EXPECT_EQ(command.createdItems[0]->scene(), nullptr);
    // Redo after a failed run brings the parts back to the places they were created at, since
    // there is no packed result to replay.
    command.redo();
    EXPECT_EQ(positions(command.createdItems), (QList<QPointF>{QPointF(100, 100), QPointF(300, 100)}));
}

// The run and its completion hold the algorithm themselves: a command that
// goes while the run is under way leaves a result that is still applied.
TEST_F(AutoPack, TheResultArrivesAfterTheCommandIsGone)
{
    QList<LayoutItem*> parts;
    {
        // The inner block ends the command's life while the run is still under way. The parts are
        // copied out first, since `createdItems` goes with the command.
        CreateCommand command(&f.scene, twoOverlappingAndOneApart(), true, true, packingDescriptor());
        command.redo();
        parts = command.createdItems;
    }
    ASSERT_TRUE(dialog()->isVisible());
    ASSERT_TRUE(waitUntil([this] { return !dialog()->isVisible(); }));
    EXPECT_EQ(record->runs, 1);
    EXPECT_EQ(positions(parts), packedSlots(parts));
}

TEST_F(AutoPack, AnUndoneCommandFreesThePartsItHolds)
{
    int freed = 0;
    {
        // A shared pointer lets the history keep the command after this block gives up its own
        // reference.
        auto command = std::make_shared<CreateCommand>(&f.scene, twoOverlappingAndOneApart(), true, true,
                                                       packingDescriptor());
        f.commandProcessor.execute(command, true);
        ASSERT_TRUE(waitUntil([this] { return !dialog()->isVisible(); }));
        for (LayoutItem* part : command->createdItems) {
            // The watcher is a member of the item, so its destroyed signal tells that the item
            // itself is gone. The walk over the subtree also takes in the group: 3 items for the
            // pair and 1 for the single square make 4.
            for (LayoutItem* item : part->subtreeItems())
                QObject::connect(&item->previewWatcher, &QObject::destroyed, [&freed] { ++freed; });
        }
        f.commandProcessor.undo();
    }
    // The undone command can still be redone, so the history holds it and it holds its parts.
    EXPECT_EQ(freed, 0);
    // A new command makes the undone one impossible to redo. The history lets go of it, and with
    // the last reference its parts are deleted.
    f.commandProcessor.execute(std::make_shared<CreateCommand>(&f.scene, squareShape({0, 0}, 5), true), true);
    EXPECT_EQ(freed, 4) << "the new group, its two members and the single part";
}

} // namespace
