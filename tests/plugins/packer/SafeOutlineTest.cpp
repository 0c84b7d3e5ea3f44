// Outlines made safe against what is drawn: the drawn region, the covering
// ring of a part and the contained ring of a bin, judged with the
// independent Clipper oracle on the drawn rings themselves.
#include "NestPart.h"
#include "SafeOutline.h"

#include "NfpOracle.h"
#include "NfpTestShapes.h"

#include "geometry/ClipperUnits.h"
#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nfporacle;
using namespace nfpshapes;

namespace {

QPolygonF segment(QPointF a, QPointF b)
{
    return QPolygonF(QVector<QPointF>{a, b});
}

// Cuts up to this deep are the oracle's rounding, not a cut.
constexpr double kJudgeShrinkMm = 1e-4;

double regionAreaMm2(const ClipperLib::Paths& region)
{
    double sum = 0;
    for (const ClipperLib::Path& path : region)
        sum += ClipperLib::Area(path);
    return sum / (clipperScale * clipperScale);
}

// What of the drawn rings lies outside the ring, in square millimetres.
double drawnOutside(const QPolygonF& ring, const QVector<QPolygonF>& drawn)
{
    double outside = 0;
    for (const QPolygonF& d : drawn)
        outside += outsideArea(ring, d, QPointF(), kJudgeShrinkMm);
    return outside;
}

// Every `every`-th point of the drawn ring: chords far deeper than the
// cleaning's tolerance.
QPolygonF coarseChords(const QPolygonF& drawn, int every)
{
    QPolygonF coarse;
    for (int k = 0; k < drawn.size(); k += every)
        coarse << drawn[k];
    return coarse;
}

} // namespace

