/*
 * Lays out the "Updates" page: a title bar above a scroll area holding one card with a header
 * icon, a title, a build line, a channel caption, a notice and an empty action area. The
 * constructor builds every widget and then starts _loadPackageInfo. That coroutine awaits
 * PackageInfo::fromPlatform, stores the answer and calls _showBuildLine, which replaces the
 * "Loading build info..." placeholder. The look comes from dynamic properties ("page", "card",
 * "textStyle", "iconTile") that the application's style sheet matches.
 */
#include "core/updates/views/app_updates_settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/page_title_bar.h"
#include "core/widgets/widget_style.h"

namespace {

// The style name goes into the "textStyle" property as given, so it must be a name the sheet has a
// rule for. Word wrap lets long lines break inside the card, which is at most 720 px wide.
QLabel* textLabel(const QString& text, const char* style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QString::fromLatin1(style));
    label->setWordWrap(true);
    return label;
}

// The header icon: the glyph in the accent colour on a rounded square tinted with it.
QLabel* headerIcon(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("updatesHeaderIcon"));
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    icon->setProperty("iconTile", QStringLiteral("accent"));
    // The glyph is drawn at 26 px, centred in the 48 px tile, using the label's device pixel ratio
    // at the time the pixmap is made.
    icon->setPixmap(AppIcons::pixmap(AppUpdatesSettingsView::iconName(), AppTheme::primaryColor(),
                                     26, icon->devicePixelRatioF()));
    return icon;
}

} // namespace

AppUpdatesSettingsView::AppUpdatesSettingsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appUpdatesSettingsView"));
    setProperty("page", true);
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground, so the "page"
    // rule needs it here; the scroll content sets it too because it covers the view.
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageTitleBar(QStringLiteral("Updates"), this));

    auto* scroll = new QScrollArea(this);
    // A resizable widget follows the viewport's width, so the card's maximum width and the
    // trailing stretch decide the layout rather than the content's size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setProperty("page", true);
    content->setAttribute(Qt::WA_StyledBackground);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 24, 24, 24);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("updatesCard"));
    card->setProperty("card", true);
    card->setMaximumWidth(720);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    cardLayout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(headerIcon(card), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = textLabel(QStringLiteral("Application Updates"), "titleMedium", card);
    setTextStyle(title, TextStyle::bold16);
    titles->addWidget(title);
    // The only widget the view changes after construction; it keeps the placeholder until package
    // information arrives.
    _buildLabel = textLabel(QStringLiteral("Loading build info..."), "bodyMedium", card);
    _buildLabel->setObjectName(QStringLiteral("buildInfoLabel"));
    titles->addWidget(_buildLabel);
    header->addLayout(titles, 1);
    cardLayout->addLayout(header);

    auto* channel = textLabel(QStringLiteral("Offline desktop channel"), "labelMedium", card);
    channel->setObjectName(QStringLiteral("updatesChannelLabel"));
    setTextStyle(channel, TextStyle::semibold12, Tone::secondary);
    cardLayout->addWidget(channel);
    auto* notice =
        textLabel(QStringLiteral("Updates are only configured for Android and Windows right now."),
                  "bodyLarge", card);
    notice->setObjectName(QStringLiteral("updatesNoticeLabel"));
    cardLayout->addWidget(notice);
    // The action area: this edition offers no update check, download or install.
    auto* actions = new QWidget(card);
    actions->setObjectName(QStringLiteral("updatesActionArea"));
    cardLayout->addWidget(actions);

    contentLayout->addWidget(card);
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Started last, so _buildLabel exists before any answer can arrive; the returned task is
    // discarded and the coroutine continues on its own after its first suspension.
    _loadPackageInfo();
}

QString AppUpdatesSettingsView::iconName() {
    return QStringLiteral("system_update_alt");
}

QString AppUpdatesSettingsView::buildLine(const PackageInfo& info) {
    // Both placeholders are filled in one multi-argument arg call, so a "%2" inside the version
    // text is not itself replaced.
    return QStringLiteral("Current version %1 (%2)").arg(info.version, info.buildNumber);
}

QCoro::Task<> AppUpdatesSettingsView::_loadPackageInfo() {
    // The QPointer becomes null if the view is destroyed while fromPlatform waits for its turn;
    // the resumed coroutine checks it and goes through self instead of this.
    QPointer<AppUpdatesSettingsView> self(this);
    try {
        PackageInfo info = co_await PackageInfo::fromPlatform();
        if (!self) {
            co_return;
        }
        self->_packageInfo = std::move(info);
        self->_showBuildLine();
    } catch (...) {
        // Unreadable package information leaves "Loading build info..." in place.
    }
}

void AppUpdatesSettingsView::_showBuildLine() {
    // With no package information stored yet, the label is left as it is.
    if (_packageInfo) {
        _buildLabel->setText(buildLine(*_packageInfo));
    }
}
