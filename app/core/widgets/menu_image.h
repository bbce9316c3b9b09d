#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

class DownloadCache;
class ShownPicture;

// An item's picture filling its area (cropped to cover it) with rounded top corners, or a
// placeholder icon. A path is trimmed; "http://" and "https://" addresses come through the
// download cache (fetched into it when missing); "file://" addresses and other paths name
// local files, shown when they exist; a missing file goes to the download cache, which gives up
// on it. The picture is decoded off the window's thread at the size drawn (ShownPicture); the
// placeholder stands until it comes, and a card shown again for another item meanwhile never
// shows the old one.
class MenuImage final : public QWidget {
    Q_OBJECT
public:
    MenuImage(std::shared_ptr<DownloadCache> downloads, const std::optional<QString>& path,
              int cornerRadius, QWidget* parent = nullptr);

    void setPath(const std::optional<QString>& path);
    bool hasImage() const;
    // What was made of the path: "placeholder", "network" or "file".
    QString source() const { return _source; }
    // Without it, nothing is drawn until the picture comes (a placeholder of the caller's below).
    void setPlaceholderShown(bool shown);

Q_SIGNALS:
    // A picture came or went.
    void imageChanged();
    // The picture could not be read (ShownPicture::failed).
    void failed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ShownPicture* _picture;
    QString _source;
    int _radius;
    bool _placeholderShown = true;
};
