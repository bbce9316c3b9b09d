#pragma once

#include <memory>

#include <QString>
#include <QWidget>

class DownloadCache;
class ShownPicture;

// The 54 x 54 receipt logo preview. A path starting "http://" or "https://" loads through the
// download cache; any other non-empty path loads the local file; without a path the letter
// shows. The logo is decoded off the window's thread at the preview's size; a logo that fails to
// load leaves the preview empty.
class ReceiptLogoPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 54;
    explicit ReceiptLogoPreview(std::shared_ptr<DownloadCache> downloads,
                                QWidget* parent = nullptr);

    // Loads again only when the trimmed path changed.
    void setLogo(const QString& path, const QString& letter);

    QString path() const { return _path; }
    QString letter() const { return _letter; }
    bool hasImage() const;
    // "letter", "network" or "file".
    QString source() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ShownPicture* _picture;
    QString _path;
    QString _letter;
};