TEST(SafeOutline, DrawnRegionFillsEveryRingWhateverItsDirection)
{
    struct Case {
        const char* name;
        QVector<QPolygonF> rings;
        double growMm;
        double areaMm2;
    };
    const QPolygonF square = rectangle(10, 10);
    const QPolygonF figureEight({{0, 0}, {10, 10}, {10, 0}, {0, 10}}); // two lobes of 25 each
    const Case cases[] = {
        {"counter-clockwise square", {square}, 0, 100},
        {"clockwise square", {reversedKeepingFirst(square)}, 0, 100},
        {"figure eight keeps both lobes", {figureEight}, 0, 50},
        {"overlapping squares united", {square, square.translated(5, 0)}, 0, 150},
        {"a line adds nothing", {square, segment({20, 0}, {30, 0})}, 0, 100},
        {"nothing", {}, 0, 0},
        {"square grown by 1 with round corners", {square}, 1, 100 + 40 + M_PI},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(regionAreaMm2(drawnRegion(c.rings, c.growMm)), c.areaMm2, 1e-2) << c.name;
}

TEST(SafeOutline, CoveringRingHoldsTheDrawnRegion)
{
    const QPolygonF ellipse = digitisedEllipse(130.6, 31.6, 720, QPointF(130.6, 31.6));
    const QPolygonF square = rectangle(10, 10);
    // A U whose slot the drawn region bridges: its far corners lie close to
    // the arms, so growing by them alone leaves the bridge's middle out.
    const QPolygonF u = uShape(30, 30, 10, 10, 10);
    const QPolygonF bridge({{9, 25}, {21, 25}, {21, 29}, {9, 29}});
    struct Case {
        const char* name;
        QPolygonF approximate;
        QVector<QPolygonF> drawn;
        int maxExtraVertices; // beyond the approximate ring's own
        double maxExtraAreaMm2;
    };
    const Case cases[] = {
        {"already covering: unchanged", square, {rectangle(9, 9).translated(0.5, 0.5), rectangle(9, 9)}, 0, 0},
        {"deep chords over an ellipse: the cut pieces taken in", coarseChords(ellipse, 8), {ellipse}, 1000, 1200},
        {"tolerant cleaning of the ellipse: grown by a hair", cleanPolygon(ellipse), {ellipse}, 8, 8},
        // The slot below the bridge is enclosed and filled.
        {"a bridge over a slot: united with it", u, {u, bridge}, 8, 200},
        {"no approximate ring: the drawn one", QPolygonF(), {square}, 4, 100},
        {"a piece apart: the hull round both", square, {square, square.translated(20, 0)}, 4, 200},
        {"a piece apart and a curve cut by its cleaning", cleanPolygon(ellipse),
         {ellipse, square.translated(300, 20)}, 8, 8 + 40 * 63.2 / 2 + 100},
    };
    for (const Case& c : cases) {
        const QPolygonF covering = coveringOutline(c.approximate, drawnRegion(c.drawn));
        ASSERT_GE(covering.size(), 3) << c.name;
        EXPECT_GT(signedArea(covering), 0) << c.name;
        EXPECT_LT(drawnOutside(covering, c.drawn), 1e-9) << c.name;
        EXPECT_LE(covering.size(), c.approximate.size() + c.maxExtraVertices) << c.name;
        EXPECT_LE(std::fabs(signedArea(covering)) - std::fabs(signedArea(c.approximate)), c.maxExtraAreaMm2 + 1e-6)
            << c.name;
    }
    EXPECT_EQ(coveringOutline(square, drawnRegion({square})), square);
    EXPECT_TRUE(coveringOutline(QPolygonF(), drawnRegion({segment({0, 0}, {5, 0})})).isEmpty());
}

TEST(SafeOutline, ContainedRingLiesInsideTheDrawnBin)
{
    // A bin bounded by a concave arc: chords over the arc bulge out of it.
    const QPolygonF band = digitisedArcBand(100, 200, 90, 120);
    const QPolygonF coarse = coarseChords(band, 6);
    const QPolygonF block = rectangle(100, 60);
    const QPolygonF window = rectangle(20, 20).translated(40, 20);
    const ClipperLib::Paths withWindow = [&] {
        ClipperLib::Paths region = drawnRegion({block});
        ClipperLib::Path hole;
        polygonToIntPath(window.crbegin(), window.crend(), hole);
        region.push_back(hole);
        return region;
    }();

    const ContainedOutline same = containedOutline(block, drawnRegion({block}));
    EXPECT_EQ(same.outline, block);
    EXPECT_TRUE(same.holes.isEmpty());

    const ContainedOutline arc = containedOutline(coarse, drawnRegion({band}));
    ASSERT_GE(arc.outline.size(), 3);
    EXPECT_LT(outsideArea(band, arc.outline, QPointF(), kJudgeShrinkMm), 1e-9);
    // Only what bulged out is cut off.
    EXPECT_NEAR(signedArea(arc.outline), signedArea(coarse) - outsideArea(band, coarse, QPointF()), 1e-3);
    EXPECT_GT(outsideArea(band, coarse, QPointF()), 1.0);

    const ContainedOutline holed = containedOutline(block.translated(-5, 0), withWindow);
    EXPECT_LT(outsideArea(block, holed.outline, QPointF(), kJudgeShrinkMm), 1e-9);
    ASSERT_EQ(holed.holes.size(), 1);
    EXPECT_NEAR(signedArea(holed.holes[0]), 400, 1e-6);

    EXPECT_TRUE(containedOutline(block, drawnRegion({block.translated(500, 0)})).outline.isEmpty());
}

TEST(SafeOutline, PartsWithoutACleanAreaArePackedByWhatIsDrawn)
{
    // A strip thinner than the cleaning's closeness, drawn clockwise: the
    // cleaning leaves two points of it.
    const QPolygonF strip({{0, 0}, {0, 0.15}, {50, 0.15}, {50, 0}, {0, 0}});
    ASSERT_LT(std::fabs(signedArea(simplifyPolygon(strip, 3))), 1e-9);
    const QPolygonF part = safePartOutline(simplifyPolygon(strip, 3), {strip}, 0.0);
    ASSERT_GE(part.size(), 3);
    EXPECT_NEAR(signedArea(part), 7.5, 1e-6);
    EXPECT_LT(drawnOutside(part, {strip}), 1e-9);

    const QPolygonF grown = safePartOutline(simplifyPolygon(strip, 3), {strip}, 1.0);
    EXPECT_LT(outsideArea(grown, strip, QPointF(), 0.0), 1e-9);
    EXPECT_GT(signedArea(grown), 100);

    EXPECT_TRUE(safePartOutline(segment({0, 0}, {10, 0}), {segment({0, 0}, {10, 0})}, 0.0).isEmpty());
}

TEST(SafeOutline, SafePartOutlinesHoldRandomBentShapes)
{
    std::mt19937 rng(2718);
    for (int trial = 0; trial < 120; ++trial) {
        QPolygonF drawn = trial % 3 == 0 ? randomBentPolygon(rng)
                          : trial % 3 == 1 ? randomDigitisedCurve(rng)
                                           : withCollinearRuns(rng, randomBentPolygon(rng));
        if (trial % 4 == 1)
            drawn = reversedKeepingFirst(drawn);
        const double minDist = (trial % 5) * 0.5;
        const QPolygonF part = safePartOutline(simplifyPolygon(drawn, 3), {drawn}, minDist);
        ASSERT_GE(part.size(), 3) << trial;
        EXPECT_LT(drawnOutside(part, {drawn}), 1e-9) << trial;
        // Grown by MinDist, the drawn outline keeps that distance inside.
        const ClipperLib::Paths target = drawnRegion({drawn}, minDist);
        for (const ClipperLib::Path& ring : target) {
            if (!ClipperLib::Orientation(ring))
                continue;
            EXPECT_LT(outsideArea(part, intPathToPolygon(ring), QPointF(), kJudgeShrinkMm), 1e-9) << trial;
        }
    }
}
