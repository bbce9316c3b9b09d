#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

// The soft shadow a panel casts, painted behind the panel by the widget under it: the panel's
// rounded shape, blurred once for each size of the panel and kept. (A QGraphicsDropShadowEffect
// on the panel renders the panel and blurs it again at every repaint of anything inside it, a
// turning spinner's too.) UI thread only.
class PanelShadow final {
public:
    struct Look {
        int blurRadius = 32; // how far the shadow reaches past the shape, in logical pixels
        QPoint offset;       // where the shadow falls, from the panel
        QColor color;
        int cornerRadius = 0;
        bool roundedBottom = true; // false: only the top corners are round (a bottom sheet)
    };

    explicit PanelShadow(const Look& look) : _look(look) {}

    // Paints the shadow of a panel standing at `panel`, in the painter's coordinates.
    void paint(QPainter& painter, const QRect& panel, qreal devicePixelRatio);
    // The area the shadow of a panel at `panel` covers.
    QRect area(const QRect& panel) const;

private:
    QImage _blurred(QSize panel, qreal devicePixelRatio) const;

    Look _look;
    QImage _image; // the shadow of a panel of _size, at its own device pixel ratio
    QSize _size;
};
