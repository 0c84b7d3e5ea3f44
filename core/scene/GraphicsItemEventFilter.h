// An invisible graphics item that hands every scene event of the items it is
// installed on to a function; the function decides whether the event is
// consumed.
#pragma once

#include <QGraphicsItem>

#include <functional>

class GraphicsItemEventFilter : public QGraphicsItem {
public:
    using Filter = std::function<bool(QGraphicsItem* watched, QEvent* event)>;

    explicit GraphicsItemEventFilter(Filter filter);
    ~GraphicsItemEventFilter() override;

    // Empty: the item occupies no area.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    Filter filter;

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
};
