// Puts new layout items into the scene from an item description; undo takes
// them out again and redo puts the same items back.
//
// With autoPack the first redo also packs the new items
// (algorithm/AutomaticPacking.h): it runs the packing algorithm "PackSheets"
// in the background behind the scene's progress dialog and applies its
// result when the run has finished. Later redos apply that result again at
// once, without a new run; undo reverts it first.
//
// Ownership: while the items are in the layout their jobs own them; while
// the command is undone it owns them and frees them when it is destroyed.
// The command must not be undone while the packing run is in progress (the
// modal dialog keeps the user from it); being destroyed then is safe, as
// the run and its completion hold what they use themselves.
#pragma once

#include "algorithm/AlgorithmDescriptor.h"
#include "commands/EditCommand.h"
#include "records/PrintShape.h"

#include <QList>

#include <memory>

class Algorithm;
class LayoutItem;

class CreateCommand : public EditCommand {
public:
    // `normalize` makes the description's child positions relative to their
    // common minimum first (PrintViewScene::createItems). `descriptor`
    // gives the packing run its dialog text (title) and parameter values;
    // its id and flags are not used.
    CreateCommand(PrintViewScene* scene, PrintShape shape, bool normalize, bool autoPack = false,
                  AlgorithmDescriptor descriptor = AlgorithmDescriptor());
    ~CreateCommand() override;

    // The first redo of any CreateCommand builds the core's algorithm
    // loader, which scans its folder then.
    //
    // First redo: creates the items. With autoPack it then starts their
    // packing (startAutomaticPacking): a packer that cannot be created is a
    // debug line and the items stay unpacked; otherwise each entry of
    // createdItems becomes one part of the run (a cluster of overlapping
    // items, grouped, or a single item), and the result is applied when the
    // run has finished; a run that failed (threw) is not applied at all.
    //
    // Later redos: put the items back in list order and apply the packing
    // result again, if there is one.
    void redo() override;
    // Reverts the packing result, if any, then takes every item out of the
    // layout; the command keeps them for a later redo.
    void undo() override;

    PrintShape shape;
    QList<LayoutItem*> createdItems; // the top items made, or the packing parts; empty until the first redo
    bool normalize;
    bool autoPack;
    std::shared_ptr<Algorithm> algorithm; // the packing run of the first redo; null when there is none
    AlgorithmDescriptor descriptor;

private:
    void createAndPack();

    bool itemsInLayout = false; // false: the command owns createdItems
};
