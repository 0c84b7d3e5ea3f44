// Automatic packing with the real plug-in: a CreateCommand that packs the
// items it makes, through the core's loader of this program's algorithms
// folder, the run on a pool thread behind the progress dialog, the result
// applied, then undone and redone without a new run.
#include "DebugMessageCapture.h"
#include "DrawnOutlineOracle.h"

#include "EventLoop.h"
#include "TestScene.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
#include "commands/CreateCommand.h"
#include "items/LayoutItem.h"
#include "records/PrintShape.h"
#include "tasks/ProgressDialog.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

PrintShape square(QPointF topLeft, double side)
{
    PrintShape shape = shapeFromPolygon(
        QPolygonF({QPointF(0, 0), QPointF(side, 0), QPointF(side, side), QPointF(0, side)}), Qt::black);
    shape.position = topLeft;
    return shape;
}

QList<QPointF> positions(const QList<LayoutItem*>& items)
{
    QList<QPointF> result;
    for (const LayoutItem* item : items)
        result << item->pos();
    return result;
}

} // namespace

TEST(AutoPackRun, CreatedItemsArePackedOnThePoolAndUndoneAsOne)
{
    const auto& plugins = AlgorithmLoader::instance().plugins;
    const auto found = plugins.find("PackSheets");
    ASSERT_NE(found, plugins.end()) << "the packer is in the algorithms folder";
    AlgorithmDescriptor descriptor = found->second.descriptor;
    for (AlgorithmParameter& parameter : descriptor.parameters) {
        if (parameter.name == "MinDist")
            parameter.value = 1.0f;
    }

    testsupport::TestScene f;
    PrintShape design;
    // Two overlap (one part), four lie apart; all far outside the bed.
    design.children = {square({900, 900}, 40), square({920, 920}, 40), square({1100, 900}, 60),
                       square({1200, 900}, 60), square({1300, 900}, 30), square({1400, 900}, 50)};
    CreateCommand command(&f.scene, design, true, true, descriptor);
    command.redo();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.scene.progressDialog->isVisible(); }, 20000));
    const QList<LayoutItem*> parts = command.createdItems;
    ASSERT_EQ(parts.size(), 5);

    const QList<QPointF> packed = positions(parts);
    const std::vector<std::string> problems =
        drawnoracle::packingProblems(f.scene, parts, drawnoracle::bedArea(610, 520));
    EXPECT_TRUE(problems.empty()) << drawnoracle::joined(problems);

    command.undo();
    command.redo();
    EXPECT_FALSE(f.scene.progressDialog->isVisible()) << "redo applies the result without a new run";
    EXPECT_EQ(positions(parts), packed);
    QThreadPool::globalInstance()->waitForDone(5000);
}
