/*
 * Implements the driver's actions on top of find, which looks the named widget up afresh on each
 * call. Each action first waits with QTRY_VERIFY2 until the widget shows, then acts on the widget
 * found at that moment, so a screen rebuilt in between is handled.
 */
#include "support/screen_driver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/widgets/elided_label.h"

void ScreenDriver::click(const QString& name) const {
    // The button must also be enabled, since QAbstractButton::click does nothing on a disabled
    // button and the test would go on as if clicked.
    QTRY_VERIFY2(find<QAbstractButton>(name) && find<QAbstractButton>(name)->isEnabled(),
                 qPrintable(name));
    // Looked up again rather than kept from the check, which found it inside the macro.
    find<QAbstractButton>(name)->click();
}

void ScreenDriver::tap(const QString& name) const {
    QTRY_VERIFY2(find(name), qPrintable(name));
    QTest::mouseClick(find(name), Qt::LeftButton);
}

void ScreenDriver::type(const QString& name, const QString& text, bool clearFirst) const {
    QTRY_VERIFY2(find<QLineEdit>(name), qPrintable(name));
    QLineEdit* field = find<QLineEdit>(name);
    if (clearFirst) {
        field->clear();
    }
    QTest::keyClicks(field, text);
}

// Each kind is tried in turn; the first that shows as name gives the text, an ElidedLabel its full
// text rather than what fits.
QString ScreenDriver::text(const QString& name) const {
    if (const auto* elided = find<ElidedLabel>(name)) {
        return elided->fullText();
    }
    if (const auto* label = find<QLabel>(name)) {
        return label->text();
    }
    if (const auto* field = find<QLineEdit>(name)) {
        return field->text();
    }
    return QStringLiteral("<%1 not shown>").arg(name);
}
