// The layout report and the job images.
#include "LayoutReport.h"

#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QDir>
#include <QGraphicsRectItem>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace host {
namespace {

QJsonArray pointPair(double a, double b)
{
    return QJsonArray{a, b};
}

QJsonArray leafOutlines(const LayoutItem& leaf, const PrintJob& job)
{
    QJsonArray outlines;
    // Combines the transforms of the leaf and its groups up to the bed, so the points come out in
    // bed coordinates wherever the bed lies in the scene. The job must have a bed.
    const QTransform toBed = leaf.itemTransform(job.bedRect);
    // Gives one polyline per subpath, with curves flattened to line segments.
    for (const QPolygonF& polyline : leaf.path().toSubpathPolygons(toBed)) {
        QJsonArray points;
        for (const QPointF& point : polyline)
            points.append(pointPair(point.x(), point.y()));
        outlines.append(points);
    }
    return outlines;
}

QJsonObject itemEntry(const LayoutItem& item, const PrintJob& job)
{
    const auto* parent = qgraphicsitem_cast<const LayoutItem*>(item.parentItem());
    QJsonObject entry;
    entry.insert(QStringLiteral("id"), item.id);
    // An item directly on the bed has the bed's rectangle as its parent; the cast then gives null,
    // which becomes -1.
    entry.insert(QStringLiteral("parentId"), parent ? parent->id : -1);
    entry.insert(QStringLiteral("group"), item.isGroup);
    entry.insert(QStringLiteral("outlines"), item.isGroup ? QJsonArray() : leafOutlines(item, job));
    return entry;
}

QJsonObject jobEntry(const PrintJob& job)
{
    QJsonArray items;
    // A job without a bed yields no top-level items, so itemEntry and leafOutlines are never
    // reached with a null bed.
    for (LayoutItem* top : topLevelItems(job)) {
        for (LayoutItem* item : top->subtreeItems())
            items.append(itemEntry(*item, job));
    }
    QJsonObject entry;
    entry.insert(QStringLiteral("id"), job.id);
    entry.insert(QStringLiteral("cell"), QJsonArray{job.gridColumn, job.gridRow});
    entry.insert(QStringLiteral("bedMm"), QJsonArray{job.device.bedWidth, job.device.bedHeight});
    entry.insert(QStringLiteral("items"), items);
    return entry;
}

} // namespace

QList<PrintJob*> jobsById(const PrintViewScene& scene)
{
    QList<int> ids = scene.jobIds();
    // Sorting makes the order of the report and of the images independent of the order in which
    // the scene hands out its ids.
    std::sort(ids.begin(), ids.end());
    QList<PrintJob*> jobs;
    for (const int id : ids)
        jobs.append(scene.findJob(id));
    return jobs;
}

QList<LayoutItem*> topLevelItems(const PrintJob& job)
{
    QList<LayoutItem*> items;
    if (job.bedRect == nullptr)
        return items;
    for (QGraphicsItem* child : job.bedRect->childItems()) {
        // Children of the bed that are not layout items are passed over.
        if (auto* item = qgraphicsitem_cast<LayoutItem*>(child))
            items.append(item);
    }
    // Qt lists children in stacking order; sorting by id keeps the report the same when only the
    // stacking changes.
    std::sort(items.begin(), items.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->id < b->id; });
    return items;
}

QJsonDocument layoutReport(const PrintViewScene& scene)
{
    QJsonArray jobs;
    for (const PrintJob* job : jobsById(scene))
        jobs.append(jobEntry(*job));
    QJsonObject report;
    report.insert(QStringLiteral("jobs"), jobs);
    return QJsonDocument(report);
}

void writeLayoutReport(const PrintViewScene& scene, std::ostream& out)
{
    const QByteArray json = layoutReport(scene).toJson(QJsonDocument::Indented);
    // The flush comes before the check because a buffered stream may show a full disk or closed
    // pipe only once its bytes are really sent.
    out.write(json.constData(), json.size()).flush();
    if (!out)
        throw OutputError("cannot write the report to standard output");
}

void writeLayoutReport(const PrintViewScene& scene, const QString& path)
{
    writeOutputFile(path, layoutReport(scene).toJson(QJsonDocument::Indented), "the report");
}

QImage jobImage(PrintViewScene& scene, const PrintJob& job)
{
    // render takes its source area in scene coordinates, so the bed's own rectangle is mapped
    // first.
    const QRectF bed = job.bedRect ? job.bedRect->mapRectToScene(job.bedRect->rect()) : QRectF();
    // A bed of 300 by 200 mm becomes 1200 by 800 pixels. The minimum of 1 avoids a null image,
    // which could not be painted on.
    const QSize size(std::max(1, int(std::lround(bed.width() * kImagePixelsPerMm))),
                     std::max(1, int(std::lround(bed.height() * kImagePixelsPerMm))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounding to whole pixels can shift the proportions slightly; ignoring the aspect ratio makes
    // the bed fill the image with no white strip at an edge.
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), bed, Qt::IgnoreAspectRatio);
    return image;
}

void writeJobImages(PrintViewScene& scene, const QString& folder)
{
    // mkpath also succeeds when the folder already exists, and it makes missing parents.
    if (!QDir().mkpath(folder))
        throw OutputError("cannot make the folder " + folder.toStdString());
    // The images show the layout, not the selection's dashed frames; the
    // selection is given back afterwards.
    const QList<QGraphicsItem*> selected = scene.selectedItems();
    scene.clearSelection();
    // A scope guard gives the selection back even when writing an image throws. `selected` is
    // declared before it and so still exists when the guard runs.
    const auto reselect = qScopeGuard([&selected] {
        for (QGraphicsItem* item : selected)
            item->setSelected(true);
    });
    for (const PrintJob* job : jobsById(scene)) {
        writePngFile(QDir(folder).filePath(QStringLiteral("job-%1.png").arg(job->id)), jobImage(scene, *job));
    }
}

} // namespace host
