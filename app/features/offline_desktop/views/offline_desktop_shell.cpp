/*
 * Builds the main window's content: an app bar on top, and below it a body with the navigation
 * beside a stack of pages. The chrome (app bar plus a side bar or a drawer built on demand) is
 * retired and rebuilt whenever the width crosses the breakpoint or the theme mode changes. Pages
 * sit in _pageStack at the index of their ShellPage and are swapped in place rather than moved.
 * Navigation rows only write offlineDesktopShellIndexProvider through _select; the shell listens
 * to that provider and three others and reconciles everything in _onWatchedChange.
 */
#include "features/offline_desktop/views/offline_desktop_shell.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_flavor_config.h"
#include "core/theme/app_icons.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/connectivity_health_center.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/status_pill.h"
#include "core/widgets/widget_style.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/providers/offline_desktop_theme_mode_provider.h"
#include "features/offline_desktop/views/offline_desktop_pages.h"
#include "platform/providers/provider_container.h"

namespace {

// Fixed texts for the operator cards, and the branch name shown when no branch is current.
const QString operatorName = QStringLiteral("Offline Operator");
const QString editionCaption = QStringLiteral("OFFLINE DESKTOP");
const QString defaultBranchName = QStringLiteral("Offline Branch");

QLabel* avatar(const QString& name, QWidget* parent) {
    // The avatar shows the name's first letter in capitals; an empty name gives an empty avatar.
    auto* label = new QLabel(name.left(1).toUpper(), parent);
    label->setObjectName(QStringLiteral("operatorAvatar"));
    label->setProperty("chrome", QStringLiteral("avatar"));
    label->setFixedSize(36, 36);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The avatar with the operator's name and, when given, a caption under it.
QFrame* operatorCard(const QString& name, const QString& caption, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("operatorCard"));
    card->setProperty("chrome", QStringLiteral("operatorCard"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);
    layout->addWidget(avatar(name, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* nameLabel = new ElidedLabel(name, card);
    nameLabel->setObjectName(QStringLiteral("operatorName"));
    setTextStyle(nameLabel, TextStyle::bold14);
    texts->addWidget(nameLabel);
    // The side bar's footer passes an empty caption, so its card shows the name alone; the drawer
    // header passes the edition caption.
    if (!caption.isEmpty()) {
        auto* captionLabel = new QLabel(caption, card);
        captionLabel->setObjectName(QStringLiteral("operatorCaption"));
        setTextStyle(captionLabel, TextStyle::extraBold10, Tone::secondary);
        texts->addWidget(captionLabel);
    }
    // Stretch factor 1 gives the name column the spare width, so width changes land on the texts
    // and not on the fixed 36 px avatar.
    layout->addLayout(texts, 1);
    return card;
}

QScrollArea* scrollingNavigation(NavigationList* list, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("navigationScroll"));
    // A resizable widget follows the viewport's width, and with the horizontal bar off the rows
    // only ever scroll vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // The side bar's or drawer's card shows through the list.
    list->setAutoFillBackground(false);
    return scroll;
}

QFrame* navDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("navDivider"));
    line->setProperty("line", QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& tooltip,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    // The icon is tinted with the theme's primary text colour when it is built; a theme change
    // rebuilds the chrome, which refreshes the tint.
    button->setIcon(AppIcons::icon(icon, AppTheme::textPrimary(), 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Fire and forget: a failed store keeps the new mode for this session.
QCoro::Task<> toggleTheme(ProviderContainer* container) {
    // No caller awaits the returned task, so any std::exception is caught here and logged with
    // qDebug instead of escaping it.
    try {
        co_await toggleOfflineDesktopThemeMode(*container);
    } catch (const std::exception& e) {
        qDebug() << "Toggle Theme Error:" << e.what();
    }
}

} // namespace

// ---- Drawer and side bar ----

Scrim::Scrim(QWidget* parent) : QWidget(parent) {}

void Scrim::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor shade = palette().color(QPalette::Shadow);
    // The palette's Shadow colour at 45 % opacity over the whole rectangle dims the page and app
    // bar behind the drawer.
    shade.setAlphaF(0.45);
    painter.fillRect(rect(), shade);
}

void Scrim::mousePressEvent(QMouseEvent* event) {
    // Accepting the press stops it from propagating to the shell; the shell answers tapped() with
    // closeDrawer.
    event->accept();
    Q_EMIT tapped();
}

DrawerHeader::DrawerHeader(const QString& name, const QString& caption, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("drawerHeader"));
    auto* layout = new QVBoxLayout(this);
    // The window has no top inset on the desktop; the padding is the header's own.
    layout->setContentsMargins(20, 24, 20, 16);
    layout->setSpacing(16);
    auto* brand = new QHBoxLayout;
    brand->setSpacing(12);
    auto* logo = new AppLogo(44, this);
    logo->setObjectName(QStringLiteral("drawerLogo"));
    brand->addWidget(logo);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* product = new QLabel(QStringLiteral("Vandrell"), this);
    product->setObjectName(QStringLiteral("drawerProductName"));
    setTextStyle(product, TextStyle::extraBold16);
    texts->addWidget(product);
    auto* edition = new QLabel(QStringLiteral("Offline Desktop Edition"), this);
    edition->setObjectName(QStringLiteral("drawerEditionLine"));
    setTextStyle(edition, TextStyle::medium12, Tone::secondary);
    texts->addWidget(edition);
    brand->addLayout(texts, 1);
    layout->addLayout(brand);
    // The operator card sits under the logo and product lines, with the caption passed in.
    layout->addWidget(operatorCard(name, caption, this));
}

SidebarFooter::SidebarFooter(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("sidebarFooter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(operatorCard(name, {}, this));
}

// The list is created without a parent; QScrollArea::setWidget in scrollingNavigation takes
// ownership of it.
AppDrawer::AppDrawer(int currentIndex, const std::vector<DrawerItemData>& items,
                     const QString& name, const QString& caption, QWidget* parent)
    : QFrame(parent), _navigation(new NavigationList(items, QStringLiteral("drawerItem"))) {
    setObjectName(QStringLiteral("appDrawer"));
    setProperty("chrome", QStringLiteral("drawer"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DrawerHeader(name, caption, this));
    layout->addWidget(scrollingNavigation(_navigation, this), 1);
    _navigation->setCurrentIndex(currentIndex);
    // In the shell, closeRequested goes to closeDrawer and pageSelected to _select, which writes
    // the index provider and so triggers _onWatchedChange.
    connect(_navigation, &NavigationList::rowClicked, this, [this](int index) {
        Q_EMIT closeRequested();
        Q_EMIT pageSelected(index);
    });
}

int AppDrawer::widthFor(int windowWidth) {
    // A 1024-wide window gives 360; a 400-wide one gives int(320.0) = 320; exactly 450 is not
    // above 450 and gives 360, the same as int(450 * 0.8).
    return windowWidth > 450 ? 360 : int(windowWidth * 0.8);
}

AppSideBar::AppSideBar(int currentIndex, const std::vector<DrawerItemData>& items,
                       const QString& name, QWidget* parent)
    : QFrame(parent), _navigation(new NavigationList(items, QStringLiteral("sidebarItem"))) {
    setObjectName(QStringLiteral("appSideBar"));
    setProperty("chrome", QStringLiteral("sideBar"));
    setFixedWidth(sideBarWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollingNavigation(_navigation, this), 1);
    layout->addWidget(navDivider(this));
    layout->addWidget(new SidebarFooter(name, this));
    _navigation->setCurrentIndex(currentIndex);
    // The list's rowClicked is forwarded unchanged as this bar's own signal.
    connect(_navigation, &NavigationList::rowClicked, this, &AppSideBar::pageSelected);
}

// ---- Shell ----

OfflineDesktopShell::OfflineDesktopShell(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , _container(container)
    , _items(offlineDesktopNavigationItems())
    , _builtMode(container.read(offlineDesktopThemeModeProvider)) {
    // _builtMode, set in the initialiser list, records the theme mode the chrome and pages were
    // built for; _onWatchedChange compares the provider against it.
    setObjectName(QStringLiteral("offlineDesktopShell"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    _rootLayout = new QVBoxLayout(this);
    _rootLayout->setContentsMargins(0, 0, 0, 0);
    _rootLayout->setSpacing(0);
    _bodyLayout = new QHBoxLayout;
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    _pageStack = new QStackedWidget(this);
    _pageStack->setObjectName(QStringLiteral("offlineDesktopPages"));
    // A page never holds the window wider or taller than the operator made it.
    _pageStack->setMinimumSize(1, 1);
    // One box per ShellPage keeps stack index equal to the page's integer value, which _ensurePage
    // and _showCurrentPage rely on when they swap and select by index.
    for (int i = 0; i < shellPageCount; ++i) {
        // Pages never visited are empty boxes.
        _pageStack->addWidget(new QWidget(_pageStack));
    }
    _bodyLayout->addWidget(_pageStack, 1);
    _rootLayout->addLayout(_bodyLayout, 1);

    // The scrim is a child of the shell but not in any layout; _placeDrawer sizes it over the
    // whole shell.
    _scrim = new Scrim(this);
    _scrim->hide();
    connect(_scrim, &Scrim::tapped, this, &OfflineDesktopShell::closeDrawer);

    // Built at the size it is shown at, so that the navigation is built once, for that width.
    if (parent) {
        resize(parent->size());
    }
    auto* widths = new BreakpointWatcher(this, BreakpointWatcher::Measure::widget);
    _wide = widths->isWide();
    // Crossing the breakpoint closes any open drawer, rebuilds the chrome for the new width and
    // reselects the current page so the new navigation marks its row.
    connect(widths, &BreakpointWatcher::wideChanged, this, [this](bool wide) {
        _wide = wide;
        closeDrawer();
        _buildChrome();
        _showCurrentPage();
    });
    // Prefetch runs before the chrome and the first page are built, so the page's data loads
    // meanwhile.
    prefetchOfflineDesktopPage(_container.read(offlineDesktopShellIndexProvider), _container);
    _buildChrome();
    // Builds and shows the starting page; the theme rebuild is skipped here because _builtMode was
    // read from the same provider.
    _onWatchedChange();

    // Each listener ignores the new value and rereads every provider, so all four changes go
    // through the one reconciliation path.
    const auto rebuild = [this](const auto&) { _onWatchedChange(); };
    _container.listen(authStateProvider, this, rebuild);
    _container.listen(offlineDesktopShellIndexProvider, this, rebuild);
    _container.listen(currentBranchProvider, this, rebuild);
    _container.listen(offlineDesktopThemeModeProvider, this, rebuild);
}

OfflineDesktopShell::~OfflineDesktopShell() = default;

QString OfflineDesktopShell::pageKey(ShellPage page, ThemeMode mode) {
    // Page 3 gives "offline-desktop-3-" followed by themeModeName's text for the mode, so a
    // wrapper's name records the theme it was built under.
    return QStringLiteral("offline-desktop-%1-%2").arg(int(page)).arg(themeModeName(mode));
}

QWidget* OfflineDesktopShell::page(ShellPage page) const {
    // Entries are QPointer, so one reads null both before the first visit and once a retired
    // wrapper is deleted; at() throws for an index outside the page range.
    return _pages.at(int(page));
}

bool OfflineDesktopShell::isDrawerOpen() const {
    // Null before the first open in a narrow window and after the chrome is rebuilt; otherwise
    // open means visible.
    return _drawer && _drawer->isVisible();
}

QString OfflineDesktopShell::_branchName() const {
    const auto branch = _container.read(currentBranchProvider);
    // Without a current branch the fixed fallback name is shown.
    return branch ? branch->name : defaultBranchName;
}

void OfflineDesktopShell::_onWatchedChange() {
    const ThemeMode mode = _container.read(offlineDesktopThemeModeProvider);
    // A mode change rebuilds the chrome (tints, toggle glyph) and every visited page before the
    // current page is ensured below.
    if (mode != _builtMode) {
        _builtMode = mode;
        _buildChrome();
        _buildThemeRefreshedPages(mode);
    }
    const ShellPage page = _container.read(offlineDesktopShellIndexProvider);
    // An index outside 0..shellPageCount-1 is neither recorded nor built, since it would index
    // _pages out of bounds.
    if (int(page) >= 0 && int(page) < shellPageCount) {
        // Recording the visit makes a later theme change rebuild this page too.
        _visited.insert(page);
        _ensurePage(page, mode);
    }
    _showCurrentPage();
    // A branch change does not rebuild the chrome, so the pill's label is updated on every change
    // instead.
    _branchPill->setLabel(_branchName());
}

void OfflineDesktopShell::_select(int index) {
    // The page is not switched here; the provider's listener calls _onWatchedChange, which does
    // the switch.
    offlineDesktopShellIndexProvider.set(_container, ShellPage(index)); // rows follow ShellPage
}

void OfflineDesktopShell::_buildChrome() {
    // Widgets of the old chrome may be the sender of the signal that brought us here.
    const auto retire = [](QWidget* widget) {
        if (widget) {
            widget->hide();
            // deleteLater defers destruction to the event loop, letting a handler whose sender is
            // being retired return first.
            widget->deleteLater();
        }
    };
    retire(_appBar);
    retire(_sideBar);
    retire(_drawer);
    // _appBar is reassigned below; the side bar and drawer are cleared because the new chrome may
    // build neither.
    _sideBar = nullptr;
    _drawer = nullptr;

    const int current = int(_container.read(offlineDesktopShellIndexProvider));

    _appBar = _buildOfflineDesktopAppBar(_branchName());
    // Index 0 puts the new bar above the body; the retired bar stays hidden in the layout until it
    // is deleted.
    _rootLayout->insertWidget(0, _appBar);
    if (_wide) {
        _sideBar = new AppSideBar(current, _items, operatorName, this);
        _bodyLayout->insertWidget(0, _sideBar);
        connect(_sideBar, &AppSideBar::pageSelected, this, &OfflineDesktopShell::_select);
    } else {
        // The drawer is built when it is first opened.
        _scrim->hide();
    }
}

void OfflineDesktopShell::_ensureDrawer() {
    if (_drawer) {
        return;
    }
    // The drawer marks the page current when it is first opened; later changes reach it through
    // _showCurrentPage.
    _drawer = new AppDrawer(int(_container.read(offlineDesktopShellIndexProvider)), _items,
                            operatorName, editionCaption, this);
    // Kept hidden until openDrawer places and shows it.
    _drawer->hide();
    connect(_drawer, &AppDrawer::closeRequested, this, &OfflineDesktopShell::closeDrawer);
    connect(_drawer, &AppDrawer::pageSelected, this, &OfflineDesktopShell::_select);
}

QFrame* OfflineDesktopShell::_buildOfflineDesktopAppBar(const QString& branchName) {
    // The mode picks the toggle's glyph below.
    const ThemeMode mode = _container.read(offlineDesktopThemeModeProvider);
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("offlineDesktopAppBar"));
    bar->setProperty("chrome", QStringLiteral("appBar"));
    bar->setFixedHeight(64);
    // Narrow windows squeeze the bar's contents instead of being held wide by them.
    bar->setMinimumWidth(1);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 0, 16, 0);
    layout->setSpacing(10);

    // Reset first so a wide bar leaves _menuButton null rather than pointing at a retired bar's
    // button.
    _menuButton = nullptr;
    if (!_wide) {
        _menuButton = iconButton(QStringLiteral("drawerMenuButton"), QStringLiteral("menu"),
                                 QStringLiteral("Open navigation menu"), bar);
        connect(_menuButton, &QToolButton::clicked, this, &OfflineDesktopShell::openDrawer);
        layout->addWidget(_menuButton);
    } else {
        // Wide bars have no menu button; 8 px of spacing precedes the logo instead.
        layout->addSpacing(8);
    }

    auto* logo = new AppLogo(32, bar);
    logo->setObjectName(QStringLiteral("appBarLogo"));
    // The shared-element tag of the logo, kept for the drawer and app bar to match.
    logo->setProperty("heroTag", QStringLiteral("vandrell_logo_offline"));
    layout->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new ElidedLabel(QStringLiteral("Vandrell"), bar);
    title->setObjectName(QStringLiteral("appBarTitle"));
    setTextStyle(title, TextStyle::extraBold16);
    titles->addWidget(title);
    auto* greeting = new ElidedLabel(QStringLiteral("Hi, Offline Operator"), bar);
    greeting->setObjectName(QStringLiteral("appBarGreeting"));
    setTextStyle(greeting, TextStyle::medium12, Tone::secondary);
    titles->addWidget(greeting);
    layout->addLayout(titles);
    // The stretch pushes the connectivity, edition, branch and theme widgets to the right edge.
    layout->addStretch();

    layout->addWidget(new ConnectivityHealthCenter(_container, bar));
    auto* edition =
        new StatusPill(QStringLiteral("desktop_windows"), AppFlavorConfig::editionLabel(), bar);
    edition->setObjectName(QStringLiteral("editionPill"));
    // A fixed policy keeps the edition pill at its hint size while the branch pill shrinks.
    edition->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(edition);
    // The branch's name (the operator's, of any length) gives way first: it takes the room the
    // bar has to spare, up to its whole name, and elides at a word before the bar's own words
    // beside the logo are squeezed.
    _branchPill = new StatusPill(AppIcons::branchIconName(), branchName, bar);
    _branchPill->setObjectName(QStringLiteral("branchPill"));
    _branchPill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(_branchPill, 1);

    // The glyph shows the mode a click switches to: light_mode while dark, dark_mode otherwise.
    _themeToggle = iconButton(QStringLiteral("themeToggleButton"),
                              mode == ThemeMode::dark ? QStringLiteral("light_mode")
                                                      : QStringLiteral("dark_mode"),
                              QStringLiteral("Toggle theme"), bar);
    // The task is dropped; the theme-mode listener rebuilds the chrome and pages once the stored
    // mode changes.
    connect(_themeToggle, &QToolButton::clicked, this, [this] { toggleTheme(&_container); });
    layout->addWidget(_themeToggle);
    return bar;
}

void OfflineDesktopShell::_buildThemeRefreshedPages(ThemeMode mode) {
    // Each visited page's wrapper is retired and replaced by a fresh one whose key carries the new
    // mode.
    for (ShellPage page : _visited) {
        const int index = int(page);
        if (QWidget* old = _pages[index]) {
            // Removing shifts later pages down one index, and inserting the empty box at the same
            // index shifts them back, so indices stay aligned.
            _pageStack->removeWidget(old);
            old->hide();
            old->deleteLater();
            // Cleared at once because the QPointer only nulls itself after deleteLater runs, and
            // _ensurePage returns early on a non-null entry.
            _pages[index] = nullptr;
            _pageStack->insertWidget(index, new QWidget(_pageStack));
        }
        // _visited starts with pos, so the pos page is built on a theme change even before it is
        // shown.
        _ensurePage(page, mode);
    }
}

void OfflineDesktopShell::_ensurePage(ShellPage page, ThemeMode mode) {
    const int index = int(page);
    // Only the first call per page builds it; later calls return here.
    if (_pages[index]) {
        return;
    }
    auto* keyed = new QWidget(_pageStack);
    keyed->setObjectName(pageKey(page, mode));
    auto* layout = new QVBoxLayout(keyed);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = createOfflineDesktopPage(page, _container);
    // The content is reparented into the wrapper whose object name is the page key.
    content->setParent(keyed);
    layout->addWidget(content);

    // The empty box at the index is fetched, the wrapper inserted before it (pushing the box to
    // index + 1), then the box removed, leaving the wrapper at the page's index.
    QWidget* empty = _pageStack->widget(index);
    _pageStack->insertWidget(index, keyed);
    _pageStack->removeWidget(empty);
    empty->deleteLater();
    _pages[index] = keyed;
}

void OfflineDesktopShell::_showCurrentPage() {
    const int index = int(_container.read(offlineDesktopShellIndexProvider));
    // An out-of-range index leaves the stack on its current page.
    if (index >= 0 && index < shellPageCount) {
        _pageStack->setCurrentIndex(index);
    }
    // Both navigations are synced, since either may exist and mark the selected row.
    if (_sideBar) {
        _sideBar->navigation()->setCurrentIndex(index);
    }
    if (_drawer) {
        _drawer->navigation()->setCurrentIndex(index);
    }
}

void OfflineDesktopShell::openDrawer() {
    // Wide windows have a side bar and no drawer, so the request is ignored.
    if (_wide) {
        return;
    }
    _ensureDrawer();
    // Placed before showing so the first show already has the right geometry.
    _placeDrawer();
    _scrim->show();
    // Raising the scrim and then the drawer stacks the drawer above the scrim and both above the
    // app bar and pages.
    _scrim->raise();
    _drawer->show();
    _drawer->raise();
}

void OfflineDesktopShell::closeDrawer() {
    if (_drawer) {
        // The drawer is only hidden; it is kept for the next openDrawer until the chrome is
        // rebuilt.
        _drawer->hide();
    }
    _scrim->hide();
}

void OfflineDesktopShell::_placeDrawer() {
    // The scrim covers the whole shell, app bar included.
    _scrim->setGeometry(rect());
    if (_drawer) {
        // An 800 by 600 shell gets a drawer 360 wide and 600 high at its left edge.
        _drawer->setGeometry(0, 0, AppDrawer::widthFor(width()), height());
    }
}

void OfflineDesktopShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is resized even while hidden, so it fits when next shown.
    _placeDrawer();
}
