/*
 * Switches each auto-format label to plain text as the style polishes it, then polishes normally.
 */
#include "core/widgets/plain_text_labels.h"

#include <QLabel>

void PlainTextLabelStyle::polish(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->textFormat() == Qt::AutoText) {
        label->setTextFormat(Qt::PlainText);
    }
    QProxyStyle::polish(widget);
}
