/*
 * Prepares the top of customer receipts. It drops blank or placeholder text, turns uploaded logo
 * bytes into a black-and-white bitmap sized for the paper, and writes the logo, name and subtitle
 * as ESC/POS bytes through an EscPosGenerator. processReceiptLogo produces a PreparedLogoData,
 * which imageFromPreparedLogo turns back into a QImage that receiptHeaderBytes can rasterise.
 */
#include "core/printer/receipt_header.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/escpos/escpos_generator.h"

std::optional<QString> sanitizeReceiptText(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Matching is on the lowercased whole text, so " Null " is dropped like "null", while a name
    // that only contains one of these words, such as "Stringhoppers", is kept.
    static const QStringList placeholders{QStringLiteral("array"),    QStringLiteral("boolean"),
                                          QStringLiteral("null"),     QStringLiteral("number"),
                                          QStringLiteral("object"),   QStringLiteral("string"),
                                          QStringLiteral("undefined")};
    if (placeholders.contains(trimmed.toLower())) {
        return std::nullopt;
    }
    return trimmed;
}

LogoLimits logoLimits(PrinterWidth width) {
    return width == PrinterWidth::mm80 ? LogoLimits{568, 280} : LogoLimits{376, 200};
}

std::optional<PreparedLogoData> processReceiptLogo(const QByteArray& bytes, int maxWidth,
                                                   int maxHeight) {
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QImageReader reader(&buffer);
        reader.setAllocationLimit(logoDecodeAllocationLimitMb);
        const QImage decoded = reader.read();
        if (decoded.isNull() || decoded.width() < 1 || decoded.height() < 1) {
            return std::nullopt;
        }

        // Painting the decoded image over opaque white gives every pixel full alpha, so
        // transparent parts are judged by the white beneath them rather than by their own colour
        // values.
        QImage canvas(decoded.size(), QImage::Format_ARGB32);
        if (canvas.isNull()) {
            return std::nullopt;
        }
        canvas.fill(qRgba(255, 255, 255, 255));
        {
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(0, 0, decoded);
        }

        // Example with 568 x 280 limits: a 1000 x 500 logo gives min(0.568, 0.56, 1) = 0.56 and
        // becomes 560 x 280. A 100 x 50 logo keeps scale 1, so it is never enlarged.
        const double scale =
            std::min({double(maxWidth) / canvas.width(), double(maxHeight) / canvas.height(), 1.0});
        if (scale < 1.0) {
            const int width = std::max(1, int(std::lround(canvas.width() * scale)));
            const int height = std::max(1, int(std::lround(canvas.height() * scale)));
            // Smooth scaling averages the source pixels each target pixel covers.
            canvas = canvas.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
        }

        const int width = canvas.width();
        const int height = canvas.height();
        // Rounds the width up to whole groups of 8 dots: 100 becomes 104, and 560 stays 560. The
        // buffer starts as all 255, so the extra columns stay white and opaque.
        const int padded = (width + 7) / 8 * 8;
        PreparedLogoData data;
        data.width = padded;
        data.height = height;
        data.rgbaBytes = QByteArray(qsizetype(padded) * height * 4, char(255));
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            char* out = data.rgbaBytes.data() + qsizetype(y) * padded * 4;
            for (int x = 0; x < width; ++x) {
                const QRgb px = line[x];
                // Weighted luminance from 0 to 255. Above 170 the pixel is white and 170 or below
                // it is black, so mid greys print as ink.
                const long luminance =
                    std::lround(0.299 * qRed(px) + 0.587 * qGreen(px) + 0.114 * qBlue(px));
                const char v = luminance > 170 ? char(255) : char(0);
                out[x * 4] = v;
                out[x * 4 + 1] = v;
                out[x * 4 + 2] = v;
                // alpha stays 255
            }
        }
        return data;
    } catch (...) {
        return std::nullopt;
    }
}

QImage imageFromPreparedLogo(const PreparedLogoData& data) {
    // The view only wraps data's bytes. copy() gives the returned image its own buffer, so it
    // stays valid after data is gone.
    const QImage view(reinterpret_cast<const uchar*>(data.rgbaBytes.constData()), data.width,
                      data.height, data.width * 4, QImage::Format_RGBA8888);
    return view.copy();
}

QByteArray receiptHeaderBytes(const EscPosGenerator& generator, const std::optional<QImage>& logo,
                              const std::optional<QString>& restaurantName,
                              const std::optional<QString>& brandingName, const QString& subtitle) {
    QByteArray out;
    if (logo && !logo->isNull()) {
        out += generator.imageRaster(*logo, EscPosAlign::Center);
        out += generator.feed(1);
    }
    // Example: restaurantName "undefined" and brandingName " Cafe " give "Cafe", printed as
    // "CAFE". When both are empty, it prints "RESTAURANT".
    const QString name =
        sanitizeReceiptText(restaurantName)
            .value_or(sanitizeReceiptText(brandingName).value_or(QStringLiteral("Restaurant")));
    out += generator.text(name.toUpper(),
                          EscPosStyles().withBold().withAlign(EscPosAlign::Center).withSize(2, 2));
    if (!subtitle.trimmed().isEmpty()) {
        out += generator.text(subtitle, EscPosStyles().withBold().withAlign(EscPosAlign::Center));
    }
    return out;
}
