// The orbit, which looks only at the edges near the moving part, against the
// plain orbit that tests every vertex against every edge: the same loops bit
// for bit and the same failures, on families of pairs from the packer's real
// use (simplified blobs with their safe outlines, the nesting instances) to
// the degenerate (exact fits, collinear runs, edges too short to slide on).
// Also the steps one by one at every pose of a traced loop, and the point
// location through the edge grid against the plain walk.
#include "EdgeGrid.h"
#include "GeometricPredicates.h"
#include "NestPart.h"
#include "OrbitNoFitPolygon.h"

#include "BlobOutline.h"
#include "DebugMessageCapture.h"
#include "NfpOracle.h"
#include "NfpTestShapes.h"
#include "PlainOrbit.h"

#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

using namespace nfpshapes;

namespace {

const QString kFailure = QStringLiteral("Creating NFP failed.");

struct Pair {
    QPolygonF a;
    QPolygonF b;
    bool inside;
};

QPointF randomPoint(std::mt19937& rng, double range)
{
    std::uniform_real_distribution<double> coordinate(-range, range);
    return QPointF(coordinate(rng), coordinate(rng));
}

QPolygonF maybeClockwise(std::mt19937& rng, const QPolygonF& polygon)
{
    return std::bernoulli_distribution(0.5)(rng) ? reversedKeepingFirst(polygon) : polygon;
}

// A blob as the packer sees it: simplified, then made to hold what is drawn.
QPolygonF packedBlob(std::mt19937& rng)
{
    const int points = std::uniform_int_distribution<int>(20, 200)(rng);
    const double sizeMm = std::uniform_real_distribution<double>(10, 26)(rng);
    const QPolygonF drawn = testsupport::blobOutline(rng, points, sizeMm);
    return safePartOutline(simplifyPolygon(drawn, 3), {drawn}, 0.0);
}

std::vector<QPolygonF> nestingOutlines(const char* name)
{
    QFile file(QStringLiteral(NESTING_DATA_DIR "/strip/") + name + ".json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<QPolygonF> outlines;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& value : root.value("items").toArray()) {
        QPolygonF ring;
        for (const QJsonValue& point : value.toObject().value("shape").toObject().value("data").toArray())
            ring << QPointF(point.toArray()[0].toDouble(), point.toArray()[1].toDouble());
        outlines.push_back(ring);
    }
    return outlines;
}

// Pair number k of a family.
using PairMaker = std::function<Pair(std::mt19937&, int)>;

struct Family {
    const char* name;
    int count;
    PairMaker make;
};

Pair nestingPair(std::mt19937& rng, const char* instance)
{
    static const std::vector<QPolygonF> jakobs = nestingOutlines("jakobs1");
    static const std::vector<QPolygonF> shapes = nestingOutlines("shapes0");
    const std::vector<QPolygonF>& outlines = std::strcmp(instance, "jakobs1") == 0 ? jakobs : shapes;
    if (outlines.empty())
        return {};
    std::uniform_int_distribution<size_t> pick(0, outlines.size() - 1);
    std::uniform_int_distribution<int> turns(0, 3);
    return {quarterTurned(outlines[pick(rng)], turns(rng)), quarterTurned(outlines[pick(rng)], turns(rng)), false};
}

const Family kFamilies[] = {
    {"packed_blobs", 60, [](std::mt19937& rng, int) { return Pair{packedBlob(rng), packedBlob(rng), false}; }},
    // Turned by any angle, as the cache turns parts by their rotations.
    {"turned_blobs", 30,
     [](std::mt19937& rng, int) {
         std::uniform_real_distribution<double> degrees(0, 360);
         return Pair{rotatePolygon(packedBlob(rng), degrees(rng)), rotatePolygon(packedBlob(rng), degrees(rng)), false};
     }},
    // A blob part inside a blob outline bin.
    {"blobs_in_a_blob", 20,
     [](std::mt19937& rng, int) {
         const QPolygonF bin = testsupport::blobOutline(rng, 120, 120);
         return Pair{safePartOutline(simplifyPolygon(bin, 3), {bin}, 0.0), packedBlob(rng), true};
     }},
    {"drawn_blobs", 12,
     [](std::mt19937& rng, int) {
         std::uniform_int_distribution<int> points(20, 200);
         const QPolygonF part = testsupport::blobOutline(rng, points(rng), 20);
         return Pair{part, testsupport::blobOutline(rng, points(rng), 14), false};
     }},
    {"stars_outside", 80,
     [](std::mt19937& rng, int) {
         std::uniform_int_distribution<int> vertices(5, 14);
         return Pair{maybeClockwise(rng, randomStar(rng, vertices(rng), 60, randomPoint(rng, 50))),
                     maybeClockwise(rng, randomStar(rng, vertices(rng), 30, randomPoint(rng, 50))), false};
     }},
    {"convex_in_stars", 80,
     [](std::mt19937& rng, int) {
         std::uniform_int_distribution<int> vertices(5, 14);
         return Pair{maybeClockwise(rng, randomStar(rng, vertices(rng), 60, randomPoint(rng, 50))),
                     maybeClockwise(rng, randomConvex(rng, vertices(rng), 8, randomPoint(rng, 200))), true};
     }},
    {"convex_outside", 60,
     [](std::mt19937& rng, int) {
         std::uniform_int_distribution<int> vertices(3, 12);
         return Pair{randomConvex(rng, vertices(rng), 40), randomConvex(rng, vertices(rng), 25), false};
     }},
    // On a 10 mm grid, so parts slide flush along each other and fit
    // exactly into slots.
    {"orthogonal_outside", 150,
     [](std::mt19937& rng, int) { return Pair{randomOrthogonal(rng, 4), randomOrthogonal(rng, 4), false}; }},
    {"orthogonal_inside", 150,
     [](std::mt19937& rng, int) { return Pair{randomOrthogonal(rng, 7), randomOrthogonal(rng, 3), true}; }},
    {"exact_fits", 8,
     [](std::mt19937&, int k) {
         const QPolygonF u = uShape(30, 30, 10, 10, 10);
         const Pair pairs[] = {
             {u, rectangle(10, 30), false},
             {u, rectangle(10, 10), false},
             {u, quarterTurned(uShape(30, 20, 10, 10, 10), 2), false},
             {rectangle(10, 10), rectangle(10, 10), false},
             {lShape(40, 40, 10, 10), rectangle(30, 30), false},
             {rectangle(100, 50), rectangle(100, 10), true},
             {u, rectangle(10, 20), true},
             {rectangle(10, 10), rectangle(10, 10), true},
         };
         return pairs[k % 8];
     }},
    // Edges shorter than 0.1 mm never limit a slide, so the loop check runs;
    // a blunt tip of a star can sink in and have the loop refused.
    {"blunt_stars", 60,
     [](std::mt19937& rng, int k) {
         std::uniform_int_distribution<int> vertices(5, 12);
         const QPolygonF a = bluntStar(rng, vertices(rng), 40, randomPoint(rng, 50));
         return Pair{a, k % 2 ? bluntStar(rng, vertices(rng), 25, randomPoint(rng, 50)) : randomConvex(rng, 6, 10), false};
     }},
    {"bent_polygons", 20,
     [](std::mt19937& rng, int) { return Pair{randomBentPolygon(rng), randomBentPolygon(rng), false}; }},
    // Fine curves: long runs of edges that turn by a hair, nearly parallel
    // to every slide along their neighbours.
    {"digitised_curves", 12,
     [](std::mt19937& rng, int k) {
         std::uniform_int_distribution<int> points(32, 160);
         std::uniform_real_distribution<double> radius(1, 60);
         const QPolygonF fixed = k == 0 ? digitisedEllipse(130.6, 31.6, 720)
             : k % 2                    ? digitisedEllipse(radius(rng), radius(rng), points(rng))
                                        : digitisedArcBand(radius(rng), 70, 90, points(rng) / 2);
         return Pair{fixed, digitisedEllipse(radius(rng) / 3, radius(rng) / 3, points(rng) / 2), false};
     }},
    {"arcs_in_ellipses", 10,
     [](std::mt19937& rng, int) {
         return Pair{digitisedEllipse(60, 40, 90), digitisedArcBand(5, 12, 20 + 140 * std::uniform_real_distribution<double>(0, 1)(rng), 12),
                     true};
     }},
    {"collinear_runs", 40,
     [](std::mt19937& rng, int) {
         return Pair{withCollinearRuns(rng, randomOrthogonal(rng, 4)), withCollinearRuns(rng, randomOrthogonal(rng, 3)),
                     std::bernoulli_distribution(0.5)(rng)};
     }},
    {"nesting_jakobs1", 60, [](std::mt19937& rng, int) { return nestingPair(rng, "jakobs1"); }},
    {"nesting_shapes0", 60, [](std::mt19937& rng, int) { return nestingPair(rng, "shapes0"); }},
};

std::string describe(const Pair& pair)
{
    std::ostringstream text;
    text.precision(17);
    text << (pair.inside ? "inside" : "outside") << "\n  A:";
    for (const QPointF& p : pair.a)
        text << " (" << p.x() << ", " << p.y() << ")";
    text << "\n  B:";
    for (const QPointF& p : pair.b)
        text << " (" << p.x() << ", " << p.y() << ")";
    return text.str();
}

void PrintTo(const Family& family, std::ostream* out)
{
    *out << family.name;
}

class OrbitAgainstPlain : public testing::TestWithParam<Family> {};

} // namespace

