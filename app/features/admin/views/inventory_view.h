#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>

#include "core/theme/style_vocabulary.h"
#include "features/admin/models/inventory_models.h"

class ProviderContainer;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class TileGridLayout;

// The "Inventory" page: the stock figures (items, low stock, value) and one card per
// ingredient, with add, edit, restock and delete. F5 reads the list again.
class InventoryView final : public QFrame {
    Q_OBJECT
public:
    explicit InventoryView(ProviderContainer& container, QWidget* parent = nullptr);

    static QString iconName(); // the page's navigation icon, also the "Total Items" icon

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    void _applyWidth();
    QWidget* _statCard(const QString& key, const QString& label, const QString& value,
                       const QString& icon, const QColor& accent, Tone valueTone);
    QWidget* _ingredientCard(const Ingredient& ingredient);
    void _confirmDelete(const Ingredient& ingredient);
    QCoro::Task<> _delete(qint64 ingredientId);
    void _showIngredientDialog(const std::optional<Ingredient>& existing = std::nullopt);
    void _showRestockDialog(const Ingredient& ingredient);

    ProviderContainer& _container;
    QList<Ingredient> _shown;
    bool _hasShown = false;
    QStackedWidget* _states;
    QWidget* _loading;
    QWidget* _error;
    QScrollArea* _scroll;
    QWidget* _stats;
    TileGridLayout* _statTiles;
    QVBoxLayout* _list;
};
