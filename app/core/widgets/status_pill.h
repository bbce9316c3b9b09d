#pragma once

#include <QFrame>

class ElidedLabel;

// A fully rounded pill: a small icon and a short, extra-bold label, both in the accent colour,
// on an 8 % accent fill with a 15 % accent outline. Given less width than its label needs, the
// label is cut after its last whole word that fits, with "…".
class StatusPill final : public QFrame {
    Q_OBJECT
public:
    StatusPill(const QString& iconName, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;

private:
    ElidedLabel* _label;
};
