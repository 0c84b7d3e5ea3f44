// Start records, their Morton order and the random-swap improvement.
#include "StartOrder.h"

#include "items/LayoutItem.h"

#include <QGraphicsRectItem>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Spreads the 16 bits of v to the even bits of a 32-bit word.
std::uint32_t spreadBits(std::uint32_t v)
{
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

double distance(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The tour's point at position k; position -1 is the job area's origin.
QPointF tourPoint(const QList<StartRecord>& records, int k)
{
    return k < 0 ? QPointF(0.0, 0.0) : records[k].start;
}

// How much the fitness grows when the records at i and i + 1 trade places.
// The edge between the two keeps its length; only the edge into i and the
// edge out of i + 1 change.
double swapGain(const QList<StartRecord>& records, int i)
{
    const QPointF before = tourPoint(records, i - 1);
    const QPointF first = records[i].start;
    const QPointF second = records[i + 1].start;
    double oldLength = distance(before, first);
    double newLength = distance(before, second);
    if (i + 2 < records.size()) {
        const QPointF after = records[i + 2].start;
        oldLength += distance(second, after);
        newLength += distance(first, after);
    }
    return oldLength - newLength;
}

} // namespace

std::uint16_t mortonCoordinate(double mm)
{
    if (!std::isfinite(mm))
        return 0;
    // fmod is exact, so this is the low 16 bits of the truncated integer
    // for every finite value, also beyond the range of a 64-bit integer.
    double low = std::fmod(std::trunc(mm), 65536.0);
    if (low < 0.0)
        low += 65536.0;
    return static_cast<std::uint16_t>(low);
}

std::uint32_t mortonKey(QPointF startMm)
{
    return spreadBits(mortonCoordinate(startMm.x())) | (spreadBits(mortonCoordinate(startMm.y())) << 1);
}

StartRecord makeStartRecord(LayoutItem* item)
{
    const QPainterPath::Element first = item->path().elementAt(0);
    StartRecord record;
    record.item = item;
    record.start = item->jobArea->mapFromItem(item, QPointF(first.x, first.y));
    record.mortonKey = mortonKey(record.start);
    return record;
}

double pathFitness(QList<StartRecord> records)
{
    double fitness = 0.0;
    QPointF previous(0.0, 0.0);
    for (const StartRecord& record : records) {
        fitness -= distance(previous, record.start);
        previous = record.start;
    }
    return fitness;
}

void sortByMortonKey(QList<StartRecord>& records)
{
    std::sort(records.begin(), records.end(),
              [](const StartRecord& a, const StartRecord& b) { return a.mortonKey < b.mortonKey; });
}

void improveByRandomSwaps(QList<StartRecord>& records, std::mt19937& engine)
{
    const int n = records.size();
    if (n < 3)
        return;
    double current = pathFitness(records);
    std::uniform_int_distribution<int> index(0, n - 2);
    for (int step = 0; step < kImprovementSwaps; ++step) {
        const int i = index(engine);
        const double candidate = current + swapGain(records, i);
        records.swapItemsAt(i, i + 1);
        if (candidate > current) {
            current = candidate;
            continue;
        }
        const double p = std::exp(candidate - current - 1.0);
        const double r = std::generate_canonical<double, 53>(engine);
        if (p >= r)
            current = candidate;
        else
            records.swapItemsAt(i, i + 1);
    }
}
