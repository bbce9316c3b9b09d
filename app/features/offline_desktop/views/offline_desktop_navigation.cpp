/*
 * Builds the drawer's navigation: a fixed list of rows derived from ShellPage, a group caption
 * wherever a new group begins, and custom-painted rows in a vertical list that reports clicks by
 * index. A row's index is its position in the items vector, which for
 * offlineDesktopNavigationItems() equals its ShellPage value. setCurrentIndex selects rows by that
 * same index. Rows read their theme colours at paint time, so a theme change shows on the next
 * repaint.
 */
#include "features/offline_desktop/views/offline_desktop_navigation.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/updates/views/app_updates_settings_view.h"
#include "core/widgets/widget_style.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"

namespace {

// Group names for the rows below. A row without a group gets no caption and sits visually under
// the last caption shown.
const QString operations = QStringLiteral("Operations");
const QString insights = QStringLiteral("Insights");
const QString management = QStringLiteral("Management");
const QString settings = QStringLiteral("Settings");

// The row of `page`: the rows follow ShellPage, each named by its page.
DrawerItemData navigationItem(ShellPage page) {
    switch (page) {
    case ShellPage::pos:
        return {QStringLiteral("point_of_sale"), QStringLiteral("POS"), operations};
    case ShellPage::dashboard:
        return {QStringLiteral("dashboard"), QStringLiteral("Dashboard"), insights};
    case ShellPage::reports:
        return {QStringLiteral("assessment"), QStringLiteral("Reports"), insights};
    case ShellPage::orders:
        return {QStringLiteral("receipt_long"), QStringLiteral("Orders"), std::nullopt};
    case ShellPage::tablePos:
        return {QStringLiteral("table_restaurant"), QStringLiteral("Table POS"), std::nullopt};
    case ShellPage::categories:
        return {QStringLiteral("category"), QStringLiteral("Categories"), management};
    case ShellPage::menuManagement:
        return {QStringLiteral("restaurant_menu"), QStringLiteral("Menu Mgmt"), std::nullopt};
    case ShellPage::tableManagement:
        return {QStringLiteral("table_bar"), QStringLiteral("Table Mgmt"), std::nullopt};
    case ShellPage::inventory:
        return {QStringLiteral("inventory_2"), QStringLiteral("Inventory"), std::nullopt};
    case ShellPage::pricingZones:
        return {AppIcons::branchIconName(), QStringLiteral("Pricing Zones"), std::nullopt};
    case ShellPage::taxes:
        return {QStringLiteral("request_quote"), QStringLiteral("Taxes"), management};
    case ShellPage::printer:
        return {QStringLiteral("print"), QStringLiteral("Printer"), settings};
    case ShellPage::updates:
        return {AppUpdatesSettingsView::iconName(), QStringLiteral("Updates"), settings};
    }
    // Reached only for a value outside the enumerators, and gives an empty row.
    return {};
}

} // namespace

const std::vector<DrawerItemData>& offlineDesktopNavigationItems() {
    // Built once by looping over the integer values 0 to shellPageCount − 1, so row i always
    // describes ShellPage(i).
    static const std::vector<DrawerItemData> items = [] {
        std::vector<DrawerItemData> rows;
        for (int page = 0; page < shellPageCount; ++page) {
            rows.push_back(navigationItem(ShellPage(page)));
        }
        return rows;
    }();
    return items;
}

std::optional<QString> navigationGroupHeaderBefore(const std::vector<DrawerItemData>& items,
                                                   int index) {
    // at() throws std::out_of_range for an index outside the vector.
    const auto& group = items.at(index).group;
    if (!group) {
        return std::nullopt;
    }
    // A caption appears only where the group differs from the previous row's. For example,
    // dashboard gets "INSIGHTS", while reports (same group) and orders (no group) get none.
    if (index > 0 && items.at(index - 1).group == group) {
        return std::nullopt;
    }
    return group->toUpper();
}

NavRow::NavRow(const DrawerItemData& item, QWidget* parent)
    : QAbstractButton(parent), _icon(item.icon) {
    setText(item.label);
    setCursor(Qt::PointingHandCursor);
    // Rows take focus from Tab only, not from clicks, so the focus outline drawn in paintEvent
    // shows only during keyboard navigation.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavRow::setSelected(bool selected) {
    if (_selected != selected) {
        _selected = selected;
        update();
    }
}

QSize NavRow::sizeHint() const {
    // Only the 36 px height is binding, because the vertical size policy is Fixed.
    return {200, 36};
}

void NavRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppTheme::primaryColor();
    // The tile is inset by half a pixel so that the 1 px focus pen falls on whole pixels.
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill;
    if (_selected) {
        fill = accent;
        fill.setAlphaF(0.08);
    } else if (_hovered) {
        fill = AppTheme::textPrimary();
        fill.setAlphaF(0.05);
    }
    // The keyboard's row is outlined, the chosen one too.
    painter.setPen(hasFocus() ? QPen(accent, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    // A row that is neither selected, hovered nor focused gets no tile, only its icon and text.
    if (fill.isValid() || hasFocus()) {
        painter.drawRoundedRect(tile, 10, 10);
    }
    const int iconSize = 20;
    const QColor iconColor = _selected ? accent : AppTheme::textSecondary();
    painter.drawPixmap(QPoint(14, (height() - iconSize) / 2),
                       AppIcons::pixmap(_icon, iconColor, iconSize, devicePixelRatioF()));
    const QFont font = AppFonts::font(14, _selected ? QFont::ExtraBold : QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(_selected ? accent : AppTheme::textPrimary());
    // The text starts after a 14 px margin, the 20 px icon and a 14 px gap (48 px) and keeps 10 px
    // on the right. A 200 px row thus has 142 px of text before eliding.
    const QRect textRect(14 + iconSize + 14, 0, width() - (14 + iconSize + 14) - 10, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void NavRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // Hover is tracked here because paintEvent reads it to tint the tile.
    _hovered = true;
    update();
}

void NavRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    _hovered = false;
    update();
}

NavigationList::NavigationList(const std::vector<DrawerItemData>& items, const QString& rowPrefix,
                               QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(1);
    // The 10 px gap goes between groups only, never above the first caption.
    bool firstHeader = true;
    for (int i = 0; i < int(items.size()); ++i) {
        if (auto header = navigationGroupHeaderBefore(items, i)) {
            if (!firstHeader) {
                layout->addSpacing(10);
            }
            firstHeader = false;
            auto* caption = new QLabel(*header, this);
            caption->setObjectName(QStringLiteral("navGroupHeader"));
            caption->setContentsMargins(14, 4, 0, 4);
            setTextStyle(caption, TextStyle::bold11, Tone::secondary);
            caption->setProperty("spacedCaps", true);
            layout->addWidget(caption);
        }
        auto* row = new NavRow(items[i], this);
        // The object name is the prefix and the row index, e.g. prefix "nav" with row 3 gives
        // "nav_3".
        row->setObjectName(QStringLiteral("%1_%2").arg(rowPrefix).arg(i));
        // The signal carries the row's index in `items`, not a ShellPage.
        connect(row, &NavRow::clicked, this, [this, i] { Q_EMIT rowClicked(i); });
        layout->addWidget(row);
        _rows.push_back(row);
    }
    layout->addStretch(1);
}

// Any index with no row, such as −1, leaves every row unselected.
void NavigationList::setCurrentIndex(int index) {
    for (int i = 0; i < int(_rows.size()); ++i) {
        _rows[i]->setSelected(i == index);
    }
}
