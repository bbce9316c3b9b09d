/*
 * Builds the pricing zones page: a title bar with an Add button over a stacked widget that
 * switches between loading, error, empty, grid and list states. The constructor routes three
 * triggers to _refresh: provider updates, the retry button or F5 (both invalidate the provider),
 * and width-class changes. _refresh reads the provider's async value, picks the state page, and
 * rebuilds the zone cards only on the first fill, when the list differs, or when forced. Each
 * card's menu opens the zone dialog for editing or a deletion prompt whose confirmation starts the
 * asynchronous delete.
 */
#include "features/admin/views/pricing_zones_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/menu_entries.h"
#include "core/widgets/page_refresh_shortcut.h"
#include "core/widgets/page_title_bar.h"
#include "core/widgets/retry_state.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/admin/controllers/pricing_zones_controller.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/admin/views/zone_dialog.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/tile_grid_layout.h"

namespace {
constexpr int kMargin = 16;

// Makes a fresh widget the scroll area's content and hands it back for the caller to lay out.
QWidget* scrollContent(QScrollArea* scroll) {
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget, which turns it on
    return content;
}
} // namespace

PricingZonesView::PricingZonesView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("pricingZonesView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new PageTitleBar(QStringLiteral("Pricing Zones"), this);
    QToolButton* add = title->addAddButton(QStringLiteral("addZoneButton"), QStringLiteral("Add"));
    connect(add, &QToolButton::clicked, this, [this] { _showZoneDialog(); });
    layout->addWidget(title);

    // _refresh switches pages by widget pointer, so the order they are added in does not matter.
    _states = new QStackedWidget(this);
    _loading = loadingState(_states);
    _states->addWidget(_loading);
    // Retry does not fetch anything itself; it invalidates the provider, and the listener
    // registered below redraws when the provider changes.
    _error = retryState(
        QStringLiteral("zonesError"), QStringLiteral("Failed to load"),
        [this] { _container.invalidate(pricingZonesProvider); }, _states);
    _states->addWidget(_error);

    _empty = plainScroll(_states);
    QWidget* empty = scrollContent(_empty);
    empty->setObjectName(QStringLiteral("zonesEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    // The 100 px top margin plus the trailing stretch keep the icon and text near the top rather
    // than centred.
    emptyLayout->setContentsMargins(0, 100, 0, 0);
    emptyLayout->addWidget(iconLabel(AppIcons::branchIconName(),
                                     ScreenColors::withAlpha(ScreenColors::neutral(), 0.6), 64,
                                     empty),
                           0, Qt::AlignHCenter);
    auto* emptyText = new QLabel(QStringLiteral("No pricing zones yet"), empty);
    setTextStyle(emptyText, TextStyle::semibold15, Tone::secondary);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    _states->addWidget(_empty);

    // The grid is used for wide windows and the list for narrow ones; both stay in the stack, and
    // a rebuild fills only one.
    _gridScroll = plainScroll(_states);
    _gridScroll->setObjectName(QStringLiteral("zonesGrid"));
    _grid = new TileGridLayout(scrollContent(_gridScroll));
    _grid->setColumnCount(2);
    _grid->setTileHeight(170);
    _grid->setSpacings(16, 16);
    _grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    _states->addWidget(_gridScroll);

    _listScroll = plainScroll(_states);
    _listScroll->setObjectName(QStringLiteral("zonesList"));
    _list = new QVBoxLayout(scrollContent(_listScroll));
    _list->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    _list->setSpacing(12);
    _states->addWidget(_listScroll);
    layout->addWidget(_states, 1);

    addPageRefreshShortcut(this, [this] { _container.invalidate(pricingZonesProvider); });

    auto* widths = new BreakpointWatcher(this);
    // The current width class is read before connecting, so the first _refresh already picks the
    // right layout.
    _wide = widths->isWide();
    connect(widths, &BreakpointWatcher::wideChanged, this, [this](bool wide) {
        _wide = wide;
        // Forced because the zones are unchanged but the cards must move to the other layout.
        _refresh(true);
    });
    // Not forced: an update carrying an equal list only switches the state page.
    _container.listen(pricingZonesProvider, this, [this](auto&&) { _refresh(); });
    _refresh();
}

void PricingZonesView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
}

void PricingZonesView::_refresh(bool force) {
    const AsyncValue<QList<PricingZone>> state = _container.read(pricingZonesProvider);
    // A failed re-read shows the failure, not the list it could not renew.
    if (state.isError() || !state.hasValue()) {
        _states->setCurrentWidget(state.isError() ? _error : _loading);
        return;
    }
    const QList<PricingZone>& zones = state.value();
    // An empty list shows the empty page whatever the width.
    QWidget* shownState =
        zones.isEmpty() ? static_cast<QWidget*>(_empty) : (_wide ? _gridScroll : _listScroll);
    _states->setCurrentWidget(shownState);
    // The page switch above happens first, so coming back from the error page to an unchanged list
    // still shows that list without rebuilding it.
    if (_hasShown && zones == _shown && !force) {
        return;
    }
    // Captured before _hasShown is set, so the staggered entrance plays only on the first fill;
    // index counts only the animated cards, which steps their delays.
    const bool firstShow = !_hasShown;
    _hasShown = true;
    _shown = zones;
    // Both layouts are cleared, because the previous build may have used the other one before a
    // width change.
    clearLayout(_grid);
    clearLayout(_list);
    int index = 0;
    for (const PricingZone& zone : zones) {
        QWidget* card = _zoneCard(zone);
        if (_wide) {
            _grid->addWidget(card);
        } else {
            _list->addWidget(card);
        }
        card->show(); // at once, not on the layout's later pass
        if (firstShow) {
            playStaggeredEntrance(card, index++);
        }
    }
    // Added even when the grid is in use; it keeps list cards packed at the top.
    _list->addStretch(1);
}

QWidget* PricingZonesView::_zoneCard(const PricingZone& zone) {
    // Created without a parent; adding it to the grid or list in _refresh gives it one.
    auto* card = new QFrame;
    // Object names carry the zone id, e.g. zoneCard_7 and zoneMenu_7.
    const QString name = QStringLiteral("zoneCard_%1").arg(zone.id);
    card->setObjectName(name);
    setCardStyle(card, CardStyle::tile);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 8, 16);
    row->setSpacing(14);
    row->addWidget(tintedIconTile(AppIcons::branchIconName(), ScreenColors::indigo(), card), 0,
                   Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new ElidedLabel(zone.name, card);
    title->setObjectName(QStringLiteral("zoneName"));
    setTextStyle(title, TextStyle::bold16);
    texts->addWidget(title);
    // A missing, empty or whitespace-only description adds no label, leaving the title and badge.
    const QString description = zone.description.value_or(QString());
    if (!description.trimmed().isEmpty()) {
        // Two lines at most; a long unbroken word (a map link) breaks where it must.
        auto* about = new ElidedLabel(description, card);
        about->setObjectName(QStringLiteral("zoneDescription"));
        about->setMaximumLines(2);
        setTextStyle(about, TextStyle::regular12, Tone::secondary);
        texts->addWidget(about);
    }
    auto* badge =
        new Pill(zone.adjustmentLabel(), ScreenColors::indigo(), Pill::Style::tinted, card);
    badge->setObjectName(QStringLiteral("zoneBadge"));
    texts->addWidget(badge, 0, Qt::AlignLeft);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    QToolButton* more = iconButton(QStringLiteral("more_vert"), AppTheme::textSecondary(),
                                   QStringLiteral("zoneMenu_%1").arg(zone.id), card);
    // InstantPopup opens the menu on any click; the style property hides the drop-down arrow.
    more->setPopupMode(QToolButton::InstantPopup);
    setStyleProperty(more, "menuIndicator", QStringLiteral("none"));
    auto* menu = new QMenu(more);
    QAction* edit =
        menu->addAction(AppIcons::icon(QStringLiteral("edit"), AppTheme::textPrimary(), 18),
                        QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("edit"));
    QAction* remove = addDeleteEntry(menu, QStringLiteral("delete"));
    // Each lambda holds a copy of the zone as it was when the card was built; a later rebuild
    // replaces the card and its copies.
    connect(edit, &QAction::triggered, this, [this, zone] { _showZoneDialog(zone); });
    connect(remove, &QAction::triggered, this, [this, zone] { _deleteZone(zone); });
    more->setMenu(menu);
    row->addWidget(more, 0, Qt::AlignTop);
    return card;
}

void PricingZonesView::_showZoneDialog(const std::optional<PricingZone>& existing) {
    // The dialog is parented to this page; with a zone it starts as an edit form, otherwise as a
    // blank new-zone form.
    auto* dialog = new ZoneDialog(
        _container, existing ? ZoneForm::forEdit(*existing) : ZoneForm::forNew(), this);
    dialog->openOverPage();
}

void PricingZonesView::_deleteZone(const PricingZone& zone) {
    // Only the id is captured, so confirming does not depend on the card's zone copy surviving.
    const qint64 id = zone.id;
    auto* prompt = confirmDeletion(this, QStringLiteral("deleteZoneDialog"),
                                   QStringLiteral("Delete Zone"), QStringLiteral("Remove \"%1\"?"),
                                   zone.name, 468, zoneDialogSideInset(this));
    connect(prompt, &DeletionPrompt::confirmed, this, [this, id] { _delete(id); });
}

QCoro::Task<> PricingZonesView::_delete(qint64 zoneId) {
    // The page may be destroyed while deleteZone is pending, so only the guarded pointer is used
    // after the await.
    QPointer<PricingZonesView> self(this);
    const ZoneOutcome outcome = co_await deleteZone(_container, zoneId);
    // Shown only while the page is still on screen.
    if (outcome.status == ZoneOutcome::Status::failed && self && self->isVisible()) {
        showZoneFailure(self, outcome.message);
    }
}
