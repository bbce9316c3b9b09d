#include "core/widgets/shown_picture.h"

#include <algorithm>
#include <optional>

#include <QCache>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include "core/utils/picture_jobs.h"
#include "platform/network/download_cache.h"

namespace {

using scaled_picture::Decoded;

// Pictures at the sizes drawn: a screen of cards at 200 px takes a few megabytes. A picture that
// cannot be read is kept too, with the reason.
constexpr int kCacheKb = 32 * 1024;

QCache<QString, Decoded>& pictures() {
    static QCache<QString, Decoded> cache(kCacheKb);
    return cache;
}

void keep(const QString& key, const Decoded& decoded) {
    pictures().insert(key, new Decoded(decoded),
                      std::max<qsizetype>(1, decoded.image.sizeInBytes() / 1024));
}

// Web addresses whose answer will not change by asking again: not asked for again until the
// program starts again.
QSet<QString>& failedAddresses() {
    static QSet<QString> failed;
    return failed;
}

std::function<qint64()>& retryClock() {
    static std::function<qint64()> clock;
    return clock;
}

qint64 nowMs() {
    if (retryClock()) {
        return retryClock()();
    }
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

// Web addresses that failed for a network reason, with when: the network may be back later.
QHash<QString, qint64>& networkFailures() {
    static QHash<QString, qint64> failed;
    return failed;
}

bool mayAskFor(const QString& address) {
    if (failedAddresses().contains(address)) {
        return false;
    }
    const auto failed = networkFailures().constFind(address);
    return failed == networkFailures().cend() || nowMs() - *failed >= ShownPicture::networkRetryMs;
}

} // namespace

ShownPicture::ShownPicture(std::shared_ptr<DownloadCache> downloads, scaled_picture::Fit fit,
                           QObject* parent)
    : QObject(parent), _downloads(std::move(downloads)), _fit(fit) {}

void ShownPicture::setRetryClock(std::function<qint64()> nowMs) {
    retryClock() = std::move(nowMs);
}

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
    if (_wanted) {
        _wanted->store(false);
    }
    const quint64 generation = ++_generation;
    _loading = false;
    if (_kind == Kind::address && !mayAskFor(_where)) {
        _wantedKey.clear(); // a later show looks again
        _setImage(QImage());
        return;
    }
    _wantedKey = key;
    if (const Decoded* hit = pictures().object(key)) {
        _setImage(hit->image);
        if (hit->image.isNull()) {
            // Later: whoever shows it may be listening only once this returns.
            QMetaObject::invokeMethod(
                this,
                [this, generation, error = hit->error] {
                    if (_current(generation)) {
                        Q_EMIT failed(error);
                    }
                },
                Qt::QueuedConnection);
        }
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
    const Kind kind = self->_kind;
    const QString where = self->_where;
    const QSize box = self->_box;
    const scaled_picture::Fit fit = self->_fit;
    std::optional<Decoded> decoded;
    if (kind == Kind::file) {
        // Named: a temporary held across the suspension is not safe with every compiler.
        auto decoding = picture_jobs::decodeFile(where, box, fit, wanted);
        decoded = co_await decoding;
    } else {
        const std::shared_ptr<DownloadCache> downloads = self->_downloads;
        // What the cache holds first; when it holds nothing readable, a fresh download (shared
        // with every picture that waits on the same address meanwhile).
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<QByteArray> bytes;
            if (attempt == 0) {
                bytes = downloads->cached(where);
            } else {
                try {
                    auto downloading = downloads->download(where, where, maxDownloadBytes);
                    bytes = co_await downloading;
                } catch (const std::exception& e) {
                    qDebug().noquote() << "Picture download failed for" << where << e.what();
                    const auto* failure = dynamic_cast<const DownloadFailure*>(&e);
                    if (failure && failure->lasting()) {
                        failedAddresses().insert(where);
                    } else {
                        networkFailures().insert(where, nowMs());
                        if (self && self->_current(generation)) {
                            self->_wantedKey.clear(); // a later show asks again
                        }
                    }
                    co_return;
                }
                networkFailures().remove(where);
                if (!self || !self->_current(generation)) {
                    co_return;
                }
            }
            if (bytes) {
                auto decoding = picture_jobs::decodeData(std::move(*bytes), box, fit, wanted);
                decoded = co_await decoding;
                if (!decoded || !decoded->image.isNull()) {
                    break;
                }
                if (attempt > 0) {
                    failedAddresses().insert(where); // fresh, and still unreadable
                }
            }
            if (!self || !self->_current(generation)) {
                co_return;
            }
        }
    }
    if (!self || !self->_current(generation) || !decoded) {
        co_return;
    }
    // A file that cannot be read is remembered with its reason; a failed web picture by its
    // address.
    if (!decoded->image.isNull() || kind == Kind::file) {
        keep(key, *decoded);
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
