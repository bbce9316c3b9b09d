#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

class DownloadCache;

// The tile that stands for an item without a picture: a centred icon in the accent colour on a
// faint accent fill, or, for an unavailable item, a light grey icon on a lighter grey, so that
// unavailable items read as greyed out. Rounded at the top corners only when `topRadius` > 0.
class MenuItemImagePlaceholder final : public QWidget {
    Q_OBJECT
public:
    MenuItemImagePlaceholder(bool available, int topRadius, QWidget* parent = nullptr);
    bool available() const { return _available; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _available;
    int _radius;
};

// An item's picture for the management screens: a web address ("http://", "https://", any
// case) through the download cache; another path names a local file, shown when it exists;
// no path, or a missing file, gives the placeholder at once.
QWidget* buildMenuItemImage(const std::shared_ptr<DownloadCache>& downloads,
                            const std::optional<QString>& path, bool available, int topRadius,
                            QWidget* parent);