TEST_P(OrbitAgainstPlain, SameLoopsAndFailures)
{
    const Family& family = GetParam();
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>()(family.name)));
    int traced = 0;
    for (int k = 0; k < family.count; ++k) {
        const Pair pair = family.make(rng, k);
        ASSERT_GE(pair.a.size(), 3) << family.name << " " << k << ": no shapes (the nesting data missing?)";
        const QVector<QPolygonF> expected = plainorbit::orbitNoFitPolygon(pair.a, pair.b, pair.inside);
        NfpPolygon a{pair.a};
        NfpPolygon b{pair.b};
        DebugMessageCapture capture;
        const QVector<QPolygonF> got = orbitNoFitPolygon(a, b, pair.inside);
        EXPECT_TRUE(nfporacle::sameBits(got, expected)) << family.name << " pair " << k << ": " << describe(pair);
        EXPECT_EQ(capture.count(kFailure), expected.isEmpty() ? 1 : 0) << family.name << " pair " << k;
        traced += expected.isEmpty() ? 0 : 1;
    }
    // A family whose every pair fails would compare nothing but failures.
    EXPECT_GT(traced, 0) << family.name;
}

INSTANTIATE_TEST_SUITE_P(Families, OrbitAgainstPlain, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

namespace {

QPolygonF counterClockwise(const QPolygonF& ring)
{
    return signedArea(ring) < 0 ? reversedKeepingFirst(ring) : ring;
}

bool sameContacts(const QVector<NfpContact>& got, const std::vector<plainorbit::Contact>& expected)
{
    if (got.size() != int(expected.size()))
        return false;
    for (int k = 0; k < got.size(); ++k) {
        if (got[k].type != expected[k].type || got[k].indexA != expected[k].indexA
            || got[k].indexB != expected[k].indexB)
            return false;
    }
    return true;
}

bool sameBits(const QVector<QPointF>& got, const std::vector<QPointF>& expected)
{
    return got.size() == int(expected.size())
        && std::memcmp(got.constData(), expected.data(), sizeof(QPointF) * expected.size()) == 0;
}

} // namespace

// At every pose of a traced loop the parts touch: the contacts found there
// and the moves cut to length must be the plain ones, whatever move came
// before (the one that led there, none, or one across it).
TEST(OrbitStepsAgainstPlain, EveryPoseOfTracedLoops)
{
    std::mt19937 rng(2718);
    const QPointF firstStep(-kNfpNone, -kNfpNone);
    int poses = 0;
    for (const Family& family : kFamilies) {
        for (int k = 0; k < std::min(family.count, 12); ++k) {
            Pair pair = family.make(rng, k);
            // The plain steps of the largest pairs take long; the loops
            // above compare those.
            if (pair.a.size() < 3 || pair.a.size() * pair.b.size() > 10000)
                continue;
            pair.a = counterClockwise(pair.a);
            pair.b = counterClockwise(pair.b);
            const QVector<QPolygonF> loops = plainorbit::orbitNoFitPolygon(pair.a, pair.b, pair.inside);
            if (loops.isEmpty())
                continue;
            const QPolygonF& loop = loops.first();
            const NfpPolygon a{pair.a};
            const int stride = std::max(1, int(loop.size()) / 60);
            for (int v = 0; v < loop.size(); v += stride) {
                const QPointF offset = loop[v] - pair.b[0];
                const NfpPolygon b{pair.b, offset.x(), offset.y()};
                const QVector<NfpContact> contacts = touchingContacts(a, b);
                ASSERT_TRUE(sameContacts(contacts, plainorbit::touchingContacts(pair.a, pair.b, offset)))
                    << family.name << " pair " << k << " pose " << v;
                const QVector<QPointF> vectors = translationVectors(a, b, contacts);
                const std::vector<QPointF> plainVectors(vectors.begin(), vectors.end());
                const QPointF arrival = loop[v] - loop[(v + loop.size() - 1) % loop.size()];
                for (const QPointF previous : {arrival, firstStep, QPointF(-arrival.y(), arrival.x())}) {
                    EXPECT_TRUE(sameBits(chooseTranslation(a, b, vectors, previous),
                                         plainorbit::chooseTranslation(pair.a, pair.b, offset, plainVectors, previous)))
                        << family.name << " pair " << k << " pose " << v;
                }
                ++poses;
            }
        }
    }
    EXPECT_GT(poses, 1000);
}

namespace {

struct LocatedRing {
    const char* name;
    QPolygonF ring;
    QPointF offset;
};

// Points where the location is decided by a hair: on every vertex, on every
// edge, a little off both, on the horizontal lines through the vertices, and
// spread over the ring's box.
std::vector<QPointF> probes(std::mt19937& rng, const QPolygonF& ring, QPointF offset)
{
    std::vector<QPointF> points;
    const double hairs[] = {0.0, 1e-9, -1e-9, 2e-8, -2e-8, 1e-3};
    for (int k = 0; k < ring.size(); ++k) {
        const QPointF here = ring[k] + offset;
        const QPointF middle = (ring[k] + ring[(k + 1) % ring.size()]) / 2 + offset;
        for (const double hair : hairs) {
            points.push_back(here + QPointF(hair, 0));
            points.push_back(here + QPointF(0, hair));
            points.push_back(middle + QPointF(hair, hair));
        }
        points.push_back(QPointF(middle.x() - 50, here.y()));
    }
    const QRectF box = ring.boundingRect().translated(offset).adjusted(-1, -1, 1, 1);
    std::uniform_real_distribution<double> x(box.left(), box.right());
    std::uniform_real_distribution<double> y(box.top(), box.bottom());
    for (int k = 0; k < 200; ++k)
        points.push_back(QPointF(x(rng), y(rng)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    points.push_back(QPointF(nan, nan));
    points.push_back(QPointF(box.center().x(), nan));
    return points;
}

} // namespace

TEST(PointInsidePolygonThroughGrid, SameAsThePlainWalk)
{
    std::mt19937 rng(31415);
    // Consecutive points within 1e-8 of each other form an edge the walk
    // passes over: a line through it crosses the ring once less.
    const QPolygonF nearRepeat({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 10 + 5e-9}, {0, 10}});
    const LocatedRing rings[] = {
        {"square", rectangle(10, 10), {0, 0}},
        {"moved square", rectangle(10, 10), {20, -7.5}},
        {"star", randomStar(rng, 12, 40), {3.25, 1.5}},
        {"orthogonal", randomOrthogonal(rng, 6), {10, 10}},
        {"u shape", uShape(30, 30, 10, 10, 10), {0, 0}},
        {"blunt star", bluntStar(rng, 9, 30), {-4, 2}},
        {"near repeat", nearRepeat, {0, 0}},
        {"collinear runs", withCollinearRuns(rng, randomOrthogonal(rng, 5)), {0.5, 0.5}},
        {"digitised ellipse", digitisedEllipse(130.6, 31.6, 720), {100, 100}},
        {"packed blob", packedBlob(rng), {-300, 250}},
        {"two points", QPolygonF(QVector<QPointF>{{0, 0}, {10, 10}}), {0, 0}},
    };
    for (const LocatedRing& row : rings) {
        const NfpPolygon polygon{row.ring, row.offset.x(), row.offset.y()};
        const EdgeGrid grid(row.ring, nfpGridMarginMm(polygon, polygon));
        for (const QPointF& p : probes(rng, row.ring, row.offset)) {
            ASSERT_EQ(pointInsidePolygon(p, polygon, grid), plainorbit::pointInsidePolygon(p, row.ring, row.offset))
                << row.name << " at (" << p.x() << ", " << p.y() << ")";
        }
    }
}
