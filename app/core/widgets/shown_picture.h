#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include "core/utils/scaled_picture.h"

class DownloadCache;

// The picture a widget shows: a local file, or what the download cache keeps under a web
// address (fetched into it when missing). It is decoded on the background pool at the size the
// widget draws it, in device pixels, and kept in memory by file, modification time and that
// size, so scrolling back to it costs nothing. Until it comes the image is null (the widget's
// placeholder stands); a widget shown again for another picture meanwhile never gets the old
// one. A picture that cannot be read stays null. A web picture whose answer will not change (a
// client error such as not found, a body over the size cap, a picture that could not be read)
// is not asked for again while the program runs; one that failed for a network reason (no
// answer, a time-out, a server error) is asked for again when shown after networkRetryMs.
// Pictures that want an address while it is being fetched wait on that one request, each
// decoding its answer at its own size. Decodes wait their turn for memory (picture_jobs). UI
// thread only.
class ShownPicture final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxDownloadBytes = 10 * 1024 * 1024;
    static constexpr qint64 networkRetryMs = 30 * 1000;

    // The monotonic milliseconds networkRetryMs is counted on; none restores the steady clock.
    // Tests turn their own.
    static void setRetryClock(std::function<qint64()> nowMs);

    ShownPicture(std::shared_ptr<DownloadCache> downloads, scaled_picture::Fit fit,
                 QObject* parent = nullptr);
    ~ShownPicture() override;

    void clear();
    void showFile(const QString& path);
    // Through the download cache (nothing without one).
    void showAddress(const QString& address);
    // The size drawn, in device pixels; nothing is decoded before it is known. A new size
    // decodes again, the picture at the old size standing meanwhile.
    void setBox(QSize box);

    const QImage& image() const { return _image; }
    // A picture asked for is still being fetched or decoded.
    bool loading() const { return _loading; }

Q_SIGNALS:
    // The image came, went or was replaced.
    void imageChanged();
    // The picture could not be read (not when a download failed); also, on a later turn of the
    // event loop, when it is shown again.
    void failed(const QString& error);

private:
    enum class Kind { none, file, address };

    void _show(Kind kind, const QString& where);
    void _request();
    void _setImage(const QImage& image);
    static QCoro::Task<> _load(QPointer<ShownPicture> self, quint64 generation, QString key,
                               std::shared_ptr<std::atomic_bool> wanted);
    bool _current(quint64 generation) const { return _generation == generation; }

    std::shared_ptr<DownloadCache> _downloads;
    scaled_picture::Fit _fit;
    Kind _kind = Kind::none;
    QString _where;
    QSize _box;
    QImage _image;
    QString _wantedKey;
    quint64 _generation = 0;
    bool _loading = false;
    // Cleared when the wish changes, so a decode not yet started is skipped.
    std::shared_ptr<std::atomic_bool> _wanted;
};
