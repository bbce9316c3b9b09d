/*
 * Shared pieces for dashboard and report sections: a rule that picks the loading, error or data
 * view from a value's flags, a centred icon-and-message placeholder, and a card frame whose
 * corners and padding come from the style sheet through a property. The three are independent;
 * callers combine them.
 */
#include "core/widgets/insight_cards.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"

AsyncViewState asyncViewState(bool isLoading, bool hasValue, bool hasError,
                              bool reloadShowsLoading) {
    // Example: loading with old figures and reloadShowsLoading false skips this and keeps the data
    // view.
    if (isLoading && (reloadShowsLoading || (!hasValue && !hasError))) {
        return AsyncViewState::loading;
    }
    // An error wins even when older figures exist.
    if (hasError) {
        return AsyncViewState::error;
    }
    // Neither loading nor in error, with no value yet, still shows the loading view.
    return hasValue ? AsyncViewState::data : AsyncViewState::loading;
}

namespace {
QVBoxLayout* centredColumn(QWidget* holder) {
    auto* outer = new QVBoxLayout(holder);
    // Stretches above and below centre the column vertically.
    outer->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    outer->addLayout(column);
    outer->addStretch();
    return column;
}
} // namespace

QWidget* messageState(const QString& objectName, const QString& iconName, const QString& message,
                      QWidget* parent) {
    auto* holder = new QWidget(parent);
    holder->setObjectName(objectName);
    QVBoxLayout* column = centredColumn(holder);
    // The icon is 48 across, in the secondary text colour.
    column->addWidget(iconLabel(iconName, AppTheme::textSecondary(), 48, holder), 0,
                      Qt::AlignHCenter);
    column->addSpacing(12);
    auto* text = new QLabel(message, holder);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(objectName + QStringLiteral("Message"));
    text->setAlignment(Qt::AlignCenter);
    setTextStyle(text, TextStyle::medium14, Tone::secondary);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return holder;
}

QFrame* insightCardFrame(const QString& objectName, InsightCardCorners corners, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // Lets the style sheet paint this frame's background and border.
    frame->setAttribute(Qt::WA_StyledBackground);
    // The sheet's box model sets the contents margins: the inset is the padding.
    setStyleProperty(frame, "insightCard",
                     corners == InsightCardCorners::large ? QStringLiteral("large")
                                                          : QStringLiteral("regular"));
    return frame;
}
