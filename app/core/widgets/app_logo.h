#pragma once

#include <QLabel>

// The application logo ("assets/logos/logo.png", a Qt resource) in a round frame.
class AppLogo final : public QLabel {
    Q_OBJECT
public:
    AppLogo(int size, QWidget* parent = nullptr);

    static QString resourcePath(); // ":/assets/logos/logo.png"
    // The logo clipped to a circle, `size` logical pixels across.
    static QPixmap roundPixmap(int size, qreal devicePixelRatio);
};
