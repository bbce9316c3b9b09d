#pragma once

#include <array>
#include <optional>

#include <QColor>
#include <QFrame>

#include "core/network/connectivity.h"
#include "core/printer/printer_readiness.h"

class CircularProgressIndicator;
class ProviderContainer;
class QLabel;

// What the health centre shows, read from the providers it watches.
struct HealthInputs {
    bool printerConnected = false;
    AppConnectivityStatus connectivity = AppConnectivityStatus::unknown;
    bool syncing = false;
    int pendingCount = 0;                // 0 while the count is loading or failed
    PrinterReadiness printerReadiness{}; // of the connected printer
};

// How one dot looks: its colour, whether a spinner replaces the dot, its label and tooltip.
struct HealthDotLook {
    QString label;
    QString tooltip;
    QColor color;
    bool spinner = false;

    bool operator==(const HealthDotLook&) const = default;
};

// One dot of the health centre: the indicator and its label, with the tooltip over both.
class HealthDot final : public QFrame {
    Q_OBJECT
public:
    explicit HealthDot(QWidget* parent = nullptr);
    void setLook(const HealthDotLook& look);
    const HealthDotLook& look() const { return _look; }

private:
    class Indicator;
    Indicator* _dot;
    CircularProgressIndicator* _spinner;
    QLabel* _label;
    HealthDotLook _look;
};

// The app bar's health indicator: Printer, Sync and Cloud dots, green when all is well.
class ConnectivityHealthCenter final : public QFrame {
    Q_OBJECT
public:
    explicit ConnectivityHealthCenter(ProviderContainer& container, QWidget* parent = nullptr);

    // The three dots, left to right, for the given readings.
    static std::array<HealthDotLook, 3> dotsFor(const HealthInputs& inputs);
    // Green when ok; else the in-between colour when `isIntermediate` (the base colour when
    // none is given); else the base colour.
    static HealthDotLook _buildHealthDot(const QColor& baseColor, bool ok, const QString& label,
                                         const QString& tooltip, bool isIntermediate = false,
                                         std::optional<QColor> intermediateColor = std::nullopt,
                                         bool showSpinner = false);

    const HealthDot* dot(int index) const { return _dots.at(index); }

private:
    HealthInputs _readInputs() const;
    void _refresh();

    ProviderContainer& _container;
    std::array<HealthDot*, 3> _dots{};
};
