/*
 * Picks the interface family once by testing candidates for a real rupee glyph; font builds on
 * that family, while sized keeps a caller's font and changes only its size and weight.
 */
#include "core/theme/app_fonts.h"

#include <QFontDatabase>
#include <QRawFont>

namespace {
constexpr char32_t rupeeSign = 0x20B9;
}

QString AppFonts::preferredFamily() {
    return QStringLiteral("Plus Jakarta Sans");
}

bool AppFonts::drawsRupee(const QString& family) {
    if (!QFontDatabase::hasFamily(family)) {
        return false;
    }
    QFont font(family);
    font.setPixelSize(16);
    // QRawFont is the matched font file itself, so glyph fallback cannot hide a missing sign.
    const QRawFont raw = QRawFont::fromFont(font);
    // The family-name check rejects a file that the database matched from another family when the
    // requested one lacks it.
    return raw.isValid() && raw.familyName() == family && raw.supportsCharacter(rupeeSign);
}

QString AppFonts::family() {
    // The lambda runs only on the first call; later calls return the stored choice even if fonts
    // are installed in the meantime.
    static const QString chosen = [] {
        for (const QString& candidate :
             {preferredFamily(), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")}) {
            if (drawsRupee(candidate)) {
                return candidate;
            }
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return chosen;
}

QFont AppFonts::font(int pixelSize, QFont::Weight weight) {
    QFont font(family());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont AppFonts::sized(QFont font, int pixelSize, QFont::Weight weight) {
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
