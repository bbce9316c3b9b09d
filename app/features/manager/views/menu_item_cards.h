#pragma once

#include <memory>
#include <optional>

#include <QFrame>
#include <QJsonObject>

class DownloadCache;
class ElidedLabel;
class MenuItemImage;
class Pill;
class QBoxLayout;
class QLabel;
class QToolButton;
class WrapRow;

// The cards of the "Menu Mgmt" page. A card is built once and shown again for another row as
// the page scrolls or filters (bind). With the permission to manage items, its edit and delete
// controls ask the page to open the form or to delete the row's item.
class ManagedMenuItemCard : public QFrame {
    Q_OBJECT
public:
    // Shows `row` of managedMenuItemsProvider; the controls only when `canManage`.
    virtual void bind(const QJsonObject& row, bool canManage) = 0;
    const QJsonObject& row() const { return _row; }

Q_SIGNALS:
    void editRequested(const QJsonObject& row);
    void deleteRequested(std::optional<qint64> id);

protected:
    ManagedMenuItemCard(std::shared_ptr<DownloadCache> downloads, QWidget* parent);
    // Names the card and its controls after the row's id and keeps what they act on.
    void bindRow(const QJsonObject& row, std::optional<qint64> id, const QString& cardPrefix);
    QToolButton* editButton(int iconSize);
    QToolButton* deleteButton(int iconSize);
    // A small tinted pill of a card, named "badge_" and its text.
    Pill* badge(const QColor& color);
    static void showBadge(Pill* badge, const std::optional<QString>& text);

    std::shared_ptr<DownloadCache> _downloads;
    QJsonObject _row;
    std::optional<qint64> _id;
    QToolButton* _edit = nullptr;
    QToolButton* _delete = nullptr;
};

// Below a window width of 850: the picture at the left, the name and price, the category, the
// badges, and a column with the edit and delete controls.
class ManagedMenuItemRow final : public ManagedMenuItemCard {
    Q_OBJECT
public:
    static constexpr int height = 112;

    ManagedMenuItemRow(std::shared_ptr<DownloadCache> downloads, QWidget* parent = nullptr);
    void bind(const QJsonObject& row, bool canManage) override;

private:
    MenuItemImage* _image;
    ElidedLabel* _name;
    QLabel* _price;
    ElidedLabel* _category;
    WrapRow* _badges;
    Pill* _unavailable;
    Pill* _addon;
    Pill* _variations;
    Pill* _prepTime;
    QWidget* _actions;
};

// From 850: the picture with the category (and the "Unavailable" veil), the name, and a row
// with the price, the badges and the small edit and delete controls. Badges that do not fit
// beside the price go to the next line, so neither is ever cut.
class ManagedMenuItemTile final : public ManagedMenuItemCard {
    Q_OBJECT
public:
    ManagedMenuItemTile(std::shared_ptr<DownloadCache> downloads, QWidget* parent = nullptr);
    void bind(const QJsonObject& row, bool canManage) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _arrangeControls();

    MenuItemImage* _image;
    QWidget* _overlay;
    ElidedLabel* _name;
    QLabel* _price;
    WrapRow* _priceAndBadges;
    QBoxLayout* _controls;
    Pill* _addon;
    Pill* _variations;
    Pill* _prepTime;
};
