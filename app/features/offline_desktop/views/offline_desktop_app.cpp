/*
 * A root widget that switches a stacked widget between a loading page, an error page and the
 * shell, chosen from two fields the bootstrap sets. The bootstrap starts the database open,
 * restores and applies the stored theme, and shows the spinner. It then awaits the open, seeds the
 * session, and records either an error text or readiness before calling _rebuild again. Theme
 * changes arrive through a container listener that cross-fades a snapshot, applies the theme and
 * re-tints the error icon. Pages are built on first need and kept in the stack, so a retry reuses
 * them.
 */
#include "features/offline_desktop/views/offline_desktop_app.h"

#include <exception>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/config/app_flavor_config.h"
#include "core/local_db/offline_desktop_database.h"
#include "core/theme/app_icons.h"
#include "core/utils/performance_utils.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/theme_applier.h"
#include "core/widgets/widget_style.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_theme_mode_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "platform/preferences/preferences.h"
#include "platform/providers/exception_text.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/circular_progress_indicator.h"

namespace {

// Length of the theme cross-fade, in milliseconds.
constexpr int themeFadeMilliseconds = 200;

// Fades a picture of the window as it was over the newly themed one.
void crossFade(QWidget* root, const QPixmap& before) {
    // The overlay covers the root's rect as it is now. It removes itself through deleteLater when
    // the fade ends, taking its child effect and animation with it.
    auto* overlay = new QLabel(root);
    overlay->setPixmap(before);
    overlay->setGeometry(root->rect());
    // Mouse events pass through the overlay, so clicks during the fade reach the newly themed
    // widgets beneath it.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(overlay);
    overlay->setGraphicsEffect(effect);
    overlay->show();
    overlay->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", overlay);
    fade->setDuration(themeFadeMilliseconds);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}

} // namespace

OfflineDesktopApp::OfflineDesktopApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _stack(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("offlineDesktopApp"));
    setWindowTitle(AppFlavorConfig::appTitle());
    // A widget's locale passes to its children, so the pages built below format with English
    // (United States).
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The shell's app bar shows it; it decodes while the database opens.
    AppLogo::preload();

    // Registered before anything else listens, so the theme is in place before the shell
    // rebuilds its pages with the new colours.
    _container.listen(offlineDesktopThemeModeProvider, this,
                      [this](ThemeMode mode) { _onThemeMode(mode); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);

    // Themes the application and shows the loading page once the database has started opening.
    _bootstrap();
}

OfflineDesktopApp::~OfflineDesktopApp() = default;

void OfflineDesktopApp::applyThemeMode(ThemeMode mode) {
    AppTheme::setThemeMode(mode);
    // qobject_cast gives null when the running application is not a QApplication. Only AppTheme is
    // then updated.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ThemeApplier::apply(*app);
    }
}

void OfflineDesktopApp::_onThemeMode(ThemeMode mode) {
    // A snapshot is taken only while the window is visible and animations are not reduced.
    // Otherwise the theme changes without a fade.
    if (isVisible() && !PerformanceUtils::shouldReduceAnimations()) {
        crossFade(this, grab());
    }
    applyThemeMode(mode);
    // Marks the theme as applied so the bootstrap's _applyThemeOnce does not install it a second
    // time.
    _themeApplied = true;
    // The icon's pixmap is baked in the old error colour, so it is regenerated here. It stays null
    // until a bootstrap has first failed.
    if (_errorIcon) {
        _errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"),
                                               AppTheme::errorColor(), 40, devicePixelRatioF()));
    }
}

bool OfflineDesktopApp::event(QEvent* event) {
    // Once this view sits inside another window, its own title would not show. The top-level
    // window gets the title instead.
    if (event->type() == QEvent::ParentChange && window() != this) {
        window()->setWindowTitle(AppFlavorConfig::appTitle());
    }
    return QWidget::event(event);
}

