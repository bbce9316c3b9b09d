#include "core/widgets/shown_picture.h"

#include <algorithm>
#include <optional>

#include <QBuffer>
#include <QCache>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/network/download_cache.h"
#include "platform/threads/background_pool.h"

namespace {

using scaled_picture::Decoded;

// Pictures at the sizes drawn: a screen of cards at 200 px takes a few megabytes.
constexpr int kCacheKb = 32 * 1024;

QCache<QString, QImage>& pictures() {
    static QCache<QString, QImage> cache(kCacheKb);
    return cache;
}

void keep(const QString& key, const QImage& image) {
    pictures().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

// `read()` on the background pool; nothing when the picture is no longer wanted by the time a
// thread is free for it (a card scrolled past).
template <typename Read>
QFuture<std::optional<Decoded>> decodeOffThread(std::shared_ptr<std::atomic_bool> wanted,
                                                Read read) {
    return QtConcurrent::run(backgroundPool(),
                             [wanted = std::move(wanted), read]() -> std::optional<Decoded> {
                                 if (!wanted->load()) {
                                     return std::nullopt;
                                 }
                                 return read();
                             });
}

} // namespace

ShownPicture::ShownPicture(std::shared_ptr<DownloadCache> downloads, scaled_picture::Fit fit,
                           QObject* parent)
    : QObject(parent), _downloads(std::move(downloads)), _fit(fit) {}

ShownPicture::~ShownPicture() {
    if (_wanted) {
        _wanted->store(false);
    }
}

void ShownPicture::clear() {
    _show(Kind::none, QString());
}

void ShownPicture::showFile(const QString& path) {
    _show(Kind::file, path);
}

void ShownPicture::showAddress(const QString& address) {
    _show(_downloads ? Kind::address : Kind::none, address);
}

void ShownPicture::setBox(QSize box) {
    if (box != _box) {
        _box = box;
        _request();
    }
}

void ShownPicture::_show(Kind kind, const QString& where) {
    if (kind != _kind || where != _where) {
        _kind = kind;
        _where = where;
        _wantedKey.clear();
        if (_wanted) {
            _wanted->store(false);
        }
        ++_generation;
        _loading = false;
        _setImage(QImage());
    }
    _request(); // the same file may have changed on disk
}

void ShownPicture::_request() {
    if (_kind == Kind::none || _box.isEmpty()) {
        return;
    }
    const QString size = QStringLiteral("%1x%2%3")
                             .arg(_box.width())
                             .arg(_box.height())
                             .arg(_fit == scaled_picture::Fit::cover ? u'c' : u'f');
    QString key;
    if (_kind == Kind::file) {
        const QFileInfo info(_where);
        key = QStringLiteral("file:%1@%2+%3/%4")
                  .arg(info.absoluteFilePath(),
                       QString::number(info.lastModified().toMSecsSinceEpoch()),
                       QString::number(info.size()), size);
    } else {
        key = QStringLiteral("web:%1/%2").arg(_where, size);
    }
    if (key == _wantedKey) {
        return; // shown, or on its way
    }
    _wantedKey = key;
    if (_wanted) {
        _wanted->store(false);
    }
    const quint64 generation = ++_generation;
    _loading = false;
    if (const QImage* hit = pictures().object(key)) {
        _setImage(*hit);
        return;
    }
    _loading = true;
    _wanted = std::make_shared<std::atomic_bool>(true);
    _load(QPointer<ShownPicture>(this), generation, key, _wanted);
}

QCoro::Task<> ShownPicture::_load(QPointer<ShownPicture> self, quint64 generation, QString key,
                                  std::shared_ptr<std::atomic_bool> wanted) {
    // However this ends, a wish still current is no longer on its way.
    const auto settled = qScopeGuard([self, generation] {
        if (self && self->_current(generation)) {
            self->_loading = false;
        }
    });
    const QString where = self->_where;
    const QSize box = self->_box;
    const scaled_picture::Fit fit = self->_fit;
    std::optional<Decoded> decoded;
    if (self->_kind == Kind::file) {
        // Named: a temporary held across the suspension is not safe with every compiler.
        auto decoding = decodeOffThread(
            wanted, [where, box, fit] { return scaled_picture::readFile(where, box, fit); });
        decoded = co_await decoding;
    } else {
        const std::shared_ptr<DownloadCache> downloads = self->_downloads;
        // What the cache holds first; when it holds nothing readable, a fresh download.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0) {
                try {
                    auto downloading = downloads->download(where, where, maxDownloadBytes);
                    co_await downloading;
                } catch (const std::exception& e) {
                    qDebug().noquote() << "Picture download failed for" << where << e.what();
                    co_return;
                }
                if (!self || !self->_current(generation)) {
                    co_return;
                }
            }
            if (std::optional<QByteArray> bytes = downloads->cached(where)) {
                auto decoding = decodeOffThread(wanted, [bytes = std::move(*bytes), box, fit] {
                    QBuffer buffer;
                    buffer.setData(bytes);
                    buffer.open(QIODevice::ReadOnly);
                    return scaled_picture::read(&buffer, box, fit);
                });
                decoded = co_await decoding;
                if (!self || !self->_current(generation) || !decoded || !decoded->image.isNull()) {
                    break;
                }
            }
        }
    }
    if (!self || !self->_current(generation) || !decoded) {
        co_return;
    }
    // A file that cannot be read is remembered as such; a web picture may come right later.
    if (!decoded->image.isNull() || self->_kind == Kind::file) {
        keep(key, decoded->image);
    }
    self->_setImage(decoded->image);
    if (decoded->image.isNull()) {
        Q_EMIT self->failed(decoded->error);
    }
}

void ShownPicture::_setImage(const QImage& image) {
    if (image.isNull() && _image.isNull()) {
        return;
    }
    _image = image;
    Q_EMIT imageChanged();
}
