#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "features/manager/controllers/menu_item_form.h"
#include "features/manager/views/catalogue_form_dialog.h"
#include "features/manager/views/catalogue_form_sheet.h"

class MenuItemImage;
class ProviderContainer;
class QComboBox;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SwitchTile;

// The menu item form in a bottom sheet: the item's fields, its category and variation type,
// the options with their prices, an image, and the three switches. Saving runs while the sheet
// stays open; saved, it closes and the page shows the message; not saved, it says why and
// keeps what was typed.
class MenuItemFormSheet final : public CatalogueFormSheet {
    Q_OBJECT
public:
    MenuItemFormSheet(ProviderContainer& container, MenuItemForm form, QWidget* page);

    const MenuItemForm& form() const { return _form; }

private:
    QLayout* _buildHeader();
    QScrollArea* _buildBody();
    QLayout* _buildNameRow(QWidget* body);
    QLayout* _buildCategoryAndPriceRow(QWidget* body);
    QWidget* _buildPriceField(QWidget* body);
    QWidget* _buildDescriptionField(QWidget* body);
    QWidget* _buildPrepTimeField(QWidget* body);
    QWidget* _buildImageField(QWidget* body);
    QFrame* _buildSwitches(QWidget* body);
    QWidget* _buildVariationsSection(QWidget* parent);
    void _setHasVariations(bool on);
    void _rebuildVariationRows();
    void _refreshVariationTypes();
    void _refreshPriceField();
    void _refreshImage();
    QCoro::Task<> _pickImage();
    void _showCreateVariationTypeDialog();
    // Chooses the type just created in the dialog, once the list holds it.
    void _selectCreatedType();
    QCoro::Task<FormSaveOutcome> submit() override;

    ProviderContainer& _container;
    MenuItemForm _form;
    QLineEdit* _nameField = nullptr;
    QLineEdit* _price = nullptr;
    QLabel* _priceNote = nullptr;
    // The last pick whose picture showed: it stands again when a later one cannot be shown.
    std::optional<QString> _shownPick;
    QPointer<MenuItemImage> _pickPreview; // the current pick's, if any
    QWidget* _imageHolder = nullptr;
    QPushButton* _imageButton = nullptr;
    QWidget* _variations = nullptr;
    QComboBox* _variationType = nullptr;
    std::optional<QString> _createdTypeName;
    QVBoxLayout* _variationRows = nullptr;
};

// Opens the form over `page`'s window (94 % of its height at most) and returns at once.
MenuItemFormSheet* openMenuItemFormSheet(QWidget* page, ProviderContainer& container,
                                         MenuItemForm form);

// "Add Variation Type": one name; the new type shows in the open form's list once the list
// has been read again, and is chosen for the item.
class VariationTypeDialog final : public CatalogueFormDialog {
    Q_OBJECT
public:
    VariationTypeDialog(ProviderContainer& container, QWidget* parent);
    QString name() const;

protected:
    QCoro::Task<FormSaveOutcome> submit() override;

private:
    ProviderContainer& _container;
    QLineEdit* _name;
};
