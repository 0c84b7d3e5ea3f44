// Packing runs on seeded sets of outlines with slight bends: long edges bowed
// a little off their chords, digitised circles, ellipses and arcs, collinear
// runs; turned, scaled, mirrored and grouped; packed onto the bed round a
// locked item, into a turned, scaled or mirrored outline bin, and into such
// a group bin with a region kept free. Every run is judged by the drawn
// outlines: no overlap and nothing outside deeper than 0.01 mm, on every
// seed.
#include "DebugMessageCapture.h"
#include "DrawnOutlineOracle.h"
#include "NfpTestShapes.h"
#include "SheetPackerFixture.h"

#include "items/LayoutItem.h"

#include <gtest/gtest.h>

#include <random>

using namespace nfpshapes;

namespace {

// Where items wait before the run, far from every bed.
constexpr double kAsideMm = 5000;

enum class BinKind {
    Bed,        // the bed rectangle, a locked item on it
    CurvedBin,  // a leaf bin drawn as a digitised ellipse
    BentGroup,  // a group bin: a bent outline with a digitised hole kept free
};

struct Seed {
    unsigned value;
    BinKind bin;
};

double uniform(std::mt19937& rng, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(rng);
}

// One outline of the kinds named above, at most `largestMm` across.
QPolygonF bentShape(std::mt19937& rng, double largestMm)
{
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
    case 0:
        return randomBentPolygon(rng);
    case 1: {
        // Radii up to 300 mm, scaled down where that is too large for the
        // bin: a part that fits nowhere only costs time.
        QPolygonF curve = randomDigitisedCurve(rng);
        const QRectF box = curve.boundingRect();
        const double largest = std::max(box.width(), box.height());
        if (largest > largestMm) {
            for (QPointF& p : curve)
                p *= largestMm / largest;
        }
        return curve;
    }
    default:
        return withCollinearRuns(rng, randomBentPolygon(rng));
    }
}

void transform(std::mt19937& rng, LayoutItem* item)
{
    item->shape.rotation = float(uniform(rng, 0, 360));
    const double sx = uniform(rng, 0.6, 1.3) * (uniform(rng, 0, 1) < 0.3 ? -1 : 1);
    const double sy = uniform(rng, 0.6, 1.3) * (uniform(rng, 0, 1) < 0.3 ? -1 : 1);
    item->shape.scale = QPointF(sx, sy);
    item->applyShapeTransform();
}

class SheetPackerProperties : public SheetPackerFixture, public ::testing::WithParamInterface<Seed> {
};

} // namespace

TEST_P(SheetPackerProperties, BentOutlinesNeverOverlapOrLeaveTheirBin)
{
    const Seed seed = GetParam();
    std::mt19937 rng(seed.value);
    const QSizeF bed(600, 500);

    QMap<QString, QVariant> values{{"BedWidth", float(bed.width())}, {"BedHeight", float(bed.height())},
                                   {"MinDist", seed.value % 2 ? 0.0f : 0.5f},
                                   {"RandomRotation", seed.value % 3 == 0}};
    QVector<QPolygonF> area = drawnoracle::bedArea(bed.width(), bed.height());
    QVector<QPolygonF> keptFree;
    QList<LayoutItem*> judged;

    switch (seed.bin) {
    case BinKind::Bed: {
        // A locked bent part in the middle of the bed, kept clear of.
        LayoutItem* locked = addItem(randomBentPolygon(rng), QPointF(250, 200));
        transform(rng, locked);
        locked->positionLocked = true;
        judged << locked;
        break;
    }
    case BinKind::CurvedBin: {
        LayoutItem* bin = addItem(digitisedEllipse(290, 240, 720), QPointF(300, 250));
        transform(rng, bin);
        bin->setSelected(false);
        values.insert("BinId", bin->id);
        area = drawnoracle::drawnInJob(bin);
        break;
    }
    case BinKind::BentGroup: {
        LayoutItem* outer = makeLeaf(randomBentPolygon(rng));
        outer->shape.scale = QPointF(2.5, 2.5);
        outer->applyShapeTransform();
        LayoutItem* hole = makeLeaf(digitisedEllipse(40, 25, 180));
        transform(rng, hole);
        LayoutItem* bin = addGroup({outer, hole}, QPointF(300, 250));
        transform(rng, bin);
        bin->setSelected(false);
        values.insert("BinId", bin->id);
        area = drawnoracle::drawnInJob(outer);
        keptFree = drawnoracle::drawnInJob(hole);
        break;
    }
    }

    const double largest = seed.bin == BinKind::Bed ? 240 : 120;
    QList<LayoutItem*> parts;
    QList<QPointF> before;
    for (int k = 0; k < 6; ++k) {
        const QPointF aside(kAsideMm, 400 * k);
        LayoutItem* part = nullptr;
        if (k % 3 == 2) {
            LayoutItem* a = makeLeaf(bentShape(rng, largest / 2), QPointF());
            LayoutItem* b = makeLeaf(bentShape(rng, largest / 2), QPointF(uniform(rng, 20, 60), uniform(rng, 20, 60)));
            transform(rng, a);
            transform(rng, b);
            part = addGroup({a, b}, aside);
        } else {
            part = addItem(bentShape(rng, largest), aside);
        }
        transform(rng, part);
        parts << part;
        before << part->pos();
    }

    auto algorithm = packer(values);
    DebugMessageCapture quiet;
    algorithm->run();
    algorithm->redo();
    int packed = 0;
    for (int k = 0; k < parts.size(); ++k) {
        if (parts[k]->pos() == before[k])
            continue;
        judged << parts[k];
        ++packed;
    }
    EXPECT_GT(packed, 0);
    const std::vector<std::string> found = drawnoracle::packingProblems(fixture.scene, judged, area, keptFree);
    EXPECT_TRUE(found.empty()) << drawnoracle::joined(found);
}

namespace {

std::string seedName(const ::testing::TestParamInfo<Seed>& info)
{
    const char* const kinds[] = {"Bed", "CurvedBin", "BentGroup"};
    return std::string(kinds[int(info.param.bin)]) + "Seed" + std::to_string(info.param.value);
}

const Seed kSeeds[] = {{1, BinKind::Bed},       {2, BinKind::CurvedBin}, {3, BinKind::BentGroup},
                       {4, BinKind::Bed},       {5, BinKind::CurvedBin}, {6, BinKind::BentGroup},
                       {7, BinKind::Bed},       {8, BinKind::CurvedBin}, {9, BinKind::BentGroup}};

} // namespace

INSTANTIATE_TEST_SUITE_P(Seeds, SheetPackerProperties, ::testing::ValuesIn(kSeeds), seedName);
