// The invisible filter item of the job beds.
#include "scene/GraphicsItemEventFilter.h"

GraphicsItemEventFilter::GraphicsItemEventFilter(Filter filter)
    : filter(std::move(filter))
{
}

GraphicsItemEventFilter::~GraphicsItemEventFilter() = default;

QRectF GraphicsItemEventFilter::boundingRect() const
{
    return QRectF(0.0, 0.0, 0.0, 0.0);
}

void GraphicsItemEventFilter::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

bool GraphicsItemEventFilter::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    // Calling an empty std::function would throw, so without one the answer is false and the event
    // goes on to the watched item.
    return filter ? filter(watched, event) : false;
}
