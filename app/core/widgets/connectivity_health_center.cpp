/*
 * Draws the app bar's three status dots and keeps them in step with the providers. The constructor
 * listens to the printer, connectivity, sync-activity and pending-count providers. Any change
 * calls _refresh, which reads all of them into a HealthInputs, maps that through the static
 * dotsFor and hands each HealthDot its look. dotsFor and _buildHealthDot take only their
 * arguments, so the mapping from readings to looks stands apart from the widgets.
 */
#include "core/widgets/connectivity_health_center.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>

#include "core/printer/printer_service.h"
#include "core/storage/offline_resource_cache.h"
#include "core/theme/app_theme.h"
#include "core/widgets/widget_style.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/circular_progress_indicator.h"

// A small round dot with a soft glow of its own colour.
class HealthDot::Indicator final : public QWidget {
public:
    explicit Indicator(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }
    void setColor(const QColor& color) {
        _color = color;
        update();
    }

protected:
    // Paints two layers. A radial gradient fills the whole 16-pixel square, at 45% of the colour
    // out to 30% of the radius and fading to clear at the edge. A solid core of radius 4 is then
    // drawn over it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF center(width() / 2.0, height() / 2.0);
        QRadialGradient glow(center, width() / 2.0);
        QColor inner = _color;
        inner.setAlphaF(0.45);
        QColor outer = _color;
        outer.setAlphaF(0.0);
        glow.setColorAt(0.3, inner);
        glow.setColorAt(1.0, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(center, width() / 2.0, height() / 2.0);
        painter.setBrush(_color);
        painter.drawEllipse(center, 4.0, 4.0);
    }

private:
    QColor _color;
};

HealthDot::HealthDot(QWidget* parent)
    : QFrame(parent)
    , _dot(new Indicator(this))
    , _spinner(new CircularProgressIndicator(this))
    , _label(new QLabel(this)) {
    // The spinner stays hidden until a look asks for it.
    _spinner->setDiameter(12);
    _spinner->setStrokeWidth(2);
    _spinner->hide();
    _label->setObjectName(QStringLiteral("healthDotLabel"));
    setTextStyle(_label, TextStyle::extraBold11);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(5);
    layout->addWidget(_dot);
    layout->addWidget(_spinner);
    layout->addWidget(_label);
}

void HealthDot::setLook(const HealthDotLook& look) {
    // The look is kept so look() reports what was last applied. The dot and the spinner trade
    // places, so exactly one of them shows.
    _look = look;
    _label->setText(look.label);
    setToolTip(look.tooltip);
    _dot->setColor(look.color);
    _spinner->setColor(look.color);
    _dot->setVisible(!look.spinner);
    _spinner->setVisible(look.spinner);
}

ConnectivityHealthCenter::ConnectivityHealthCenter(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("connectivityHealthCenter"));
    setFixedHeight(34);
    setCardStyle(this, CardStyle::tileCompact);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(12);
    // The order here matches dotsFor's array: printer, sync, cloud.
    const char* names[] = {"healthDot_printer", "healthDot_sync", "healthDot_cloud"};
    for (int i = 0; i < 3; ++i) {
        _dots[i] = new HealthDot(this);
        _dots[i]->setObjectName(QString::fromLatin1(names[i]));
        layout->addWidget(_dots[i]);
    }

    // Each listener ignores the value it is given and reads every provider again, so a change in
    // any one of them recomputes all three dots.
    const auto refresh = [this](const auto&) { _refresh(); };
    _container.listen(printerServiceProvider, this, refresh);
    _container.listen(connectivityStatusProvider, this, refresh);
    _container.listen(offlineSyncActivityProvider, this, refresh);
    _container.listen(offlinePendingSyncItemCountProvider, this, refresh);
    // Fills the dots once before any provider changes.
    _refresh();
}

