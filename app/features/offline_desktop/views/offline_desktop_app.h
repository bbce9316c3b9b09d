#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "platform/providers/provider_container.h"

class OfflineDesktopShell;
class QLabel;
class QStackedWidget;

// The root view: runs the bootstrap when it is created and shows a spinner while it runs, the
// shell once it succeeded, or an error page with "Retry" when it failed. It also applies the
// theme mode to the application whenever it changes. `container` must outlive the view.
class OfflineDesktopApp final : public QWidget {
    Q_OBJECT
public:
    explicit OfflineDesktopApp(ProviderContainer& container, QWidget* parent = nullptr);
    ~OfflineDesktopApp() override;

    bool isReady() const { return _ready; }
    const std::optional<QString>& error() const { return _error; }
    OfflineDesktopShell* shell() const { return _shell; }

    // Restores the theme mode while the local database opens, then seeds the session; then the
    // shell shows. Never throws: a failure shows the error page. Also the action of "Retry".
    QCoro::Task<> _bootstrap();

    // Copies the mode into AppTheme and installs the matching theme on the application.
    static void applyThemeMode(ThemeMode mode);

protected:
    bool event(QEvent* event) override;

private:
    static QCoro::Task<> _runBootstrap(QPointer<OfflineDesktopApp> self,
                                       QPointer<ProviderContainer> container);
    void _applyThemeOnce();
    void _rebuild();
    void _onThemeMode(ThemeMode mode);
    QWidget* _buildLoadingPage();
    QWidget* _buildErrorPage();

    ProviderContainer& _container;
    bool _ready = false;
    std::optional<QString> _error;

    bool _themeApplied = false;

    QStackedWidget* _stack;
    QWidget* _loadingPage = nullptr;
    QWidget* _errorPage = nullptr; // built when a bootstrap first fails
    QLabel* _errorIcon = nullptr;
    QLabel* _errorText = nullptr;
    OfflineDesktopShell* _shell = nullptr;
};
