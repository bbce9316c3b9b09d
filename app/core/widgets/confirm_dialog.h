#pragma once

#include <functional>

#include <QString>

class QDialog;
class QWidget;

// What a confirmation asks.
struct ConfirmRequest {
    QString objectName;                             // of the dialog, for tests
    QString title;                                  // "Delete Table?"
    QString text;                                   // centred under the title
    QString iconName = QStringLiteral("delete");    // in a pale circle of the confirm colour
    QString confirmText = QStringLiteral("Delete"); // the red button
};

// Opens a modal confirmation over `parent`: the icon, the title, the text and two buttons of
// equal width, "Cancel" ("confirmCancelButton") and the red confirm button
// ("confirmAcceptButton"). `onConfirm` runs once the dialog has closed through the confirm
// button; closing it any other way does nothing. The dialog deletes itself once closed (and
// goes with `parent`). Returns at once.
QDialog* askToConfirm(QWidget* parent, const ConfirmRequest& request,
                      std::function<void()> onConfirm);
