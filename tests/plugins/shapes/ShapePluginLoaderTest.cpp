// The three shape plug-ins as the core finds them: the algorithm loader scans
// the built algorithms folder and creates each algorithm by its id.
#include "TestScene.h"
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
#include "items/LayoutItem.h"

#include <gtest/gtest.h>

// Two tests check that plug-ins can be found and used by id alone, through a scan of the built
// folder rather than by opening one library. The first looks up each id, compares its title,
// checks that its library is open, creates the algorithm from the descriptor's own parameters and
// runs it on an empty selection, where run() must return false. The second selects two overlapping
// squares and expects the default parameters to give one recorded result. In both, the algorithm
// is declared after the loader and the scene, so it is destroyed before them.
TEST(ShapePluginLoader, AlgorithmsFolderOffersTheThreeShapeAlgorithms)
{
    AlgorithmLoader loader({QString(SHAPE_ALGORITHM_DIR)});
    const struct {
        const char* id;
        const char* title;
    } rows[] = {
        {"CombineRegions", "Perform a CSG Operation"},
        {"ThinOutlines", "Simplify Selected Objects"},
        {"TraceRouter", "Preview Tool Path"},
    };
    testsupport::TestScene fixture;
    for (const auto& row : rows) {
        const auto found = loader.plugins.find(row.id);
        // Fatal on purpose, because the lines below dereference `found`.
        ASSERT_NE(found, loader.plugins.end()) << row.id;
        EXPECT_EQ(found->second.descriptor.title, row.title);
        EXPECT_NE(found->second.handle, 0u) << row.id;
        std::shared_ptr<Algorithm> algorithm;
        EXPECT_EQ(loader.create(row.id, &fixture.scene, found->second.descriptor.parameters, algorithm), "");
        ASSERT_NE(algorithm, nullptr) << row.id;
        EXPECT_FALSE(algorithm->run()) << row.id << ": nothing is selected";
    }
}

TEST(ShapePluginLoader, CreatedCombinationRunsWithItsDefaultUnion)
{
    AlgorithmLoader loader({QString(SHAPE_ALGORITHM_DIR)});
    testsupport::TestScene fixture;
    // The squares share the strip from x = 5 to x = 10, so their union is one connected shape.
    for (const QRectF& rect : {QRectF(0, 0, 10, 10), QRectF(5, 0, 10, 10)}) {
        LayoutItem* item = fixture.makeItem(rect);
        fixture.scene.addItem(item);
        item->setSelected(true);
    }
    std::shared_ptr<Algorithm> algorithm;
    ASSERT_EQ(loader.create("CombineRegions", &fixture.scene,
                            loader.plugins.at("CombineRegions").descriptor.parameters, algorithm),
              "");
    ASSERT_TRUE(algorithm->run());
    EXPECT_EQ(algorithm->children.size(), 1);
}
