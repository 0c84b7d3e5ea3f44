// Growing a part outline to the ring the packer works with.
#include "NestPart.h"

#include "OffsetPolygon.h"

#include "geometry/PolygonBasics.h"

QPolygonF grownPartOutline(const QPolygonF& outlineMm, double minDistMm)
{
    QPolygonF largest;
    double largestArea = 0.0;
    for (const QPolygonF& ring : offsetPolygon(outlineMm, minDistMm)) {
        const double area = signedArea(ring);
        if (ring.size() >= 3 && area > largestArea) {
            largest = ring;
            largestArea = area;
        }
    }
    return largest;
}