HealthInputs ConnectivityHealthCenter::_readInputs() const {
    HealthInputs inputs;
    const PrinterState printer = _container.read(printerServiceProvider)->state();
    inputs.printerConnected = printer.isConnected;
    inputs.printerReadiness = printer.readiness;
    inputs.connectivity = _container.read(connectivityStatusProvider);
    inputs.syncing = _container.read(offlineSyncActivityProvider).isSyncing;
    const AsyncValue<int> pending = _container.read(offlinePendingSyncItemCountProvider);
    // A loading or failed count reads as 0, which dotsFor treats as nothing pending.
    inputs.pendingCount = pending.hasValue() && !pending.isError() ? pending.value() : 0;
    return inputs;
}

void ConnectivityHealthCenter::_refresh() {
    const auto looks = dotsFor(_readInputs());
    for (int i = 0; i < 3; ++i) {
        _dots[i]->setLook(looks[i]);
    }
}

HealthDotLook ConnectivityHealthCenter::_buildHealthDot(const QColor& baseColor, bool ok,
                                                        const QString& label,
                                                        const QString& tooltip, bool isIntermediate,
                                                        std::optional<QColor> intermediateColor,
                                                        bool showSpinner) {
    QColor color = baseColor;
    if (ok) {
        color = AppTheme::successColor();
    } else if (isIntermediate && intermediateColor) {
        color = *intermediateColor;
    }
    return HealthDotLook{label, tooltip, color, showSpinner};
}

std::array<HealthDotLook, 3> ConnectivityHealthCenter::dotsFor(const HealthInputs& inputs) {
    // Connected but unable to print now (stopped, refusing jobs, not answering) is in between.
    const PrinterReadiness& readiness = inputs.printerReadiness;
    // A disconnected printer is neither ok nor in between, so it shows red "Printer Offline"
    // whatever its readiness says.
    const bool printerNotReady =
        inputs.printerConnected && readiness.state != PrinterReadiness::State::ready;
    const bool printerOk = inputs.printerConnected && !printerNotReady;
    QString printerTooltip = QStringLiteral("Printer Offline");
    if (printerOk) {
        printerTooltip = QStringLiteral("Printer Ready");
    } else if (printerNotReady) {
        // The readiness title, followed by ": " and the message only when there is one.
        printerTooltip =
            printerReadinessTitle(readiness) +
            (readiness.message.isEmpty() ? QString() : QStringLiteral(": ") + readiness.message);
    }
    const HealthDotLook printer =
        _buildHealthDot(AppTheme::errorColor(), printerOk, QStringLiteral("Printer"),
                        printerTooltip, printerNotReady, AppTheme::warningColor());

    QString syncTooltip;
    if (inputs.syncing) {
        syncTooltip = QStringLiteral("Syncing data…");
    } else if (inputs.pendingCount < 1) {
        syncTooltip = QStringLiteral("All data synced");
    } else {
        syncTooltip = QStringLiteral("%1 items pending sync").arg(inputs.pendingCount);
    }
    // Worked cases: 3 pending while idle gives the warning colour, "3 items pending sync" and no
    // spinner; 0 pending while syncing gives green, because ok wins over in between, with a
    // spinner and "Syncing data…"; 0 pending while idle gives green "All data synced".
    const HealthDotLook sync = _buildHealthDot(
        AppTheme::errorColor(), inputs.pendingCount == 0, QStringLiteral("Sync"), syncTooltip,
        inputs.pendingCount >= 1 || inputs.syncing, AppTheme::warningColor(), inputs.syncing);

    // Only online counts as ok. Unknown and every other status take the warning colour, because
    // warning is the base here and no in-between colour is given.
    const bool cloudOk = inputs.connectivity == AppConnectivityStatus::online;
    const HealthDotLook cloud =
        _buildHealthDot(AppTheme::warningColor(), cloudOk, QStringLiteral("Cloud"),
                        cloudOk ? QStringLiteral("Connected to Cloud")
                                : QStringLiteral("Offline Mode (Local Only)"));
    return {printer, sync, cloud};
}
