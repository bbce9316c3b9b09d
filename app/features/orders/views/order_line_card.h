#pragma once

#include <QList>
#include <QWidget>

class ElidedLabel;
class Pill;
class QFrame;
class QHBoxLayout;
class QLabel;
class QModelIndex;
class QVBoxLayout;

// One row of OrderDetailLinesModel as the order detail shows it, shown again for another row as
// the list scrolls: a round's header band ("Round 2", "Latest update" on the latest round), or a
// line entry: the name (up to three lines), quantity and unit price, a mark for what could not
// be read, the subtotal at the right and one row per add-on, `addonIndent` from the left.
class OrderLineCard final : public QWidget {
    Q_OBJECT
public:
    OrderLineCard(int addonIndent, QWidget* parent);

    void showRow(const QModelIndex& row);
    // The height the row shown takes at `width`.
    int heightAt(int width);

private:
    void _buildRoundHeader();
    void _buildOrderItemEntry();

    const int _addonIndent;
    QVBoxLayout* _layout = nullptr;
    QFrame* _round = nullptr;
    QLabel* _roundTitle = nullptr;
    Pill* _latest = nullptr;
    QWidget* _entry = nullptr;
    ElidedLabel* _name = nullptr;
    QLabel* _unit = nullptr;
    QLabel* _mark = nullptr;
    QLabel* _subtotal = nullptr;
    QVBoxLayout* _entryLayout = nullptr;
    QHBoxLayout* _top = nullptr;
    QVBoxLayout* _texts = nullptr;
    QList<ElidedLabel*> _addons;
};
