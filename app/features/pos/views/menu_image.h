#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// An item's picture filling its area (cropped to cover it) with rounded top corners, or a
// placeholder icon. A path is trimmed; "http://" and "https://" addresses load through the
// download cache; "file://" addresses and other paths name local files, read at once when they
// exist; a missing file goes to the network loader, which gives up on it.
class MenuImage final : public QWidget {
    Q_OBJECT
public:
    MenuImage(const std::optional<QString>& path, int cornerRadius, QWidget* parent = nullptr);

    bool hasImage() const { return !_image.isNull(); }
    // What was made of the path: "placeholder", "network" or "file".
    QString source() const { return _source; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _setImage(const QImage& image);

    QImage _image;
    QString _source;
    int _radius;
};
