// The sample design of the host's layout commands and reading the reports
// they write.
#pragma once

#include "HostTestPlugins.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <map>

namespace hosttest {

inline QString sampleDesign()
{
    return QStringLiteral(LAYOUT_SAMPLES_DIR "/design.json");
}

// One item entry of a report.
struct ReportItem {
    int jobId;
    int parentId;
    bool group;
    QList<QList<QPointF>> outlines;
};

// The items of a report by id, and their ids in report order.
struct ReportItems {
    std::map<int, ReportItem> byId;
    QList<int> order;
};

// The point of a JSON pair [x, y].
inline QPointF pointOf(const QJsonValue& pair)
{
    return QPointF(pair.toArray().at(0).toDouble(), pair.toArray().at(1).toDouble());
}

// The points of a JSON polyline [[x, y], ...].
inline QList<QPointF> pointsOf(const QJsonValue& polyline)
{
    QList<QPointF> points;
    for (const QJsonValue& point : polyline.toArray())
        points.append(pointOf(point));
    return points;
}

inline ReportItems reportItems(const QByteArray& json)
{
    ReportItems items;
    for (const QJsonValue& job : QJsonDocument::fromJson(json).object().value("jobs").toArray()) {
        const int jobId = job.toObject().value("id").toInt();
        for (const QJsonValue& value : job.toObject().value("items").toArray()) {
            const QJsonObject entry = value.toObject();
            ReportItem item{jobId, entry.value("parentId").toInt(), entry.value("group").toBool(), {}};
            for (const QJsonValue& polyline : entry.value("outlines").toArray())
                item.outlines.append(pointsOf(polyline));
            const int id = entry.value("id").toInt();
            items.byId[id] = item;
            items.order.append(id);
        }
    }
    return items;
}

// The smallest x and y over the item's outlines.
inline QPointF minimumCorner(const ReportItem& item)
{
    QPointF corner(1e300, 1e300);
    for (const QList<QPointF>& polyline : item.outlines) {
        for (const QPointF& point : polyline)
            corner = QPointF(std::min(corner.x(), point.x()), std::min(corner.y(), point.y()));
    }
    return corner;
}

} // namespace hosttest
