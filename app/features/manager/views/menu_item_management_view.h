#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QJsonObject>
#include <QList>

class BusyButton;
class DownloadCache;
class ManagedMenuItemCard;
class ManagedMenuItemsModel;
class RecyclingGrid;
class ProviderContainer;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TileGridLayout;

// The "Menu Mgmt" page: the catalogue's items, narrowed by a name search and category chips,
// as a list of cards below a window width of 850 and a grid from there. With the permission
// "manage_menu_items" the operator adds, edits and deletes items and imports a menu file
// ("Import JSON"); the import reads the file off the window's thread and shows its progress on
// the button. F5 reads the list again.
class MenuItemManagementView final : public QFrame {
    Q_OBJECT
public:
    explicit MenuItemManagementView(ProviderContainer& container, QWidget* parent = nullptr);

    QString searchText() const { return _search; }
    // The rows as filtered now, for tests and measurements.
    const ManagedMenuItemsModel& model() const { return *_model; }
    // From the choice of a file until the import has ended.
    bool isImporting() const { return _importing; }

Q_SIGNALS:
    void importingChanged(bool importing);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _refreshCategories();
    void _showSelectedChip();
    void _refreshItems();
    void _applyWidth();
    RecyclingGrid* _currentGrid() const;
    // `rows`: the list's rows, else the grid's tiles.
    RecyclingGrid* _cardGrid(const QString& name, bool rows);
    void _showMenuItemDialog(const std::optional<QJsonObject>& existing = std::nullopt);
    QCoro::Task<> _deleteMenuItem(std::optional<qint64> id);
    QCoro::Task<> _importMenuJson();
    void _setImporting(bool importing);

    ProviderContainer& _container;
    std::shared_ptr<DownloadCache> _downloads;
    QString _search;
    bool _listLayout = false;
    bool _importing = false;
    bool _picking = false;

    QLineEdit* _searchField = nullptr;
    BusyButton* _importButton = nullptr;
    QScrollArea* _chipScroll = nullptr;
    QHBoxLayout* _chipLayout = nullptr;
    QButtonGroup* _chipGroup = nullptr;
    QStackedWidget* _states = nullptr;
    QWidget* _skeleton = nullptr;
    QLabel* _error = nullptr;
    QScrollArea* _empty = nullptr;
    ManagedMenuItemsModel* _model = nullptr;
    RecyclingGrid* _listView = nullptr;
    RecyclingGrid* _gridView = nullptr;
    QPushButton* _addButton = nullptr;
};
