#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

#include "core/printer/printer_models.h"

class EscPosGenerator;

// The trimmed text, or none when it is none, blank, or a word that only a broken value turns
// into ("array", "boolean", "null", "number", "object", "string", "undefined", any case).
std::optional<QString> sanitizeReceiptText(const std::optional<QString>& text);

// The largest logo bitmap in printer dots: 568 x 280 on 80 mm paper, 376 x 200 otherwise.
struct LogoLimits {
    int maxWidth;
    int maxHeight;
};
LogoLimits logoLimits(PrinterWidth width);

// A thresholded logo: RGBA bytes, rows top to bottom, every pixel black or white and opaque;
// the width is a multiple of 8 (filler columns on the right are white).
struct PreparedLogoData {
    QByteArray rgbaBytes;
    int width = 0;
    int height = 0;
};

// Largest image the logo decoder may allocate, in megabytes.
inline constexpr int logoDecodeAllocationLimitMb = 64;

// Decodes `bytes` (any format Qt reads, within the allocation limit), puts it on white, scales
// it down to fit the limits (never up), pads the width to a multiple of 8 and thresholds the
// luminance (170 and below prints black). None when nothing decodes. Pure; runs on any thread.
std::optional<PreparedLogoData> processReceiptLogo(const QByteArray& bytes, int maxWidth,
                                                   int maxHeight);
QImage imageFromPreparedLogo(const PreparedLogoData& data);

// The header of customer receipts: the logo centred and a feed of one line when there is a
// logo; the name (sanitised `restaurantName`, else sanitised `brandingName`, else
// "Restaurant") in capitals, bold, centred, double size; the subtitle, bold and centred, unless
// it is blank.
QByteArray receiptHeaderBytes(const EscPosGenerator& generator, const std::optional<QImage>& logo,
                              const std::optional<QString>& restaurantName,
                              const std::optional<QString>& brandingName, const QString& subtitle);
