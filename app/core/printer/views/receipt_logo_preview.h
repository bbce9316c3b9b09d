#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class DownloadCache;

// The 54 x 54 receipt logo preview. A path starting "http://" or "https://" loads through the
// download cache; any other non-empty path loads the local file; without a path the letter
// shows. A logo that fails to load leaves the preview empty.
class ReceiptLogoPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 54;
    static constexpr qint64 maxDownloadBytes = 10 * 1024 * 1024;

    explicit ReceiptLogoPreview(std::shared_ptr<DownloadCache> downloads,
                                QWidget* parent = nullptr);

    // Loads again only when the trimmed path changed.
    void setLogo(const QString& path, const QString& letter);

    QString path() const { return _path; }
    QString letter() const { return _letter; }
    bool hasImage() const { return !_image.isNull(); }
    // "letter", "network" or "file".
    QString source() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _load();
    static QCoro::Task<> _download(QPointer<ReceiptLogoPreview> target,
                                   std::shared_ptr<DownloadCache> downloads, QString address,
                                   int generation);

    std::shared_ptr<DownloadCache> _downloads;
    QString _path;
    QString _letter;
    QImage _image;
    int _generation = 0;
};
