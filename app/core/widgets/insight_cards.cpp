#include "core/widgets/insight_cards.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"

AsyncViewState asyncViewState(bool isLoading, bool hasValue, bool hasError,
                              bool reloadShowsLoading) {
    if (isLoading && (reloadShowsLoading || (!hasValue && !hasError))) {
        return AsyncViewState::loading;
    }
    if (hasError) {
        return AsyncViewState::error;
    }
    return hasValue ? AsyncViewState::data : AsyncViewState::loading;
}

namespace {
QVBoxLayout* centredColumn(QWidget* holder) {
    auto* outer = new QVBoxLayout(holder);
    outer->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    outer->addLayout(column);
    outer->addStretch();
    return column;
}
} // namespace

QWidget* retryState(const QString& objectName, const QString& iconName, const QColor& iconColour,
                    const QString& message, const QString& retryObjectName,
                    std::function<void()> onRetry, QWidget* parent) {
    auto* holder = new QWidget(parent);
    holder->setObjectName(objectName);
    QVBoxLayout* column = centredColumn(holder);
    column->addWidget(iconLabel(iconName, iconColour, 48, holder), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* text = new QLabel(message, holder);
    text->setObjectName(objectName + QStringLiteral("Message"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    setLabelStyle(text, AppTheme::textSecondary(), 14, 500);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* retry = new QPushButton(QStringLiteral("Retry"), holder);
    retry->setObjectName(retryObjectName);
    retry->setFlat(true);
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; "
                                        "background: transparent; padding: 6px 12px; }")
                             .arg(AppTheme::primaryColor().name()));
    QObject::connect(retry, &QPushButton::clicked, holder, [onRetry] { onRetry(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return holder;
}

QWidget* messageState(const QString& objectName, const QString& iconName, const QString& message,
                      QWidget* parent) {
    auto* holder = new QWidget(parent);
    holder->setObjectName(objectName);
    QVBoxLayout* column = centredColumn(holder);
    column->addWidget(iconLabel(iconName, AppTheme::textSecondary(), 48, holder), 0,
                      Qt::AlignHCenter);
    column->addSpacing(12);
    auto* text = new QLabel(message, holder);
    text->setObjectName(objectName + QStringLiteral("Message"));
    text->setAlignment(Qt::AlignCenter);
    setLabelStyle(text, AppTheme::textSecondary(), 14, 500);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return holder;
}

QFrame* insightCardFrame(const QString& objectName, int radius, int inset, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The style sheet's box model sets the contents margins, so the inset is its padding.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; "
                                        "border-radius: %4px; padding: %5px; }")
                             .arg(objectName, AppTheme::cardColor().name(),
                                  AppTheme::borderOverlay().name())
                             .arg(radius)
                             .arg(inset - 1));
    return frame;
}

QLabel* accentIconTile(const QString& iconName, const QColor& accent, int iconSize, int inset,
                       double opacity, QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setPixmap(AppIcons::pixmap(iconName, accent, iconSize, tile->devicePixelRatioF()));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(iconSize + 2 * inset, iconSize + 2 * inset);
    tile->setStyleSheet(QStringLiteral("background-color: %1; border: none; border-radius: 10px;")
                            .arg(ScreenColors::withAlpha(accent, opacity).name(QColor::HexArgb)));
    return tile;
}

void fadeIn(QWidget* widget, int ms, int delayMs) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::Linear);
    // The effect goes once the card is opaque, so that charts repaint without it.
    QPointer<QWidget> target = widget;
    QPointer<QGraphicsOpacityEffect> ownEffect = effect;
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [target, ownEffect] {
        QMetaObject::invokeMethod(
            target.data(),
            [target, ownEffect] {
                if (target && ownEffect && target->graphicsEffect() == ownEffect) {
                    target->setGraphicsEffect(nullptr);
                }
            },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(delayMs, animation,
                       [animation] { animation->start(QAbstractAnimation::DeleteWhenStopped); });
}
