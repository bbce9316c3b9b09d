/*
 * OrderLineCard builds both looks of a row once in its constructor: a hidden round header band and
 * a line entry. showRow switches between them and refills the texts for the model row it is given,
 * so one card can be reused for row after row. Add-on labels are created on demand and only
 * hidden, never deleted, so a card keeps as many as the most add-ons it has shown. heightAt
 * measures whatever row was last passed to showRow, so callers call showRow first. It polishes and
 * invalidates the nested layouts before it measures, so a card that stays hidden still reports the
 * new row.
 */
#include "features/orders/views/order_line_card.h"

#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QModelIndex>
#include <QVBoxLayout>

#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/orders/controllers/order_detail_lines_model.h"
#include "platform/widgets/pill.h"

namespace {
// Used in showRow as the top margin of a header whose row index is above zero. A header at row 0
// gets no gap.
constexpr int kRoundGap = 6; // above a round's header that follows another round's lines
} // namespace

OrderLineCard::OrderLineCard(int addonIndent, QWidget* parent)
    : QWidget(parent), _addonIndent(addonIndent) {
    // Zero margins and spacing keep the card exactly as tall as its visible band or entry, plus
    // kRoundGap when showRow adds it.
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _buildRoundHeader();
    _buildOrderItemEntry();
}

void OrderLineCard::_buildRoundHeader() {
    _round = new QFrame(this);
    // Both looks have the same outline: set before the band is first polished, it takes its room
    // from then on.
    setStyleProperty(_round, "roundHeader", QStringLiteral("earlier"));
    auto* layout = new QHBoxLayout(_round);
    layout->setContentsMargins(10, 5, 8, 5);
    _roundTitle = new QLabel(_round);
    _roundTitle->setObjectName(QStringLiteral("roundTitle"));
    _roundTitle->setTextFormat(Qt::PlainText);
    layout->addWidget(_roundTitle);
    layout->addStretch(1);
    _latest = new Pill(QStringLiteral("Latest update"), ScreenColors::accent(), Pill::Style::tinted,
                       _round);
    _latest->setObjectName(QStringLiteral("latestUpdateBadge"));
    _latest->setTextSize(10);
    _latest->setTintOpacity(0.12, 0.0);
    layout->addWidget(_latest);
    // Stays hidden until showRow gets a header row. showRow shows this band or the entry, never
    // both.
    _round->hide();
    _layout->addWidget(_round);
}

void OrderLineCard::_buildOrderItemEntry() {
    _entry = new QWidget(this);
    _entry->setObjectName(QStringLiteral("orderItemEntry"));
    _entryLayout = new QVBoxLayout(_entry);
    _entryLayout->setContentsMargins(0, 6, 0, 6);
    _entryLayout->setSpacing(4);
    _top = new QHBoxLayout;
    _top->setSpacing(12);
    _texts = new QVBoxLayout;
    _texts->setSpacing(2);
    _name = new ElidedLabel(QString(), _entry);
    _name->setObjectName(QStringLiteral("orderItemName"));
    _name->setMaximumLines(3);
    setTextStyle(_name, TextStyle::bold14);
    _texts->addWidget(_name);
    _unit = new QLabel(_entry);
    _unit->setObjectName(QStringLiteral("orderItemUnit"));
    _unit->setTextFormat(Qt::PlainText);
    setTextStyle(_unit, TextStyle::regular12, Tone::secondary);
    _texts->addWidget(_unit);
    _mark = new QLabel(_entry);
    _mark->setObjectName(QStringLiteral("orderItemMark"));
    _mark->setTextFormat(Qt::PlainText);
    setTextStyle(_mark, TextStyle::semibold12, Tone::red);
    _texts->addWidget(_mark);
    _top->addLayout(_texts, 1);
    _subtotal = new QLabel(_entry);
    _subtotal->setObjectName(QStringLiteral("orderItemSubtotal"));
    _subtotal->setTextFormat(Qt::PlainText);
    setTextStyle(_subtotal, TextStyle::extraBold14);
    // Top-aligned, so a name that wraps to two or three lines keeps the subtotal level with its
    // first line.
    _top->addWidget(_subtotal, 0, Qt::AlignTop);
    _entryLayout->addLayout(_top);
    _layout->addWidget(_entry);
}

