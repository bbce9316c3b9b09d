#pragma once

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QString>
#include <QWidget>

// One row of the shell's navigation: a Material Icons glyph, the label and an optional group.
struct DrawerItemData {
    QString icon;
    QString label;
    std::optional<QString> group;
};

// The shell's rows, one a page: row i is ShellPage(i).
const std::vector<DrawerItemData>& offlineDesktopNavigationItems();

// The group header shown above row `index`, if any: the group in capitals, when the row has a
// group and it differs from the previous row's (an absent group differs from any text).
std::optional<QString> navigationGroupHeaderBefore(const std::vector<DrawerItemData>& items,
                                                   int index);

// A navigation row: icon and label; the selected row is drawn in the accent colour, its label
// extra bold, on an 8 % accent fill; the row with the keyboard is outlined in the accent.
class NavRow final : public QAbstractButton {
    Q_OBJECT
public:
    NavRow(const DrawerItemData& item, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _icon;
    bool _selected = false;
    bool _hovered = false;
};

// The rows with their group headers, as the drawer and the side bar show them. Rows are named
// "<prefix>_<index>" ("sidebarItem_3").
class NavigationList final : public QWidget {
    Q_OBJECT
public:
    NavigationList(const std::vector<DrawerItemData>& items, const QString& rowPrefix,
                   QWidget* parent = nullptr);

    void setCurrentIndex(int index);
    NavRow* row(int index) const { return _rows.at(index); }

Q_SIGNALS:
    void rowClicked(int index);

private:
    std::vector<NavRow*> _rows;
};
