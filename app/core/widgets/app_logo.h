#pragma once

#include <QLabel>

// The application logo ("assets/logos/logo.png", a Qt resource) in a round frame.
class AppLogo final : public QLabel {
    Q_OBJECT
public:
    AppLogo(int size, QWidget* parent = nullptr);

    static QString resourcePath(); // ":/assets/logos/logo.png"
    // Starts decoding the logo on a background thread, so that the first logo shown need not
    // decode it on the window's thread. Optional; UI thread.
    static void preload();
    // The logo clipped to a circle, `size` logical pixels across.
    static QPixmap roundPixmap(int size, qreal devicePixelRatio);
};