QWidget* OfflineDesktopApp::_buildLoadingPage() {
    auto* page = new QWidget(_stack);
    page->setObjectName(QStringLiteral("bootstrapLoadingPage"));
    page->setProperty("page", true);
    page->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new CircularProgressIndicator(page);
    spinner->setObjectName(QStringLiteral("bootstrapSpinner"));
    spinner->setColor(AppTheme::primaryColor());
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

QWidget* OfflineDesktopApp::_buildErrorPage() {
    auto* page = new QWidget(_stack);
    page->setObjectName(QStringLiteral("bootstrapErrorPage"));
    page->setProperty("page", true);
    page->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(page);

    auto* column = new QWidget(page);
    // The column is capped at 520 px. The 1:100:1 stretches below let it take nearly all the width
    // up to that cap, with any remaining space split evenly on both sides.
    column->setMaximumWidth(520);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    _errorIcon = new QLabel(column);
    _errorIcon->setObjectName(QStringLiteral("bootstrapErrorIcon"));
    _errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), AppTheme::errorColor(),
                                           40, devicePixelRatioF()));
    layout->addWidget(_errorIcon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Offline desktop failed to start."), column);
    title->setObjectName(QStringLiteral("bootstrapErrorTitle"));
    setTextStyle(title, TextStyle::semibold18);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    _errorText = new QLabel(column);
    _errorText->setObjectName(QStringLiteral("bootstrapErrorText"));
    _errorText->setProperty("textStyle", QStringLiteral("bodyMedium"));
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setWordWrap(true);
    // The error text can be selected with the mouse, so its message can be copied.
    _errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(_errorText);
    layout->addSpacing(4);
    auto* retry = new QPushButton(QStringLiteral("Retry"), column);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    // Retry runs the whole bootstrap again. That run clears the error and shows the spinner before
    // its first await.
    connect(retry, &QPushButton::clicked, this, [this] { _bootstrap(); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);

    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(column, 100);
    centred->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
    return page;
}

void OfflineDesktopApp::_applyThemeOnce() {
    if (!_themeApplied) {
        applyThemeMode(_container.read(offlineDesktopThemeModeProvider));
        _themeApplied = true;
    }
}

void OfflineDesktopApp::_rebuild() {
    // An error takes precedence over readiness. The error text is refreshed on every rebuild,
    // because a retry can fail with a different message.
    if (_error) {
        if (!_errorPage) {
            _errorPage = _buildErrorPage();
            _stack->addWidget(_errorPage);
        }
        _errorText->setText(*_error);
        _stack->setCurrentWidget(_errorPage);
    } else if (_ready) {
        if (!_shell) {
            // The shell is created on the first success only; later rebuilds just select it again.
            _shell = new OfflineDesktopShell(_container, _stack);
            _stack->addWidget(_shell);
        }
        _stack->setCurrentWidget(_shell);
    } else {
        if (!_loadingPage) {
            _loadingPage = _buildLoadingPage();
            _stack->addWidget(_loadingPage);
        }
        _stack->setCurrentWidget(_loadingPage);
    }
}

QCoro::Task<> OfflineDesktopApp::_bootstrap() {
    // The view and the container are passed as QPointers, so the static coroutine can tell after
    // each await whether either has been destroyed.
    return _runBootstrap(QPointer<OfflineDesktopApp>(this),
                         QPointer<ProviderContainer>(&_container));
}

QCoro::Task<> OfflineDesktopApp::_runBootstrap(QPointer<OfflineDesktopApp> self,
                                               QPointer<ProviderContainer> container) {
    // The database opens on the SQL worker while the theme is restored and applied here. A
    // retry reuses the connection an earlier attempt opened. The order repository comes first:
    // it tells the open how to judge the file's search texts, which then happens behind the
    // start-up spinner rather than under the operator's first orders.
    container->read(offlineDesktopLocalRepositoryProvider);
    // The open starts here, before any suspension, and is awaited only after the theme work below.
    auto opening = container->read(offlineDesktopDatabaseProvider)->open();
    // The program may end while a step is awaited: nothing touches a container that is gone.
    const auto containerGone = [&container] { return !container || container->isDisposed(); };
    std::exception_ptr failure;
    // Both flags are reset so that a retry shows the spinner, not the previous error.
    if (self) {
        self->_error.reset();
        self->_ready = false;
    }
    try {
        // A failure reading the stored mode is kept in `failure` rather than rethrown. The theme
        // is still applied, the open is still awaited and seeding is skipped.
        const auto stored =
            Preferences::instance().getString(QString::fromLatin1(offlineDesktopThemeModeKey));
        // Only a stored value changes the mode. With no stored value the provider keeps its
        // current mode, which is system on the first start.
        if (stored && self) {
            offlineDesktopThemeModeProvider.set(*container, themeModeFromStored(*stored));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Covers the case where no listener call has installed a theme yet, for example when
        // nothing was stored.
        self->_applyThemeOnce();
        self->_rebuild();
    }
    try {
        // The open is awaited even after an earlier failure. Its own error is kept only when none
        // was recorded, so the first failure is the one shown.
        co_await std::move(opening);
        // If the container was disposed during the open, seeding and every later step are skipped.
        if (containerGone()) {
            co_return;
        }
        if (!failure) {
            co_await seedOfflineDesktopSession(*container);
        }
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    // The view or the container may be gone by now. In that case there is nothing left to update.
    if (!self || containerGone()) {
        co_return;
    }
    if (failure) {
        // exceptionText turns the captured exception into the message that _rebuild puts on the
        // error page.
        self->_error = exceptionText(failure);
    } else {
        self->_ready = true;
    }
    self->_rebuild();
}
