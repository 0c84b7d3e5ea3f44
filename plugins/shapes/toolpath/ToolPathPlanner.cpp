// The tool-path planner.
#include "ToolPathPlanner.h"

#include "StartOrder.h"
#include "device/DeviceUnits.h"
#include "items/LayoutItem.h"

#include <QDebug>
#include <QGraphicsRectItem>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using Lumbra::Job::VectorCommand;

namespace {


// Items pass through in stages: filter, order, resolve settings, check them, then write the
// settings commands and the clipped path. buildVectorCommands runs these stages; the other
// functions keep no state and hand results on by return value or by appending to the command list
// it owns. The filter must come first, because later stages read through the item pointer and its
// job area without checking either.
bool isPercentage(double value)
{
    return std::isfinite(value) && value > 0.0 && value <= 100.0;
}

const LayoutItem* layoutItemParent(const LayoutItem* item)
{
    QGraphicsItem* parent = item->parentItem();
    // The type is compared before the cast because a parent may be another kind of graphics item,
    // and using that as a LayoutItem would be undefined. Such a parent counts as none.
    if (parent == nullptr || parent->type() != LayoutItem::Type)
        return nullptr;
    return static_cast<const LayoutItem*>(parent);
}

VectorCommand command(VectorCommand::Type type, double a, double b = 0.0)
{
    VectorCommand result;
    result.type = type;
    result.a = a;
    result.b = b;
    return result;
}

void appendSettings(const PrintSettings& s, QList<VectorCommand>& commands)
{
    commands.append(command(VectorCommand::SetExtraValue, s.extraValue));
    commands.append(command(VectorCommand::SetFrequency, s.frequency));
    commands.append(command(VectorCommand::SetPower, s.power));
    commands.append(command(VectorCommand::SetSpeed, s.speed));
}

QList<StartRecord> plannedOrder(const QList<LayoutItem*>& items)
{
    QList<StartRecord> records;
    records.reserve(items.size());
    for (LayoutItem* item : items)
        records.append(makeStartRecord(item));
    sortByMortonKey(records);
    // One or two records keep the Morton order, and no random engine is seeded for them.
    if (records.size() >= 3) {
        std::random_device seed;
        std::mt19937 engine(seed());
        improveByRandomSwaps(records, engine);
    }
    return records;
}

} // namespace

bool isCutAsVector(const LayoutItem* item)
{
    if (item == nullptr || item->jobArea == nullptr || item->isGroup)
        return false;
    // These are the item's own settings; the resolver has not been asked yet when this filter
    // runs.
    if (item->settings.rasterize && !item->settings.alsoCut)
        return false;
    return item->path().elementCount() > 0;
}

PrintSettings resolveItemSettings(const LayoutItem* item, const SettingsResolver& resolver)
{
    PrintSettings settings = item->settings;
    if (item->overwriteMatched)
        return settings;
    const LayoutItem* parent = layoutItemParent(item);
    // The parent's answer is the input of the item's own call below, so the order of the two calls
    // matters. Just the direct parent is asked, not its ancestors.
    if (parent != nullptr)
        settings = resolver(parent->shape, parent->id, settings, false);
    return resolver(item->shape, item->id, settings, parent != nullptr);
}

bool hasUsableSettings(const PrintSettings& settings)
{
    return isPercentage(settings.speed) && isPercentage(settings.power) && std::isfinite(settings.frequency) &&
           settings.frequency > 0.0 && std::isfinite(settings.extraValue) && settings.extraValue >= 0.0;
}

QRectF plannerBedRect(QSize bedSizeMm)
{
    if (bedSizeMm.width() < 1 || bedSizeMm.height() < 1)
        return QRectF();
    return QRectF(0.0, 0.0, double(bedSizeMm.width()), double(bedSizeMm.height()));
}

std::optional<QPointF> pointOnPlannerBed(QPointF pointMm, const QRectF& bedMm)
{
    // QRectF::contains accepts a NaN coordinate, which no comparison refuses.
    if (bedMm.isNull() || !std::isfinite(pointMm.x()) || !std::isfinite(pointMm.y()))
        return std::nullopt;
    // The null test has to come before this widening, or a null bed would grow to accept points
    // around the origin. On a bed 300 mm wide, x = 300.004 is within reach and is clamped to 300
    // below, while x = 300.02 gives no point.
    const QRectF reach = bedMm.adjusted(-kBedEdgeToleranceMm, -kBedEdgeToleranceMm, kBedEdgeToleranceMm,
                                        kBedEdgeToleranceMm);
    if (!reach.contains(pointMm))
        return std::nullopt;
    return QPointF(std::clamp(pointMm.x(), bedMm.left(), bedMm.right()),
                   std::clamp(pointMm.y(), bedMm.top(), bedMm.bottom()));
}

std::int32_t mmToDots(double mm, double dotsPerMm)
{
    const double dots = std::round(mm * dotsPerMm);
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Written as a negation so that NaN, for which every ordered comparison is false, also ends
    // here and gives the minimum. Both limits are checked before the cast because converting an
    // out-of-range double to an integer is undefined.
    if (!(dots >= lowest))
        return std::numeric_limits<std::int32_t>::min();
    if (dots > highest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(dots);
}

void appendItemPath(const LayoutItem* item, const QRectF& bedMm, double dotsPerMm, QList<VectorCommand>& commands)
{
    const QPainterPath path = item->path();
    bool outside = false;
    for (int j = 0; j < path.elementCount(); ++j) {
        const QPainterPath::Element element = path.elementAt(j);
        // Mapped before clipping, because the bed rectangle is in job area coordinates and not in
        // the item's own.
        const std::optional<QPointF> point =
            pointOnPlannerBed(item->jobArea->mapFromItem(item, QPointF(element.x, element.y)), bedMm);
        if (!point) {
            outside = true;
            continue;
        }
        // For line points A, B, C, D with only B off the bed, the output is MoveTo A, MoveTo C,
        // LineTo D: both segments touching B are dropped whole, not shortened to the bed's edge.
        const bool cut = !outside && element.type == QPainterPath::LineToElement;
        commands.append(command(cut ? VectorCommand::LineTo : VectorCommand::MoveTo, mmToDots(point->x(), dotsPerMm),
                                mmToDots(point->y(), dotsPerMm)));
        outside = false;
    }
}

QList<VectorCommand> buildVectorCommands(QList<LayoutItem*> items, float dpi, SettingsResolver resolver,
                                         QSize bedSize)
{
    if (!resolver) {
        qDebug() << "Tool-path planner: no settings resolver was given; nothing is planned.";
        return {};
    }
    const double dotsPerMm = double(dpi) / Lumbra::Job::kMillimetresPerInch;
    if (!std::isfinite(dotsPerMm) || dotsPerMm <= 0.0) {
        qDebug() << "Tool-path planner: the resolution" << dpi << "dpi is not a positive number; nothing is planned.";
        return {};
    }
    // The list was taken by value, so erasing here leaves the caller's list as it was.
    items.erase(std::remove_if(items.begin(), items.end(), [](const LayoutItem* item) { return !isCutAsVector(item); }),
                items.end());
    const QList<StartRecord> order = plannedOrder(items);
    const QRectF bedMm = plannerBedRect(bedSize);
    QList<VectorCommand> commands;
    for (const StartRecord& record : order) {
        const PrintSettings settings = resolveItemSettings(record.item, resolver);
        if (!hasUsableSettings(settings))
            continue;
        appendSettings(settings, commands);
        appendItemPath(record.item, bedMm, dotsPerMm, commands);
    }
    return commands;
}
