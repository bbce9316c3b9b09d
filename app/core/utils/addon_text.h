#pragma once

#include <QString>

// An add-on's name as the screens write it after its "+": "+", a no-break space, then the name.
// Wrapped, "+" stays with the name's first part, as on the printed tickets: a first word too
// long for the line is cut after "+ ", never moved away from it.
inline QString addonAfterPlus(const QString& name) {
    return QStringLiteral("+\u00A0") + name;
}
