#pragma once

#include <array>
#include <set>
#include <vector>

#include <QFrame>
#include <QPointer>

#include "core/theme/app_theme.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_navigation.h"

class ConnectivityHealthCenter;
class ProviderContainer;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StatusPill;

// The operator card of the drawer's header: logo, product name and edition line over the
// operator's avatar, name and caption.
class DrawerHeader final : public QFrame {
    Q_OBJECT
public:
    DrawerHeader(const QString& operatorName, const QString& editionCaption,
                 QWidget* parent = nullptr);
};

// The operator card at the foot of the side bar.
class SidebarFooter final : public QFrame {
    Q_OBJECT
public:
    explicit SidebarFooter(const QString& operatorName, QWidget* parent = nullptr);
};

// The navigation of narrow windows, sliding over the page from the left edge.
class AppDrawer final : public QFrame {
    Q_OBJECT
public:
    AppDrawer(int currentIndex, const std::vector<DrawerItemData>& items,
              const QString& operatorName, const QString& editionCaption,
              QWidget* parent = nullptr);

    // 360 when the window is wider than 450, else 80 % of the window's width.
    static int widthFor(int windowWidth);
    NavigationList* navigation() const { return _navigation; }

Q_SIGNALS:
    // A row was tapped: the drawer closes before the selection is handed on.
    void closeRequested();
    // The page of the row tapped, after closeRequested().
    void pageSelected(int index);

private:
    NavigationList* _navigation;
};

// The navigation of wide windows: 260 wide at the left edge of the body.
class AppSideBar final : public QFrame {
    Q_OBJECT
public:
    AppSideBar(int currentIndex, const std::vector<DrawerItemData>& items,
               const QString& operatorName, QWidget* parent = nullptr);

    static constexpr int sideBarWidth = 260;
    NavigationList* navigation() const { return _navigation; }

Q_SIGNALS:
    // The page of the row tapped.
    void pageSelected(int index);

private:
    NavigationList* _navigation;
};

// The dimmed backdrop behind the open drawer.
class Scrim final : public QWidget {
    Q_OBJECT
public:
    explicit Scrim(QWidget* parent = nullptr);

Q_SIGNALS:
    // A click on it: the drawer closes.
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The main window's content once the program has started: app bar, navigation and one of 13
// pages. Pages are built on their first visit and kept alive; a change of the theme mode
// builds every visited page anew. Wide windows (from 850) get a side bar, narrow ones a
// drawer. The page shown is offlineDesktopShellIndexProvider.
class OfflineDesktopShell final : public QWidget {
    Q_OBJECT
public:
    explicit OfflineDesktopShell(ProviderContainer& container, QWidget* parent = nullptr);
    ~OfflineDesktopShell() override;

    // "offline-desktop-<index>-<mode>": the name of a page's keyed wrapper.
    static QString pageKey(ShellPage page, ThemeMode mode);

    // The keyed wrapper holding `page`, or null while it was never visited.
    QWidget* page(ShellPage page) const;
    bool isWide() const { return _wide; }
    bool isDrawerOpen() const;
    // Built on the first openDrawer() of a narrow window; null before and in a wide one.
    AppDrawer* drawer() const { return _drawer; }
    AppSideBar* sideBar() const { return _sideBar; }

public Q_SLOTS:
    void openDrawer();
    void closeDrawer();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _onWatchedChange();
    void _buildChrome();
    void _ensureDrawer();
    QFrame* _buildOfflineDesktopAppBar(const QString& branchName);
    void _buildThemeRefreshedPages(ThemeMode mode);
    void _ensurePage(ShellPage page, ThemeMode mode);
    void _showCurrentPage();
    void _select(int index);
    void _placeDrawer();
    QString _branchName() const;

    ProviderContainer& _container;
    const std::vector<DrawerItemData>& _items;
    std::set<ShellPage> _visited{ShellPage::pos};
    std::array<QPointer<QWidget>, shellPageCount> _pages{};
    ThemeMode _builtMode;
    bool _wide = true;

    QVBoxLayout* _rootLayout = nullptr;
    QHBoxLayout* _bodyLayout = nullptr;
    QStackedWidget* _pageStack = nullptr;
    QFrame* _appBar = nullptr;
    AppSideBar* _sideBar = nullptr;
    AppDrawer* _drawer = nullptr;
    Scrim* _scrim = nullptr;
    QToolButton* _menuButton = nullptr;
    QToolButton* _themeToggle = nullptr;
    StatusPill* _branchPill = nullptr;
};
