/*
 * Collects the text runs a widget paints without producing any pixels: drawnTexts renders the
 * widget into a device whose engine keeps each text item with its starting point. The device takes
 * its size and resolution from the widget, so layout matches a paint on screen. It reports a
 * device pixel ratio of 1, so recorded points stay in the widget's own units. The engine claims
 * every feature, so QPainter hands text to drawTextItem instead of emulating it.
 */
#include "support/drawn_texts.h"

#include <climits>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace {

// Keeps the text items it is asked to draw and draws nothing.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<DrawnText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& point, const QTextItem& item) override {
        // The device transform includes the offset of the child being painted, so points land in
        // the rendered widget's coordinates: text at (5, 8) in a child placed at (10, 20) is
        // recorded at (15, 28).
        texts << DrawnText{item.text(), painter()->deviceTransform().map(point)};
    }
    Type type() const override { return QPaintEngine::User; }
};

class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(const QWidget& widget) : _widget(widget) {}

    // Mutable because paintEngine() is const yet must hand out a non-const engine; it lives as
    // long as the device, so drawnTexts can read texts after render returns.
    mutable TextRecordingEngine engine;

    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return _widget.width();
        case PdmHeight:
            return _widget.height();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return _widget.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return _widget.logicalDpiY();
        case PdmWidthMM:
            return _widget.widthMM();
        case PdmHeightMM:
            return _widget.heightMM();
        }
        // Metrics not listed above are answered with 0.
        return 0;
    }

private:
    const QWidget& _widget;
};

} // namespace

QList<DrawnText> drawnTexts(QWidget* widget) {
    TextRecordingDevice device(*widget);
    // Paints the widget and its children into the recording device, in their painting order.
    widget->render(&device);
    return device.engine.texts;
}
