// Loads a shape plug-in from the built algorithms folder and runs its
// algorithm on a scene, as the core does: create through the plug-in's
// callback, run, then execute the recorded result.
#pragma once

#include "TestScene.h"
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "commands/CreateCommand.h"
#include "items/LayoutItem.h"
#include "platform/DynamicLibrary.h"

#include <QGraphicsRectItem>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <memory>

namespace shapetests {

class ShapePluginTest : public ::testing::Test {
protected:
    // Opens the plug-in at `path` and reads its record.
    void load(const char* path)
    {
        library = platform::loadLibrary(path);
        ASSERT_NE(library, 0u) << platform::lastLibraryError();
        const auto getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
        ASSERT_NE(getPlugin, nullptr);
        plugin = getPlugin();
    }

    // The algorithm with the descriptor's parameters, `name` set to `value`
    // when a name is given.
    std::shared_ptr<Algorithm> create(const QString& name = {}, const QVariant& value = {})
    {
        QList<AlgorithmParameter> parameters = plugin.descriptor.parameters;
        for (AlgorithmParameter& parameter : parameters)
            if (parameter.name == name)
                parameter.value = value;
        return std::shared_ptr<Algorithm>(plugin.create(&fixture.scene, parameters), plugin.destroy);
    }

    // A leaf of `rect` placed in the current job and selected.
    LayoutItem* selectedItem(const QRectF& rect)
    {
        LayoutItem* item = fixture.makeItem(rect);
        fixture.scene.addItem(item);
        item->setSelected(true);
        return item;
    }

    // Executes the recorded result and returns the one item it made.
    static LayoutItem* executeAndTakeCreated(Algorithm& algorithm)
    {
        EXPECT_EQ(algorithm.children.size(), 1);
        if (algorithm.children.size() != 1)
            return nullptr;
        auto* create = dynamic_cast<CreateCommand*>(algorithm.children.front().get());
        EXPECT_NE(create, nullptr) << "the result is a CreateCommand";
        if (create == nullptr)
            return nullptr;
        algorithm.redo();
        EXPECT_EQ(create->createdItems.size(), 1);
        return create->createdItems.isEmpty() ? nullptr : create->createdItems.front();
    }

    // The leaves of `item` with their paths in their job area's coordinates.
    static QList<QPolygonF> leafOutlinesInJob(const LayoutItem* item)
    {
        QList<QPolygonF> outlines;
        for (const LayoutItem* leaf : item->leafItems())
            outlines.append(leaf->jobArea->mapFromItem(leaf, leaf->path().toFillPolygon()));
        return outlines;
    }

    testsupport::TestScene fixture;
    platform::LibraryHandle library = 0;
    AlgorithmPlugin plugin;
};

inline void expectRectNear(const QRectF& actual, const QRectF& expected, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.right(), expected.right(), tolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance);
}

} // namespace shapetests
