/*
 * Builds the menu item form shown in a bottom sheet, and the small dialog that adds a variation
 * type. Each widget writes straight into the sheet's MenuItemForm as it changes, and submit hands
 * that form to saveMenuItemForm. The body must be built before the variation type list is read and
 * before the image and price field are refreshed, because those steps use widgets the body
 * creates. The type list is refilled whenever variationTypesProvider changes, and a type just
 * created in the dialog is chosen as soon as a refill lists it. The image preview remembers the
 * last pick that showed, so a later pick that cannot be decoded falls back to it.
 */
#include "features/manager/views/menu_item_form_sheet.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/network/download_cache_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/scaled_picture.h"
#include "core/utils/screen_message.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/form_dialog.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/manager/views/menu_item_image.h"
#include "platform/files/file_picker.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/form_combo_box.h"
#include "platform/widgets/toggle_switch.h"

namespace {

// Side in pixels of the square image preview beside the image button.
constexpr int kPreviewSize = 64;

// A round button whose disc is its colour at 10 % and whose icon is 0.44 of its size: an
// accent one of 36 px or a red one of 32.
QToolButton* circleButton(const QString& iconName, const QString& objectName, QWidget* parent,
                          Tone tone = Tone::accent) {
    // Red buttons (the remove control of an option row) are 32 px and all others are 36 px.
    const int size = tone == Tone::red ? 32 : 36;
    const QColor color = toneColor(tone);
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    // The icon size is truncated: int(36 * 0.44) = 15 px and int(32 * 0.44) = 14 px.
    const int iconSize = int(size * 0.44);
    button->setIcon(AppIcons::icon(iconName, color, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    // The tint key follows the same red-or-not choice as the size, so the styled disc matches the
    // button.
    setTint(button, tone == Tone::red ? "circle32" : "circle36", tone);
    return button;
}

// The combo entry whose data is `id`, or -1 (nothing shown) when the list has none.
int indexOfId(const QComboBox* combo, const std::optional<qint64>& id) {
    // An empty id gives -1 without searching. findData also gives -1 when no entry holds the id,
    // and setCurrentIndex(-1) leaves the combo on its placeholder.
    return id ? combo->findData(QVariant::fromValue(*id)) : -1;
}

} // namespace

MenuItemFormSheet::MenuItemFormSheet(ProviderContainer& container, MenuItemForm form, QWidget* page)
    : CatalogueFormSheet(page), _container(container), _form(std::move(form)) {
    setObjectName(QStringLiteral("menuItemFormSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grabHandle(this));
    layout->addLayout(_buildHeader());
    layout->addWidget(divider(this));
    // The body has stretch 1, so only the body grows or shrinks with the sheet; the header,
    // dividers and footer keep their size.
    layout->addWidget(_buildBody(), 1);
    layout->addWidget(divider(this));
    layout->addLayout(buildFooter(QStringLiteral("menuItemForm"), QStringLiteral("Save"),
                                  _form.saveButtonText()));

    // The variation type combo exists only after _buildBody has run above, so the listener and the
    // first fill must come after it. The direct call fills the list now, and the listener refills
    // it on each later change of the provider.
    _container.listen(variationTypesProvider, this, [this](auto&&) { _refreshVariationTypes(); });
    _refreshVariationTypes();
    // Focus starts in the name field, the first field of the form.
    _nameField->setFocus();
}

QLayout* MenuItemFormSheet::_buildHeader() {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 4, 16, 12);
    header->setSpacing(10);
    // The header icon follows the mode: a pencil when editing an existing item, a plus when adding
    // one.
    header->addWidget(iconLabel(_form.isEditing() ? QStringLiteral("edit") : QStringLiteral("add"),
                                ScreenColors::accent(), 24, this));
    auto* title = styledLabel(_form.title(), "titleLarge", this);
    title->setObjectName(QStringLiteral("menuItemFormTitle"));
    header->addWidget(title, 1);
    auto* close = iconButton(QStringLiteral("close"), AppTheme::textPrimary(),
                             QStringLiteral("menuItemFormCloseButton"), this);
    // Closing goes through BottomSheet, which finds the sheet holding this widget.
    connect(close, &QToolButton::clicked, this, [this] { BottomSheet::closeSheetOf(this); });
    header->addWidget(close);
    return header;
}

QScrollArea* MenuItemFormSheet::_buildBody() {
    auto* scroll = plainScroll(this);
    scroll->setObjectName(QStringLiteral("menuItemFormBody"));
    auto* body = new QWidget(scroll);
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(14);
    fields->addLayout(_buildNameRow(body));
    fields->addLayout(_buildCategoryAndPriceRow(body));
    fields->addWidget(_buildDescriptionField(body));
    fields->addWidget(_buildPrepTimeField(body));
    fields->addWidget(_buildImageField(body));
    // _refreshImage needs _imageHolder and _imageButton, which _buildImageField has just made.
    // This call puts the first preview in place.
    _refreshImage();
    fields->addWidget(_buildSwitches(body));
    // _variations is set here, after the switches. This is possible because building the switches
    // never calls _setHasVariations, which uses _variations.
    _variations = _buildVariationsSection(body);
    fields->addWidget(_variations);
    // The section is hidden from the start when the item has no variations; _setHasVariations
    // shows it later.
    _variations->setVisible(_form.hasVariations);
    // This needs _price and _priceNote, made with the category row, and the initial hasVariations
    // value.
    _refreshPriceField();
    fields->addStretch();
    scroll->setWidget(body);
    body->setAutoFillBackground(false);
    // The options bring the bar: the switches stay under the pointer.
    keepScrollBarInMargin(scroll);
    return scroll;
}

QLayout* MenuItemFormSheet::_buildNameRow(QWidget* body) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    _nameField =
        formLineEdit(QStringLiteral("menuItemNameField"), QStringLiteral("e.g., Margherita"), body);
    _nameField->setText(_form.name);
    auto* slug = formLineEdit(QStringLiteral("menuItemSlugField"), QStringLiteral("auto"), body);
    slug->setText(_form.slug);
    // setName may also change _form.slug, and the new slug is copied into the slug field. The copy
    // happens only when the text differs, so the field is not rewritten with the same text.
    // Writing it runs the slug field's own handler, which stores the same value back.
    connect(_nameField, &QLineEdit::textChanged, this, [this, slug](const QString& text) {
        _form.setName(text);
        if (slug->text() != _form.slug) {
            slug->setText(_form.slug);
        }
    });
    // Typing in the slug stores it as typed. A later name edit goes through setName and may
    // replace it.
    connect(slug, &QLineEdit::textChanged, this,
            [this](const QString& text) { _form.slug = text; });
    // The name takes two parts of the row width and the slug takes one.
    row->addWidget(FormDialog::fieldBlock(QStringLiteral("Item Name *"), _nameField, body), 2);
    row->addWidget(FormDialog::fieldBlock(QStringLiteral("Slug"), slug, body), 1);
    return row;
}

QLayout* MenuItemFormSheet::_buildCategoryAndPriceRow(QWidget* body) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* category = new FormComboBox(body);
    category->setObjectName(QStringLiteral("menuItemCategoryField"));
    category->setMinimumHeight(40);
    category->setPlaceholderText(QStringLiteral("Select category"));
    // Each category becomes an entry whose text is its name and whose data is its id as a 64-bit
    // integer. indexOfId searches for the same type.
    for (const QJsonObject& entry : _form.categories) {
        category->addItem(jsonText(entry.value(QLatin1String("name"))),
                          QVariant::fromValue(entry.value(QLatin1String("id")).toInteger()));
    }
    // An unknown or empty category id leaves the placeholder shown.
    category->setCurrentIndex(indexOfId(category, _form.categoryId));
    // activated fires only on a user's choice, not on the setCurrentIndex above, so building the
    // combo writes nothing to the form.
    connect(category, &QComboBox::activated, this, [this, category](int index) {
        _form.categoryId = category->itemData(index).toLongLong();
    });
    row->addWidget(FormDialog::fieldBlock(QStringLiteral("Category *"), category, body), 1,
                   Qt::AlignTop);
    // Both blocks align to the top, so the note under the price does not shift the category field.
    row->addWidget(_buildPriceField(body), 1, Qt::AlignTop);
    return row;
}

QWidget* MenuItemFormSheet::_buildPriceField(QWidget* body) {
    auto* priceBox = new QWidget(body);
    auto* priceLayout = new QVBoxLayout(priceBox);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    priceLayout->setSpacing(4);
    _price = formLineEdit(QStringLiteral("menuItemPriceField"), QStringLiteral("0.00"), priceBox);
    _price->setText(_form.priceText);
    // This is only a hint for on-screen keyboards. Any text typed is still stored as typed in
    // priceText.
    _price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(_price, &QLineEdit::textChanged, this,
            [this](const QString& text) { _form.priceText = text; });
    priceLayout->addWidget(FormDialog::fieldBlock(QStringLiteral("Price (₹) *"), _price, priceBox));
    // The note is visible only while Has Variations is on; _refreshPriceField switches it.
    _priceNote = new QLabel(QStringLiteral("Managed via variations"), priceBox);
    _priceNote->setObjectName(QStringLiteral("priceManagedNote"));
    setTextStyle(_priceNote, TextStyle::semibold11, Tone::amber);
    keepRoomWhenHidden(_priceNote); // "Has Variations" moves nothing below the price
    priceLayout->addWidget(_priceNote);
    return priceBox;
}

QWidget* MenuItemFormSheet::_buildDescriptionField(QWidget* body) {
    auto* description = new QPlainTextEdit(body);
    description->setObjectName(QStringLiteral("menuItemDescriptionField"));
    description->setPlaceholderText(QStringLiteral("Describe this item..."));
    description->setPlainText(_form.description);
    // The height is three text lines plus 20 px of padding. With a line spacing of 17 px that is
    // 17 * 3 + 20 = 71 px.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 20);
    // Not a taker of spare height either: what lies below it stays put as the form grows.
    description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tab moves on to the next field instead of inserting a tab character.
    description->setTabChangesFocus(true);
    // QPlainTextEdit's textChanged carries no text, so the whole text is read again on each
    // change.
    connect(description, &QPlainTextEdit::textChanged, this,
            [this, description] { _form.description = description->toPlainText(); });
    return FormDialog::fieldBlock(QStringLiteral("Description"), description, body);
}

QWidget* MenuItemFormSheet::_buildPrepTimeField(QWidget* body) {
    auto* prep = formLineEdit(QStringLiteral("menuItemPrepTimeField"), QStringLiteral("15"), body);
    prep->setText(_form.prepTimeText);
    // This is a keyboard hint, not a validator: whatever is typed is kept in prepTimeText.
    prep->setInputMethodHints(Qt::ImhDigitsOnly);
    // A timer icon is drawn at the start of the field, inside the text box.
    prep->addAction(AppIcons::icon(QStringLiteral("timer"), ScreenColors::neutral(), 18),
                    QLineEdit::LeadingPosition);
    connect(prep, &QLineEdit::textChanged, this,
            [this](const QString& text) { _form.prepTimeText = text; });
    return FormDialog::fieldBlock(QStringLiteral("Prep Time (mins)"), prep, body);
}

QWidget* MenuItemFormSheet::_buildImageField(QWidget* body) {
    auto* imageBox = new QWidget(body);
    auto* imageRow = new QHBoxLayout(imageBox);
    imageRow->setContentsMargins(0, 0, 0, 0);
    imageRow->setSpacing(14);
    _imageHolder = new QWidget(imageBox);
    _imageHolder->setObjectName(QStringLiteral("menuItemImagePreview"));
    // The holder is a fixed square: _refreshImage swaps the widget inside it, and the row keeps
    // its size.
    _imageHolder->setFixedSize(kPreviewSize, kPreviewSize);
    // A picture in it must not make the row a taker of spare height: the switches stay put.
    _imageHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* holderLayout = new QVBoxLayout(_imageHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    imageRow->addWidget(_imageHolder);
    // The button text depends on the form's image state; _refreshImage sets it again after each
    // change.
    _imageButton = new QPushButton(_form.imageButtonText(), imageBox);
    _imageButton->setObjectName(QStringLiteral("menuItemImageButton"));
    _imageButton->setProperty("variant", QStringLiteral("outlined"));
    _imageButton->setIcon(AppIcons::icon(QStringLiteral("image"), ScreenColors::accent(), 18));
    // The click only starts the _pickImage coroutine; the task it returns is not awaited here.
    connect(_imageButton, &QPushButton::clicked, this, [this] { _pickImage(); });
    imageRow->addWidget(_imageButton);
    imageRow->addStretch();
    return FormDialog::fieldBlock(QStringLiteral("Image"), imageBox, body);
}

QFrame* MenuItemFormSheet::_buildSwitches(QWidget* body) {
    auto* switches = new QFrame(body);
    switches->setObjectName(QStringLiteral("menuItemSwitches"));
    setTint(switches, "outline", Tone::secondary);
    auto* switchLayout = new QVBoxLayout(switches);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(0);
    auto* available = new SwitchTile(QStringLiteral("Item Available"),
                                     QStringLiteral("Visible and orderable on POS/Menu"),
                                     QStringLiteral("menuItemAvailableSwitch"), switches);
    // Each switch gets its form value before its handler is connected, so the initial setChecked
    // writes nothing back.
    available->toggle()->setChecked(_form.available);
    connect(available->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { _form.available = on; });
    auto* addon = new SwitchTile(QStringLiteral("Add-on Only"),
                                 QStringLiteral("Hide from main menu (used as extra)"),
                                 QStringLiteral("menuItemAddonSwitch"), switches);
    addon->toggle()->setChecked(_form.addon);
    connect(addon->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { _form.addon = on; });
    auto* variations = new SwitchTile(QStringLiteral("Has Variations"),
                                      QStringLiteral("Enable size/type based pricing"),
                                      QStringLiteral("menuItemVariationsSwitch"), switches);
    // Set before the connect below, so this setChecked does not call _setHasVariations while
    // _variations is still null.
    variations->toggle()->setChecked(_form.hasVariations);
    connect(variations->toggle(), &QAbstractButton::toggled, this,
            &MenuItemFormSheet::_setHasVariations);
    // Order on screen: Available, Add-on Only, Has Variations, separated by dividers.
    switchLayout->addWidget(available);
    switchLayout->addWidget(divider(switches));
    switchLayout->addWidget(addon);
    switchLayout->addWidget(divider(switches));
    switchLayout->addWidget(variations);
    return switches;
}

// Stores the choice and shows or hides the options section. The section is animated in only when
// it appears, and the price field is then locked or unlocked to match.
void MenuItemFormSheet::_setHasVariations(bool on) {
    _form.hasVariations = on;
    _variations->setVisible(on);
    if (on) {
        playStaggeredEntrance(_variations, 0);
    }
    _refreshPriceField();
}

QWidget* MenuItemFormSheet::_buildVariationsSection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("variationsSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(10);

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(10);
    _variationType = new FormComboBox(section);
    _variationType->setObjectName(QStringLiteral("variationTypeField"));
    _variationType->setMinimumHeight(40);
    _variationType->setPlaceholderText(QStringLiteral("Select type"));
    // Only a user's choice reaches the form. Refilling the list or setting the index in code does
    // not fire activated.
    connect(_variationType, &QComboBox::activated, this, [this](int index) {
        _form.variationTypeId = _variationType->itemData(index).toLongLong();
    });
    typeRow->addWidget(FormDialog::fieldBlock(QStringLiteral("Variation Type (e.g. Size)"),
                                              _variationType, section),
                       1);
    // This button uses the default accent tone, so it is the 36 px button.
    auto* addType =
        circleButton(QStringLiteral("add"), QStringLiteral("addVariationTypeButton"), section);
    addType->setToolTip(QStringLiteral("Add Variation Type"));
    connect(addType, &QToolButton::clicked, this, [this] { _showCreateVariationTypeDialog(); });
    // Aligned to the bottom so it sits level with the combo rather than with the combo's label.
    typeRow->addWidget(addType, 0, Qt::AlignBottom);
    layout->addLayout(typeRow);

    auto* listHeader = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("OPTION & PRICE LIST"), section);
    setTextStyle(caption, TextStyle::extraBold12, Tone::secondary);
    listHeader->addWidget(caption, 1);
    auto* addOption = new QPushButton(QStringLiteral("Add Option"), section);
    addOption->setObjectName(QStringLiteral("addVariationButton"));
    addOption->setProperty("variant", QStringLiteral("text"));
    addOption->setIcon(AppIcons::icon(QStringLiteral("add"), ScreenColors::accent(), 16));
    // The new option goes into the form first, and then every row is rebuilt from it. The widgets
    // therefore always mirror _form.variations.
    connect(addOption, &QPushButton::clicked, this, [this] {
        _form.addVariation();
        _rebuildVariationRows();
    });
    listHeader->addWidget(addOption);
    layout->addLayout(listHeader);

    auto* rows = new QWidget(section);
    _variationRows = new QVBoxLayout(rows);
    _variationRows->setContentsMargins(0, 0, 0, 0);
    _variationRows->setSpacing(8);
    layout->addWidget(rows);
    // The first fill shows either the empty note or the options the form already holds.
    _rebuildVariationRows();
    return section;
}

// Throws away every option row and builds the rows again from _form.variations. Each row is tied
// to the key at its position in rowKeys rather than to its index.
void MenuItemFormSheet::_rebuildVariationRows() {
    clearLayout(_variationRows);
    QWidget* holder = _variationRows->parentWidget();
    // With no options, a single dashed note takes the place of the rows.
    if (_form.variations.isEmpty()) {
        auto* none = new QLabel(
            QStringLiteral("No variations added. Use \"Add Option\" to define prices."), holder);
        none->setObjectName(QStringLiteral("noVariationsNote"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        setTextStyle(none, TextStyle::regular13, Tone::secondary);
        setStyleProperty(none, "dashedNote", true);
        _variationRows->addWidget(none);
        // Shown at once, like the rows below, because the holder may already be on screen.
        none->show();
        return;
    }
    for (int i = 0; i < _form.variations.size(); ++i) {
        // value(i) gives an empty key if rowKeys is shorter than variations. The key names the
        // row's widgets, and the handlers use it to find the row again.
        const QString key = _form.rowKeys.value(i);
        auto* row = new QWidget(holder);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* optionName = formLineEdit(QStringLiteral("variation-name-") + key,
                                        QStringLiteral("Name (e.g. Half)"), row);
        optionName->setText(_form.variations.at(i).name);
        auto* optionPrice =
            formLineEdit(QStringLiteral("variation-price-") + key, QStringLiteral("₹ Price"), row);
        // value(i) gives empty text when the form holds no price text for this row.
        optionPrice->setText(_form.variationPriceTexts.value(i));
        optionPrice->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Rows are found by their key, not their position, which removing a row above changes.
        connect(optionName, &QLineEdit::textChanged, this, [this, key](const QString& text) {
            // Example: with keys a, b and c, removing a moves b to index 0. The lambda for b looks
            // up b's key and still finds it at index 0.
            _form.setVariationName(int(_form.rowKeys.indexOf(key)), text);
        });
        connect(optionPrice, &QLineEdit::textChanged, this, [this, key](const QString& text) {
            _form.setVariationPriceText(int(_form.rowKeys.indexOf(key)), text);
        });
        auto* remove = circleButton(QStringLiteral("close"),
                                    QStringLiteral("variation-remove-") + key, row, Tone::red);
        // Removal also rebuilds every row, so the remaining rows are recreated with their current
        // values.
        connect(remove, &QToolButton::clicked, this, [this, key] {
            _form.removeVariation(int(_form.rowKeys.indexOf(key)));
            _rebuildVariationRows();
        });
        rowLayout->addWidget(optionName, 2);
        rowLayout->addWidget(optionPrice, 1);
        rowLayout->addWidget(remove);
        _variationRows->addWidget(row);
        row->show(); // at once, not on the layout's later pass
    }
}

// Refills the type combo from variationTypesProvider. While the provider holds no value, the list
// stays empty.
void MenuItemFormSheet::_refreshVariationTypes() {
    const AsyncValue<QList<QJsonObject>> types = _container.read(variationTypesProvider);
    _variationType->clear();
    if (types.hasValue()) {
        for (const QJsonObject& type : types.value()) {
            _variationType->addItem(
                jsonText(type.value(QLatin1String("name"))),
                QVariant::fromValue(type.value(QLatin1String("id")).toInteger()));
        }
    }
    // An id that is not listed shows no selection and stays the form's.
    _variationType->setCurrentIndex(indexOfId(_variationType, _form.variationTypeId));
    // A type created in the dialog is chosen here once the refilled list holds its name.
    _selectCreatedType();
}

// With variations on, the price can be neither typed in nor tabbed to. Focus is taken away if it
// was there, so the caret leaves a field that is now read-only.
void MenuItemFormSheet::_refreshPriceField() {
    const bool managed = _form.hasVariations;
    _price->setReadOnly(managed);
    _price->setFocusPolicy(managed ? Qt::NoFocus : Qt::StrongFocus);
    if (managed && _price->hasFocus()) {
        _price->clearFocus();
    }
    // Faded by its colours ([managed] in the sheet) rather than an opacity effect, which left
    // the field undrawn at full opacity.
    setStyleProperty(_price, "managed", managed);
    // The note appears with the lock and disappears with it; its room is kept either way.
    _priceNote->setVisible(managed);
}

// Replaces the preview in the holder. The picked file comes first, then the stored image, then a
// placeholder icon; the button text is updated to match.
void MenuItemFormSheet::_refreshImage() {
    for (QWidget* old :
         _imageHolder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden now so it vanishes at once, and deleted once control returns to the event loop.
        old->hide();
        old->deleteLater();
    }
    // The old pick's preview is going away, so it no longer counts as the current one.
    _pickPreview = nullptr;
    QWidget* preview = nullptr;
    const std::shared_ptr<DownloadCache> downloads = _container.read(downloadCacheProvider);
    // A file picked in this sheet takes precedence over the image the item already has.
    if (_form.pickedImagePath) {
        MenuItemImage* picked =
            buildMenuItemImage(downloads, _form.pickedImagePath, true, 10, _imageHolder);
        // A picked file that cannot be shown is not taken, and the form says so at once. Queued:
        // a decode that ends at once refuses while this preview is still being shown.
        connect(
            picked, &MenuItemImage::failed, this,
            [this, path = *_form.pickedImagePath](const QString& error) {
                // Only a failure of the pick still in the form counts. A failure from a preview
                // whose pick has since been replaced is ignored.
                if (_form.pickedImagePath == path) {
                    // Example: A showed and B was then picked, so _shownPick is A. If B fails, the
                    // form goes back to A. If A itself fails later, _shownPick equals A and is
                    // cleared, so the form falls back to the stored image or the placeholder.
                    if (_shownPick == path) {
                        _shownPick.reset(); // changed on disk since it showed
                    }
                    _form.pickedImagePath = _shownPick;
                    _refreshImage();
                    // The error text from the decoder is turned into the message shown in the
                    // sheet.
                    showProblem(scaled_picture::cannotShowMessage(error));
                }
            },
            Qt::QueuedConnection);
        _pickPreview = picked;
        preview = picked;
    } else if (_form.storedImagePath) {
        // The stored image is shown without a failure handler, so no fallback applies to it.
        preview = buildMenuItemImage(downloads, _form.storedImagePath, true, 10, _imageHolder);
    } else {
        auto* empty = new QLabel(_imageHolder);
        empty->setObjectName(QStringLiteral("imagePlaceholder"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setPixmap(AppIcons::pixmap(QStringLiteral("image"), ScreenColors::neutral(), 26,
                                          empty->devicePixelRatioF()));
        setTint(empty, "placeholder", Tone::secondary);
        preview = empty;
    }
    // The holder's layout was created in _buildImageField; the preview fills it.
    _imageHolder->layout()->addWidget(preview);
    preview->show();
    // The button text may differ now that a pick exists or has been dropped.
    _imageButton->setText(_form.imageButtonText());
}

// Asks the platform file picker for an image. The sheet may be closed while the picker is open, so
// after the await every member is reached through the guarded pointer self.
QCoro::Task<> MenuItemFormSheet::_pickImage() {
    QPointer<MenuItemFormSheet> self(this);
    std::optional<QString> picked;
    try {
        const std::shared_ptr<FilePicker> picker = _container.read(filePickerProvider);
        picked = co_await picker->pickImage();
    } catch (const std::exception& e) {
        qDebug().noquote() << "Image picker error:" << e.what();
        if (self) {
            showScreenMessage(self, ScreenMessage{QStringLiteral("Could not open image picker. "
                                                                 "Please restart the app."),
                                                  MessageTone::error});
        }
        co_return;
    }
    // A closed sheet or a cancelled pick leaves everything as it was.
    if (!self || !picked) {
        co_return; // cancelled: nothing changes
    }
    // The pick being replaced is kept as the fallback only if its preview actually decoded a
    // picture. A pick still decoding, or one that failed, is not kept.
    if (self->_pickPreview && self->_pickPreview->hasImage()) {
        self->_shownPick = self->_form.pickedImagePath;
    }
    // The new path is stored before the refresh, so _refreshImage builds its preview and the
    // failure check compares against it.
    self->_form.pickedImagePath = *picked;
    self->showProblem(QString()); // what was said of an earlier pick
    self->_refreshImage();
}

// Opens the dialog as a child of the sheet. When the dialog finishes with a type created, its
// trimmed name is kept and chosen now, or after the next refill of the list.
void MenuItemFormSheet::_showCreateVariationTypeDialog() {
    auto* dialog = new VariationTypeDialog(_container, this);
    connect(dialog, &FormDialog::finished, this, [this, dialog](bool created) {
        if (created) {
            _createdTypeName = dialog->name().trimmed();
            _selectCreatedType();
        }
    });
    dialog->open();
}

void MenuItemFormSheet::_selectCreatedType() {
    if (!_createdTypeName) {
        return;
    }
    // findText returns the first match, so with two types of the same name the first one listed is
    // chosen.
    const int index = _variationType->findText(*_createdTypeName, Qt::MatchExactly);
    if (index < 0) {
        // The name stays pending, and the next _refreshVariationTypes tries again.
        return; // chosen once the list has been read again
    }
    // The name is cleared only once found, so a refill that still lacks it keeps the wait alive.
    _createdTypeName.reset();
    // The form's id is set directly, because setCurrentIndex does not fire activated and so does
    // not reach the combo's handler.
    _form.variationTypeId = _variationType->itemData(index).toLongLong();
    _variationType->setCurrentIndex(index);
}

// Saving is delegated to saveMenuItemForm with the form as the widgets have filled it.
QCoro::Task<FormSaveOutcome> MenuItemFormSheet::submit() {
    return saveMenuItemForm(_container, _form);
}

MenuItemFormSheet* openMenuItemFormSheet(QWidget* page, ProviderContainer& container,
                                         MenuItemForm form) {
    // The sheet is parented to the page it opens over.
    auto* sheet = new MenuItemFormSheet(container, std::move(form), page);
    BottomSheetOptions options;
    options.scrollControlled = true;
    // Example: a window 900 px tall gives a maxHeight of int(900 * 0.94) = 846 px.
    options.maxHeight = int(page->window()->height() * 0.94);
    options.heightFactor = 0.94;
    options.maxWidth = 720;
    // Returns right after opening; saving happens later through submit.
    BottomSheet::open(page, sheet, options);
    return sheet;
}

VariationTypeDialog::VariationTypeDialog(ProviderContainer& container, QWidget* parent)
    : CatalogueFormDialog(QStringLiteral("variationTypeDialog"),
                          QStringLiteral("Add Variation Type"), QStringLiteral("tune"),
                          QStringLiteral("Add Type"), parent)
    , _container(container)
    , _name(formLineEdit(QStringLiteral("variationTypeNameField"),
                         QStringLiteral("e.g. Portion Size, Crust Type"), this)) {
    // The only field is the name, placed in the dialog's fields area and focused at once.
    fieldsLayout()->addWidget(FormDialog::fieldBlock(QStringLiteral("Name"), _name, this));
    _name->setFocus();
}

// Returns the raw text; the sheet trims it before looking for it in the list.
QString VariationTypeDialog::name() const {
    return _name->text();
}

// Passes the text to createVariationType as typed.
QCoro::Task<FormSaveOutcome> VariationTypeDialog::submit() {
    return createVariationType(_container, _name->text());
}
