#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QJsonObject>

#include "features/manager/controllers/tax_management.h"
#include "features/manager/views/catalogue_form_dialog.h"

class ProviderContainer;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SwitchTile;

// The "Taxes" page: the tax rules as a column of cards, a dialog to add or edit one and a
// confirmation before a deletion. Every change has the cart's quote worked out again.
class TaxManagementView final : public QFrame {
    Q_OBJECT
public:
    explicit TaxManagementView(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    QWidget* _buildTaxCard(const QJsonObject& row, int index, QWidget* parent);
    void _showTaxDialog(const std::optional<QJsonObject>& existing = std::nullopt);
    void _deleteTax(qint64 id);
    QCoro::Task<> _performDelete(qint64 id);

    ProviderContainer& _container;
    QStackedWidget* _states = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _error = nullptr;
    QScrollArea* _empty = nullptr;
    QScrollArea* _listScroll = nullptr;
    QVBoxLayout* _list = nullptr;
    QPushButton* _addButton = nullptr;
};

// The tax dialog: name, rate, type, "Is Inclusive" and "Is Active".
class TaxDialog final : public CatalogueFormDialog {
    Q_OBJECT
public:
    TaxDialog(ProviderContainer& container, tax_management::TaxForm form, QWidget* page);

    const tax_management::TaxForm& form() const { return _form; }

protected:
    QCoro::Task<FormSaveOutcome> submit() override;

private:
    ProviderContainer& _container;
    tax_management::TaxForm _form;
    QLineEdit* _name;
    QLineEdit* _rate;
    QComboBox* _type;
    SwitchTile* _inclusive;
    SwitchTile* _active;
};
