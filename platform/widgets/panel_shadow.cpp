/*
 * Builds and keeps a blurred shadow image for a rounded panel. paint rebuilds the image only when
 * the panel size or device pixel ratio changes, then draws it at the top-left of area, which is
 * the panel grown by the blur radius on each side and moved by the offset. _blurred fills an alpha
 * mask with the shape, softens it with repeated boxBlur passes, and tints it with the look's
 * colour.
 */
#include "platform/widgets/panel_shadow.h"

#include <cmath>
#include <vector>

#include <QPainter>

namespace {

// One pass of a box blur over an 8-bit alpha image, `radius` cells each side, along its rows or
// its columns; cells past the edge count as clear.
void boxBlur(QImage& alpha, int radius, bool columns) {
    // For rows, each line is one row with cells one byte apart; for columns, cells are one
    // bytesPerLine apart, since rows may be padded.
    const int lines = columns ? alpha.width() : alpha.height();
    const int length = columns ? alpha.height() : alpha.width();
    const qsizetype stride = alpha.bytesPerLine();
    const qsizetype step = columns ? stride : 1;
    const int window = 2 * radius + 1;
    uchar* bits = alpha.bits();
    // The line is copied out because results are written back in place while the window still
    // needs the unblurred values.
    std::vector<int> line(size_t(length), 0);
    for (int at = 0; at < lines; ++at) {
        uchar* first = bits + (columns ? at : at * stride);
        for (int i = 0; i < length; ++i) {
            line[size_t(i)] = first[i * step];
        }
        int sum = 0;
        // The sum is seeded with the first radius cells. Each step adds the cell entering at i +
        // radius, writes the rounded mean, then drops the cell at i - radius. Dividing by the full
        // window even at the edges makes cells past the edge count as zero.
        for (int i = 0; i < std::min(radius, length); ++i) {
            sum += line[size_t(i)];
        }
        for (int i = 0; i < length; ++i) {
            if (i + radius < length) {
                sum += line[size_t(i + radius)];
            }
            first[i * step] = uchar((sum + window / 2) / window);
            if (i - radius >= 0) {
                sum -= line[size_t(i - radius)];
            }
        }
    }
}

} // namespace

QRect PanelShadow::area(const QRect& panel) const {
    const int reach = _look.blurRadius;
    return panel.adjusted(-reach, -reach, reach, reach).translated(_look.offset);
}

void PanelShadow::paint(QPainter& painter, const QRect& panel, qreal devicePixelRatio) {
    if (panel.isEmpty()) {
        return;
    }
    if (_image.isNull() || _size != panel.size() || _image.devicePixelRatio() != devicePixelRatio) {
        _image = _blurred(panel.size(), devicePixelRatio);
        _size = panel.size();
    }
    painter.drawImage(area(panel).topLeft(), _image);
}

QImage PanelShadow::_blurred(QSize panel, qreal devicePixelRatio) const {
    const int reach = _look.blurRadius;
    const QSize logical = panel + QSize(2 * reach, 2 * reach);
    QImage alpha(logical * devicePixelRatio, QImage::Format_Alpha8);
    alpha.setDevicePixelRatio(devicePixelRatio);
    alpha.fill(0);
    {
        QPainter shape(&alpha);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.setPen(Qt::NoPen);
        shape.setBrush(Qt::black);
        const QRectF rect(reach, reach, panel.width(), panel.height());
        shape.drawRoundedRect(rect, _look.cornerRadius, _look.cornerRadius);
        // A plain rectangle over the lower half squares off the bottom corners.
        if (!_look.roundedBottom) {
            shape.drawRect(rect.adjusted(0, rect.height() / 2, 0, 0));
        }
    }
    // Three box passes each way come close to a Gaussian blur reaching `reach`.
    const int box = std::max(1, int(std::lround(reach * devicePixelRatio / 3)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, box, false);
        boxBlur(alpha, box, true);
    }
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(devicePixelRatio);
    shadow.fill(Qt::transparent);
    QPainter tint(&shadow);
    tint.drawImage(QPoint(), alpha);
    // SourceIn keeps the blurred mask's alpha and replaces its colour with the look's colour.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(QRect(QPoint(), logical), _look.color);
    return shadow;
}
