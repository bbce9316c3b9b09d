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
    void setAvailable(bool available);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _available;
    int _radius;
};

class MenuImage;

// An item's picture for the management screens: a web address ("http://", "https://", any
// case) through the download cache; another path names a local file, shown when it exists;
// no path, a missing file, or one that is no picture gives the placeholder (also while a
// download runs or the picture decodes). Shown again for another item as a list scrolls. An
// overlay given to it covers it, above the picture and the placeholder alike.
class MenuItemImage final : public QWidget {
    Q_OBJECT
public:
    MenuItemImage(std::shared_ptr<DownloadCache> downloads, int topRadius,
                  QWidget* parent = nullptr);
    void setImage(const std::optional<QString>& path, bool available);
    // The picture has come (not the placeholder).
    bool hasImage() const;
    // `overlay` becomes a child that covers the whole area, on top.
    void setOverlay(QWidget* overlay);

Q_SIGNALS:
    // The picture could not be read (ShownPicture::failed).
    void failed(const QString& error);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The placeholder shows through until the picture comes.
    void _showCurrent();

    MenuItemImagePlaceholder* _placeholder;
    MenuImage* _picture;
    QWidget* _overlay = nullptr;
};

// A MenuItemImage showing `path`.
MenuItemImage* buildMenuItemImage(const std::shared_ptr<DownloadCache>& downloads,
                                  const std::optional<QString>& path, bool available, int topRadius,
                                  QWidget* parent);
