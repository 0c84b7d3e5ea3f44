// The preview drawing of planned commands: polylines, their colours and the
// fixed preview settings.
#include "ToolPathPreview.h"

#include <gtest/gtest.h>

#include <vector>

using Lumbra::Job::VectorCommand;

namespace {

// Leaving out b gives 0, which suits the Set commands that carry one value; MoveTo and LineTo pass
// both a and b as x and y.
VectorCommand move(VectorCommand::Type type, double a, double b = 0.0)
{
    VectorCommand command;
    command.type = type;
    command.a = a;
    command.b = b;
    return command;
}

// Returns an empty list unless the shape has exactly one outline, so a missing or extra outline
// fails the comparison with the expected points and front() is never called on an empty vector.
std::vector<QPointF> outlineOf(const PrintShape& shape)
{
    return shape.outlines.size() == 1 ? shape.outlines.front() : std::vector<QPointF>{};
}

} // namespace

TEST(ToolPathPreview, ColoursAreHalfTransparentBlueAndRed)
{
    EXPECT_EQ(travelColour(), QColor::fromRgbF(0.2, 0.1, 1.0, 0.5));
    EXPECT_EQ(cutColour(), QColor::fromRgbF(1.0, 0.1, 0.2, 0.5));
    EXPECT_NE(travelColour(), cutColour());
}

TEST(ToolPathPreview, SettingsIgnoreTheirArguments)
{
    PrintSettings odd;
    odd.speed = 0.0;
    odd.power = 99.0;
    odd.rasterize = true;
    // previewSettings() returns a callable, invoked here at once. Its result is compared with a
    // default-constructed PrintSettings instead of literals, so the test keeps holding if those
    // defaults change; only rasterize is pinned to false.
    const PrintSettings settings = previewSettings()(PrintShape{}, 7, odd, true);
    const PrintSettings defaults;
    EXPECT_EQ(settings.speed, defaults.speed);
    EXPECT_EQ(settings.power, defaults.power);
    EXPECT_EQ(settings.frequency, defaults.frequency);
    EXPECT_EQ(settings.extraValue, defaults.extraValue);
    EXPECT_FALSE(settings.rasterize);
}

TEST(ToolPathPreview, TravelAndCutPolylinesFormOneChain)
{
    // The four Set commands add no points. Coordinates are in dots and come out scaled by 25.4 /
    // 600, so 600 becomes 25.4 and 1200 becomes 50.8.
    const QList<VectorCommand> commands{
        move(VectorCommand::SetExtraValue, 1), move(VectorCommand::SetFrequency, 1600),
        move(VectorCommand::SetPower, 10),     move(VectorCommand::SetSpeed, 10),
        move(VectorCommand::MoveTo, 600, 600), move(VectorCommand::LineTo, 1200, 600),
        move(VectorCommand::LineTo, 1200, 1200), move(VectorCommand::MoveTo, 0, 600),
        move(VectorCommand::MoveTo, 600, 0),
    };
    const PrintShape shape = previewShape(commands, kPreviewDpi);
    EXPECT_EQ(shape.id, -1);
    EXPECT_TRUE(shape.outlines.empty());
    // Stops the test here on a wrong count, because the indexing below would run past the end.
    ASSERT_EQ(shape.children.size(), 3u);

    // Each polyline starts at the point where the one before it ended, and the first starts at the
    // origin. A new one begins only when the kind of motion changes, so the two closing MoveTo
    // commands share a single three-point polyline.
    const std::vector<QPointF> travel{{0, 0}, {25.4, 25.4}};
    const std::vector<QPointF> cut{{25.4, 25.4}, {50.8, 25.4}, {50.8, 50.8}};
    const std::vector<QPointF> back{{50.8, 50.8}, {0, 25.4}, {25.4, 0}};
    EXPECT_EQ(outlineOf(shape.children[0]), travel);
    EXPECT_EQ(outlineOf(shape.children[1]), cut);
    EXPECT_EQ(outlineOf(shape.children[2]), back);
    EXPECT_EQ(shape.children[0].color, travelColour());
    EXPECT_EQ(shape.children[1].color, cutColour());
    EXPECT_EQ(shape.children[2].color, travelColour());
    for (const PrintShape& child : shape.children)
        EXPECT_EQ(child.penWidth, 1.0f);
}

TEST(ToolPathPreview, SettingsOnlyGiveTheOriginPoint)
{
    const PrintShape shape = previewShape({move(VectorCommand::SetSpeed, 10)}, kPreviewDpi);
    ASSERT_EQ(shape.children.size(), 1u);
    // The opening travel polyline is kept even when no motion follows, so the result is one child
    // with one point, not an empty shape.
    EXPECT_EQ(outlineOf(shape.children[0]), std::vector<QPointF>{QPointF(0, 0)});
    EXPECT_EQ(shape.children[0].color, travelColour());
}
