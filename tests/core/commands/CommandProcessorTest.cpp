// The undo history: appending, truncation of undone commands, stepping back
// and forth, and complete destruction of the commands it releases.
#include "commands/RecordingCommand.h"

#include "commands/CommandGroup.h"
#include "commands/CommandProcessor.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A command that owns sub-commands and a list, like an item command holding
// items: all of it must go when the history lets it go.
class OwningCommand : public CommandGroup {
public:
    // The sub-commands are held by this group alone, so their destruction lines show that the base
    // part was destroyed. The vector gives the derived part memory of its own to release.
    OwningCommand(CommandLog& log)
        : CommandGroup(nullptr, {std::make_shared<RecordingCommand>(log, "sub1"),
                                 std::make_shared<RecordingCommand>(log, "sub2"),
                                 std::make_shared<RecordingCommand>(log, "sub3")})
        , items(1000, 7)
    {
    }

    std::vector<int> items;
};

} // namespace

TEST(CommandProcessor, FirstCommandOnEmptyHistoryBecomesEntryZero)
{
    CommandLog log;
    CommandProcessor processor;
    // An index of -1 means that no command is done, which is also the state after everything has
    // been undone.
    EXPECT_EQ(processor.currentIndex, -1);
    // The processor is left as the only holder of the command. Had it let go, the log would
    // contain "~a" and the check for an empty log would fail.
    processor.execute(std::make_shared<RecordingCommand>(log, "a"), false);
    EXPECT_EQ(processor.currentIndex, 0);
    EXPECT_EQ(processor.history.size(), 1);
    EXPECT_TRUE(log.empty()) << "run false must not apply the command";
}

TEST(CommandProcessor, RunTrueAppliesOnce)
{
    CommandLog log;
    CommandProcessor processor;
    processor.execute(std::make_shared<RecordingCommand>(log, "a"), true);
    EXPECT_EQ(log, (CommandLog{"redo a"}));
}

TEST(CommandProcessor, ExecuteDropsUndoneCommands)
{
    CommandLog log;
    CommandProcessor processor;
    for (const char* name : {"0", "1", "2", "3", "4"})
        processor.execute(std::make_shared<RecordingCommand>(log, name), false);
    // Two undos take the index from 4 to 2, which leaves commands 3 and 4 in the history but
    // undone.
    processor.undo();
    processor.undo();
    ASSERT_EQ(processor.currentIndex, 2);
    // Drops the two undo lines, so that the log ends up with only what execute causes.
    log.clear();

    auto fresh = std::make_shared<RecordingCommand>(log, "new");
    processor.execute(fresh, false);

    EXPECT_EQ(processor.currentIndex, 3);
    ASSERT_EQ(processor.history.size(), 4);
    EXPECT_EQ(processor.history[3], fresh);
    // The newest undone command goes first. The history held the last reference to both, so
    // dropping them destroys them at once, while 0, 1 and 2 stay alive.
    EXPECT_EQ(log, (CommandLog{"~4", "~3"}));
}

TEST(CommandProcessor, UndoAndRedoStepThroughHistoryAndSignal)
{
    CommandLog log;
    CommandProcessor processor;
    auto a = std::make_shared<RecordingCommand>(log, "a");
    auto b = std::make_shared<RecordingCommand>(log, "b");
    processor.execute(a, true);
    processor.execute(b, true);
    // The spies are attached after both executes, so they see only the steps that follow.
    QSignalSpy undone(&processor, &CommandProcessor::onUndo);
    QSignalSpy redone(&processor, &CommandProcessor::onRedo);

    processor.undo();
    processor.undo();
    processor.undo(); // nothing left to undo
    EXPECT_EQ(processor.currentIndex, -1);
    EXPECT_FALSE(processor.canUndo());
    processor.redo();
    EXPECT_EQ(processor.currentIndex, 0);
    // The index is 0 with two entries in the history, so b is still waiting to be redone.
    EXPECT_TRUE(processor.canRedo());

    EXPECT_EQ(log, (CommandLog{"redo a", "redo b", "undo b", "undo a", "redo a"}));
    ASSERT_EQ(undone.size(), 2);
    EXPECT_EQ(undone[0][0].value<EditCommand*>(), b.get());
    EXPECT_EQ(undone[1][0].value<EditCommand*>(), a.get());
    ASSERT_EQ(redone.size(), 1);
    EXPECT_EQ(redone[0][0].value<EditCommand*>(), a.get());
}

TEST(CommandProcessor, RedoWithNothingUndoneDoesNothing)
{
    CommandLog log;
    CommandProcessor processor;
    // A command added with run false still counts as done: the index stands on the last entry and
    // nothing lies ahead of it.
    processor.execute(std::make_shared<RecordingCommand>(log, "a"), false);
    QSignalSpy redone(&processor, &CommandProcessor::onRedo);
    processor.redo();
    EXPECT_EQ(processor.currentIndex, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(redone.size(), 0);
}

TEST(CommandProcessor, PlainPointerCommandIsDestroyedCompletely)
{
    CommandLog log;
    {
        CommandProcessor processor;
        // The cast hides the derived type, so the command is destroyed through EditCommand and
        // relies on its virtual destructor to reach the vector and the sub-commands.
        processor.execute(static_cast<EditCommand*>(new OwningCommand(log)), true);
        EXPECT_EQ(log, (CommandLog{"redo sub1", "redo sub2", "redo sub3"}));
        log.clear();
    }
    // The order in which a group releases its children is left open; each must go exactly once.
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("~sub1", "~sub2", "~sub3"));
}
