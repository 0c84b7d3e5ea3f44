// Command groups: order of redo and undo, null children.
#include "commands/RecordingCommand.h"

#include "commands/CommandGroup.h"

#include <gtest/gtest.h>

#include <memory>

// Runs groups of recording commands and compares their shared log with the expected order, first
// to last for redo and the reverse for undo. The commands also write to the log when they are
// destroyed, so the comparisons are made while the group is alive, and the log is declared before
// the group so that it outlives the references to it.
TEST(CommandGroup, RedoAppliesFirstToLastAndUndoRevertsLastToFirst)
{
    CommandLog log;
    CommandGroup group(nullptr, {std::make_shared<RecordingCommand>(log, "a"),
                                 std::make_shared<RecordingCommand>(log, "b"),
                                 std::make_shared<RecordingCommand>(log, "c")});
    group.redo();
    group.undo();
    group.redo();
    EXPECT_EQ(log, (CommandLog{"redo a", "redo b", "redo c", "undo c", "undo b", "undo a",
                               "redo a", "redo b", "redo c"}));
}

TEST(CommandGroup, NullChildrenAreSkipped)
{
    CommandLog log;
    CommandGroup group(nullptr, {nullptr, std::make_shared<RecordingCommand>(log, "x"), nullptr});
    group.redo();
    group.undo();
    EXPECT_EQ(log, (CommandLog{"redo x", "undo x"}));
    EXPECT_TRUE(group.isValid());
}

TEST(CommandGroup, NestedGroupsKeepOrder)
{
    CommandLog log;
    auto inner = std::make_shared<CommandGroup>(
        nullptr, QList<std::shared_ptr<EditCommand>>{std::make_shared<RecordingCommand>(log, "b"),
                                                     std::make_shared<RecordingCommand>(log, "c")});
    // The inner group counts as one child, so undo first reverts it as a whole, c and then b,
    // before it reaches a.
    CommandGroup outer(nullptr, {std::make_shared<RecordingCommand>(log, "a"), inner});
    outer.redo();
    outer.undo();
    EXPECT_EQ(log, (CommandLog{"redo a", "redo b", "redo c", "undo c", "undo b", "undo a"}));
}
