#include "core/widgets/retry_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"

QWidget* retryState(const QString& objectName, const QString& text, std::function<void()> retry,
                    QWidget* parent) {
    auto* state = new QWidget(parent);
    auto* layout = new QVBoxLayout(state);
    layout->addStretch(1);
    auto* label = new QLabel(text, state);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    setLabelStyle(label, AppTheme::textPrimary(), 15, 600);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    auto* button = new QPushButton(QStringLiteral("Retry"), state);
    button->setObjectName(QStringLiteral("retryButton"));
    button->setProperty("variant", QStringLiteral("text"));
    QObject::connect(button, &QPushButton::clicked, state, std::move(retry));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return state;
}
