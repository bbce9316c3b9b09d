#pragma once

#include <QWidget>

// A page whose screen is not part of the program yet: its title over an empty page.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
};
