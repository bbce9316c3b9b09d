#pragma once

#include <QFontMetrics>
#include <QString>

// `text` whole when it fits in `room` pixels, else cut after its last whole word that fits,
// followed by "…"; a first word that does not fit is cut letter by letter.
QString elideAtWord(const QString& text, const QFontMetrics& metrics, int room);
