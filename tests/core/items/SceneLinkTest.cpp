// What layout items read from their scene through the installed source: the
// bed-view scene names itself and its current snap step, any other scene
// gives nothing, so its items never snap.
#include "items/SceneLink.h"

#include "TestScene.h"
#include "items/KeyboardModifiers.h"
#include "items/LayoutItem.h"

#include <QGraphicsScene>

#include <gtest/gtest.h>

using testsupport::TestScene;

// The step is asked for at two zooms on one scene: 50 mm at a horizontal scale of 1, 2 mm at 30.
TEST(SceneLink, BedViewSceneNamesItselfAndItsCurrentStep)
{
    TestScene f;
    f.scene.viewScale = {1.0, 1.0};
    EXPECT_EQ(sceneLinkOf(&f.scene).layoutScene, &f.scene);
    EXPECT_DOUBLE_EQ(sceneLinkOf(&f.scene).snapStepMm, 50.0);
    // The zoom changes after the scene was set up, so a step stored earlier would still read 50
    // here.
    f.scene.viewScale = {30.0, 1.0};
    EXPECT_DOUBLE_EQ(sceneLinkOf(&f.scene).snapStepMm, 2.0) << "read when asked, not when installed";
}

TEST(SceneLink, OtherScenesAndNoSceneGiveAnEmptyLink)
{
    TestScene f;
    QGraphicsScene plain;
    EXPECT_EQ(sceneLinkOf(&plain).layoutScene, nullptr);
    EXPECT_EQ(sceneLinkOf(nullptr).layoutScene, nullptr);
}

TEST(SceneLink, ItemsOfAPlainSceneDoNotSnapWithShift)
{
    TestScene f;
    QGraphicsScene plain;
    auto* item = f.makeItem(QRectF(0, 0, 10, 10));
    // The plain scene takes ownership of the item and deletes it when it goes out of scope.
    plain.addItem(item);
    setKeyboardModifiersSource([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    item->setPos(23.7, -7.2);
    // The source is shared by the whole program, so Shift is released before later tests run.
    setKeyboardModifiersSource({});
    EXPECT_EQ(item->pos(), QPointF(23.7, -7.2));
}

TEST(SceneLink, AnInstalledSourceDecidesTheStep)
{
    TestScene f;
    auto* item = f.makeItem(QRectF(0, 0, 10, 10));
    f.scene.addItem(item);
    // The lambda holds f by reference, so it has to be cleared before f is destroyed.
    setSceneLinkSource([&f](QGraphicsScene*) { return SceneLink{&f.scene, 4.0}; });
    setKeyboardModifiersSource([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    item->setPos(23.7, -7.2);
    setKeyboardModifiersSource({});
    setSceneLinkSource({});
    // Positions are cut toward zero to whole steps: 23.7 / 4 = 5.9 gives 5 steps, 20, and -7.2 / 4
    // = -1.8 gives -4. Rounding would give 24 and -8.
    EXPECT_EQ(item->pos(), QPointF(20, -4));
}
