// The packing plug-in loaded as a host loads it, with a scene to pack in:
// the fixture of the plug-in's run tests and property tests.
#pragma once

#include "TestScene.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "platform/DynamicLibrary.h"

#include <QMap>
#include <QPolygonF>
#include <QSizeF>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class LayoutItem;

class SheetPackerFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A leaf drawn as `outline` at `position`, in no job and not selected.
    LayoutItem* makeLeaf(const QPolygonF& outline, QPointF position = QPointF(), int requestedId = -1);
    // makeLeaf, put into the current job and selected.
    LayoutItem* addItem(const QPolygonF& outline, QPointF position = QPointF(), int requestedId = -1);
    // A group of `members` (leaves in no job) at `position`, put into the
    // current job and selected.
    LayoutItem* addGroup(const QList<LayoutItem*>& members, QPointF position);

    // The algorithm created by the plug-in with its defaults, `values`
    // replacing some.
    std::shared_ptr<Algorithm> packer(const QMap<QString, QVariant>& values);

    // Overlaps between the drawn outlines of one job and drawn outlines
    // outside the bed, after the commands ran; empty when there are none.
    std::vector<std::string> problems(const QList<LayoutItem*>& items, QSizeF bed) const;

    testsupport::TestScene fixture;
    platform::LibraryHandle library = 0;
    GetAlgorithmPluginFunction getPlugin = nullptr;
    AlgorithmPlugin plugin;
};

// How many of the algorithm's children are commands of that type.
int countOf(const Algorithm& algorithm, const char* typeName);
