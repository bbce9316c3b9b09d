#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>

class QAbstractButton;
class QButtonGroup;

// Checkable buttons of which at most one is checked: segments and filter chips. The sheet draws
// the checked one by :checked (see setSegmentLook()); the group shows what the screen's state
// says, and tells the screen which button the operator chose.
class SegmentGroup final : public QObject {
    Q_OBJECT
public:
    explicit SegmentGroup(QObject* parent);

    // Makes `button` checkable and a member under `id` (0 or more).
    void add(QAbstractButton* button, int id);
    // Leaves every button out (they stay where they are).
    void clear();
    // Checks the button of `id`, or none for an id without a button; emits nothing.
    void setCurrent(int id);
    // The checked button's id, or -1.
    int current() const;
    QAbstractButton* button(int id) const;

Q_SIGNALS:
    // The operator clicked the button of `id`.
    void chosen(int id);

private:
    QButtonGroup* _group;
};

// An icon in one colour while its button is checked and another while not.
QIcon checkableIcon(const QString& iconName, const QColor& checked, const QColor& unchecked,
                    int size);
