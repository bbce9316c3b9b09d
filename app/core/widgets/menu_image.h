#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class DownloadCache;

// An item's picture filling its area (cropped to cover it) with rounded top corners, or a
// placeholder icon. A path is trimmed; "http://" and "https://" addresses come through the
// download cache (fetched into it when missing); "file://" addresses and other paths name
// local files, read at once when they exist; a missing file goes to the download cache, which
// gives up on it. Decoded pictures are kept in memory, so redrawing the grid stays cheap. A card
// shown again for another item takes the other path; a late download for the old one is
// dropped.
class MenuImage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 maxDownloadBytes = 10 * 1024 * 1024;
    static constexpr int decodeAllocationLimitMb = 64;

    MenuImage(std::shared_ptr<DownloadCache> downloads, const std::optional<QString>& path,
              int cornerRadius, QWidget* parent = nullptr);

    void setPath(const std::optional<QString>& path);
    bool hasImage() const { return !_image.isNull(); }
    // What was made of the path: "placeholder", "network" or "file".
    QString source() const { return _source; }

Q_SIGNALS:
    // A picture came (a download ended) or went.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> _download(QPointer<MenuImage> target, quint64 generation,
                                   std::shared_ptr<DownloadCache> downloads, QString address);
    void _setImage(const QImage& image);

    std::shared_ptr<DownloadCache> _downloads;
    QImage _image;
    QString _path;
    QString _source;
    quint64 _generation = 0;
    bool _resolved = false;
    int _radius;
};
