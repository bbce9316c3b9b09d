#pragma once

#include <QFrame>

class QLabel;

// A fully rounded pill: a small icon and a short, extra-bold label, both in the accent colour,
// on an 8 % accent fill with a 15 % accent outline.
class StatusPill final : public QFrame {
    Q_OBJECT
public:
    StatusPill(const QString& iconName, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;

private:
    QLabel* _label;
};