void OrderLineCard::showRow(const QModelIndex& row) {
    // Header rows and line rows share one card, and this role decides which half shows.
    const bool header = row.data(OrderDetailLinesModel::RoundHeaderRole).toBool();
    _round->setVisible(header);
    _entry->setVisible(!header);
    if (header) {
        const bool latest = row.data(OrderDetailLinesModel::LatestRole).toBool();
        const int round = row.data(OrderDetailLinesModel::RoundRole).toInt();
        // For example, a header at row 0 has no top margin, while a header at row 4 gets 6 pixels
        // above it, after the previous round's lines.
        _layout->setContentsMargins(0, row.row() > 0 ? kRoundGap : 0, 0, 0);
        // Named per round number, so each band is distinct by name, for example roundHeader_2.
        _round->setObjectName(QStringLiteral("roundHeader_%1").arg(round));
        setStyleProperty(_round, "roundHeader",
                         latest ? QStringLiteral("latest") : QStringLiteral("earlier"));
        _roundTitle->setText(row.data().toString());
        setTextStyle(_roundTitle, TextStyle::extraBold12, latest ? Tone::accent : Tone::secondary);
        _latest->setVisible(latest);
    } else {
        // Clears the top gap that an earlier header row may have left on this reused card.
        _layout->setContentsMargins(0, 0, 0, 0);
        _name->setFullText(row.data().toString());
        _unit->setText(row.data(OrderDetailLinesModel::UnitRole).toString());
        const QString mark = row.data(OrderDetailLinesModel::MarkRole).toString();
        _mark->setText(mark);
        // An empty mark hides the label, so it adds no height to the texts column.
        _mark->setVisible(!mark.isEmpty());
        _subtotal->setText(row.data(OrderDetailLinesModel::SubtotalRole).toString());
        const QStringList addons = row.data(OrderDetailLinesModel::AddonsRole).toStringList();
        // Labels are only ever added. A card that once showed three add-ons keeps three labels,
        // and when the next row has one, the loop below fills the first and hides the other two.
        while (_addons.size() < addons.size()) {
            auto* addon = new ElidedLabel(QString(), _entry);
            addon->setObjectName(QStringLiteral("orderItemAddon"));
            addon->setMaximumLines(2);
            addon->setContentsMargins(_addonIndent, 0, 0, 0);
            setTextStyle(addon, TextStyle::semibold12, Tone::accent);
            _entryLayout->addWidget(addon);
            _addons << addon;
        }
        for (qsizetype i = 0; i < _addons.size(); ++i) {
            ElidedLabel* addon = _addons.at(i);
            if (i < addons.size()) {
                addon->setFullText(addons.at(i));
            }
            addon->setVisible(i < addons.size());
        }
    }
    // The hidden measuring card skips this step, because heightAt does its own layout work.
    if (isVisible()) {
        // Laid out now, not on a later pass that would show the old row's texts for a frame.
        _layout->activate();
    }
}

int OrderLineCard::heightAt(int width) {
    // A card that is never shown is never polished or laid out by itself: the sheet gives the
    // texts their fonts (an add-on row made since too), and the inner layouts, which the texts'
    // changes do not reach, forget the row before.
    ensurePolished();
    for (ElidedLabel* addon : std::as_const(_addons)) {
        addon->ensurePolished();
    }
    // Innermost first, then outward, with the round band's layout last. Dropping each layout's
    // cached hints makes the heights come from the new texts.
    for (QLayout* layout : {static_cast<QLayout*>(_texts), static_cast<QLayout*>(_top),
                            static_cast<QLayout*>(_entryLayout), _round->layout()}) {
        layout->invalidate();
    }
    _entry->updateGeometry();
    _round->updateGeometry();
    _layout->invalidate();
    // When the layout reports a height-for-width, the result depends on `width`. Otherwise the
    // size hint's height is returned for any width.
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}
