#include "features/manager/views/catalogue_form_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/form_controls.h"
#include "platform/widgets/bottom_sheet.h"

CatalogueFormSheet::CatalogueFormSheet(QWidget* page) : QWidget(nullptr), _page(page) {}

QLayout* CatalogueFormSheet::buildFooter(const QString& buttonPrefix, const QString& saveName,
                                         const QString& saveText) {
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(24, 8, 24, 16);
    footer->setSpacing(8);
    _footer = footer;
    _error = new FormErrorLabel(this);
    footer->addWidget(_error);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _cancel = new QPushButton(QStringLiteral("Cancel"), this);
    _cancel->setObjectName(buttonPrefix + QStringLiteral("CancelButton"));
    _cancel->setProperty("variant", QStringLiteral("outlined"));
    _confirm = new QPushButton(saveText, this);
    _confirm->setObjectName(buttonPrefix + saveName + QStringLiteral("Button"));
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_confirm, 2);
    footer->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, [this] { BottomSheet::closeSheetOf(this); });
    connect(_confirm, &QPushButton::clicked, this, [this] { _save(); });
    return footer;
}

int CatalogueFormSheet::heightForWidth(int width) const {
    const int natural = QWidget::heightForWidth(width);
    if (!_error || natural < 0) {
        return natural;
    }
    const QMargins margins = _footer->contentsMargins();
    return natural - _error->heightBeyondOneLine(width - margins.left() - margins.right());
}

void CatalogueFormSheet::keyPressEvent(QKeyEvent* event) {
    if (isSaveKey(event, focusWidget())) {
        _save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CatalogueFormSheet::showProblem(const QString& message) {
    _error->showMessage(message);
}

void CatalogueFormSheet::showSaving(bool saving) {
    _saving = saving;
    _cancel->setEnabled(!saving);
    _confirm->setEnabled(!saving);
}

void CatalogueFormSheet::_save() {
    if (_saving) {
        return;
    }
    startSave(this, _page, _error);
}

void CatalogueFormSheet::closeSaved() {
    BottomSheet::closeSheetOf(this);
}
