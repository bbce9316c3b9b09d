#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QJsonObject>

#include "features/manager/controllers/category_management.h"
#include "features/manager/views/catalogue_form_dialog.h"

class ProviderContainer;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TileGridLayout;

// The "Categories" page: the menu's categories as a grid of cards, with a dialog to add or edit
// one and a confirmation before a deletion. F5 reads the list again.
class CategoryManagementView final : public QFrame {
    Q_OBJECT
public:
    explicit CategoryManagementView(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    void _applyColumns();
    QWidget* _buildCard(const QJsonObject& row, int index, QWidget* parent);
    void _showCategoryDialog(const std::optional<QJsonObject>& existing = std::nullopt);
    QCoro::Task<> _deleteCategory(qint64 id);
    QCoro::Task<> _performDelete(qint64 id);

    ProviderContainer& _container;
    QStackedWidget* _states = nullptr;
    QWidget* _skeleton = nullptr;
    TileGridLayout* _skeletonTiles = nullptr;
    QLabel* _error = nullptr;
    QScrollArea* _empty = nullptr;
    QScrollArea* _gridScroll = nullptr;
    QWidget* _grid = nullptr;
    TileGridLayout* _tiles = nullptr;
    QPushButton* _addButton = nullptr;
};

// The category dialog: "Category Name *" and "URL Slug *"; a new category's slug follows its
// name.
class CategoryDialog final : public CatalogueFormDialog {
    Q_OBJECT
public:
    CategoryDialog(ProviderContainer& container, category_management::CategoryForm form,
                   QWidget* page);

    const category_management::CategoryForm& form() const { return _form; }

protected:
    QCoro::Task<FormSaveOutcome> submit() override;

private:
    ProviderContainer& _container;
    category_management::CategoryForm _form;
    QLineEdit* _name;
    QLineEdit* _slug;
};
