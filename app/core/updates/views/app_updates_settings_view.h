#pragma once

#include <optional>

#include <QWidget>

#include "core/updates/package_info.h"

class QLabel;

// The "Updates" page: which version runs, and that this edition offers no updates. It reads
// the package information when it is created and shows it once it arrives.
class AppUpdatesSettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit AppUpdatesSettingsView(QWidget* parent = nullptr);

    // The glyph of the "Updates" navigation row, also this page's header icon.
    static QString iconName();
    // "Current version 1.0.0 (5)".
    static QString buildLine(const PackageInfo& info);

private:
    QCoro::Task<> _loadPackageInfo();
    void _showBuildLine();

    std::optional<PackageInfo> _packageInfo;
    QLabel* _buildLabel = nullptr;
};
