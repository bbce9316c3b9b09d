// The receipts of PrinterService: the header with its logo cache and the print operations.
#include "core/printer/printer_service.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "core/printer/printer_exception.h"
#include "core/printer/receipt_header.h"
#include "core/printer/receipt_layouts.h"
#include "platform/escpos/escpos_generator.h"
#include "platform/network/download_cache.h"
#include "platform/threads/background_pool.h"

namespace {

// The job label's text for a JSON value; never fails.
QString labelText(const QJsonValue& value) {
    try {
        // Any std::exception from formatting becomes "?", so building a job label never stops a
        // job from being queued.
        return ReceiptFormat::jsonText(value);
    } catch (const std::exception&) {
        return QStringLiteral("?");
    }
}

std::optional<QByteArray> readLocalLogo(const QString& path) {
    QFile file(path);
    // A missing file is not an error: no bytes come back and the header is built without a logo.
    if (!file.exists()) {
        return std::nullopt;
    }
    // Size is checked before reading, so an oversized file throws rather than being truncated;
    // _loadReceiptLogoImage catches and logs that error.
    if (file.size() > PrinterService::maxLogoBytes) {
        throw PrinterException(QStringLiteral("Logo file is larger than %1 bytes: %2")
                                   .arg(PrinterService::maxLogoBytes)
                                   .arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.read(PrinterService::maxLogoBytes + 1);
}

} // namespace

QCoro::Task<std::optional<QByteArray>>
readLogoThroughDownloadCache(std::shared_ptr<DownloadCache> cache, QString url) {
    // Downloads only on a cache miss, passing maxLogoBytes to the download; the result is read
    // back from the cache in both cases.
    if (!cache->cached(url)) {
        auto downloading = cache->download(url, url, PrinterService::maxLogoBytes);
        co_await downloading;
    }
    co_return cache->cached(url);
}

void PrinterService::_clearReceiptLogoCache() {
    _logoCacheKey.reset();
    _logoCacheImage.reset();
}

QCoro::Task<std::optional<QByteArray>> PrinterService::_readReceiptLogoBytes(QString path) {
    if (path.startsWith(QStringLiteral("http://")) || path.startsWith(QStringLiteral("https://"))) {
        // Without a remote reader, a URL logo is skipped rather than failing the receipt.
        if (!_readRemoteLogo) {
            co_return std::nullopt;
        }
        auto reading = _readRemoteLogo(path);
        std::optional<QByteArray> bytes = co_await reading;
        // _readRemoteLogo may be any reader, so its result is checked against the same limit as
        // local files.
        if (bytes && bytes->size() > maxLogoBytes) {
            throw PrinterException(QStringLiteral("Logo download is larger than %1 bytes: %2")
                                       .arg(maxLogoBytes)
                                       .arg(path));
        }
        co_return bytes;
    }
    co_return readLocalLogo(path);
}

QCoro::Task<std::optional<QImage>>
PrinterService::_loadReceiptLogoImage(std::optional<QString> path) {
    const auto self = shared_from_this();
    // A missing path or one of only whitespace means no logo; trimming also makes " a.png" and
    // "a.png" share one cache entry.
    const QString trimmed = path ? path->trimmed() : QString();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    const PrinterWidth width = state().printerWidth;
    const LogoLimits limits = logoLimits(width);
    // The key joins path, width name and both pixel limits, so changing printer width misses the
    // cache and the logo is processed again; only the last loaded logo is kept.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(trimmed, printerWidthName(width))
                            .arg(limits.maxWidth)
                            .arg(limits.maxHeight);
    if (_logoCacheKey == key && _logoCacheImage) {
        // A copy: QCoro moves from an lvalue given to co_return.
        std::optional<QImage> cached = _logoCacheImage;
        co_return cached;
    }
    std::exception_ptr error;
    try {
        const std::optional<QByteArray> bytes = co_await _readReceiptLogoBytes(trimmed);
        // Missing or empty bytes give no logo and nothing is cached, so the read is tried again
        // for the next receipt.
        if (!bytes || bytes->isEmpty()) {
            co_return std::nullopt;
        }
        // Decoding and scaling run on the background pool, off the calling thread, while this
        // coroutine waits for the future.
        QFuture<std::optional<PreparedLogoData>> processing = QtConcurrent::run(
            backgroundPool(), &processReceiptLogo, *bytes, limits.maxWidth, limits.maxHeight);
        const std::optional<PreparedLogoData> prepared = co_await processing;
        if (!prepared) {
            co_return std::nullopt;
        }
        QImage image = imageFromPreparedLogo(*prepared);
        // Key and image are stored together only after a successful decode, so a cache hit finds
        // both.
        _logoCacheKey = key;
        _logoCacheImage = image;
        co_return image;
    } catch (...) {
        error = std::current_exception();
    }
    // Every failure inside the try, including an oversized file or a failed download, ends here:
    // it is logged and the receipt goes on without a logo instead of failing the job.
    printerLog(QStringLiteral("Failed to load receipt logo: ") + printerErrorText(error));
    co_return std::nullopt;
}

QCoro::Task<QByteArray> PrinterService::_buildReceiptHeader(EscPosPaperSize paper,
                                                            std::optional<QString> restaurantName,
                                                            QString subtitle) {
    const auto self = shared_from_this();
    // The logo path is read from state when the header is built, which happens when the drain runs
    // the job, not when it was queued.
    const std::optional<QImage> logo = co_await _loadReceiptLogoImage(state().restaurantLogoPath);
    co_return receiptHeaderBytes(EscPosGenerator(paper), logo, restaurantName,
                                 state().restaurantName, subtitle);
}

QCoro::Task<> PrinterService::printTestReceipt(std::optional<QString> restaurantName) {
    const auto self = shared_from_this();
    // The builder is run later by the drain, once per attempt; it captures its arguments by value
    // and a raw this, while the drain's coroutine holds the service alive.
    JobBuilder build = [this, restaurantName] { return _buildTestReceipt(restaurantName); };
    co_await _queuePrintJob(QStringLiteral("Test receipt"), std::move(build));
}

QCoro::Task<QByteArray> PrinterService::_buildTestReceipt(std::optional<QString> restaurantName) {
    const auto self = shared_from_this();
    const PrinterWidth width = state().printerWidth;
    const QByteArray header = co_await _buildReceiptHeader(paperSize(width), restaurantName,
                                                           QStringLiteral("Test Receipt (USB/BT)"));
    co_return buildTestReceipt(EscPosGenerator(paperSize(width)), header, width,
                               QDateTime::currentDateTime());
}

QCoro::Task<> PrinterService::printKOTFromMap(QJsonObject order) {
    const auto self = shared_from_this();
    // An id that cannot be formatted still yields a label, "KOT #?".
    const QString label = QStringLiteral("KOT #") + labelText(order.value(QStringLiteral("id")));
    JobBuilder build = [this, order] { return _buildKOTFromMap(order); };
    co_await _queuePrintJob(label, std::move(build));
}

QCoro::Task<QByteArray> PrinterService::_buildKOTFromMap(QJsonObject order) {
    // The timestamp is taken at build time, and the bytes are rebuilt on each attempt, so a KOT
    // retried after a failed send carries the time of the attempt that printed it.
    const QDateTime now = QDateTime::currentDateTime();
    const EscPosGenerator generator(paperSize(state().printerWidth));
    co_return buildKot(generator, kotTicketFromMap(order, now), now);
}

QCoro::Task<> PrinterService::printKOT(OrderData order) {
    const auto self = shared_from_this();
    const QString label = QStringLiteral("KOT #") + order.displayId();
    JobBuilder build = [this, order] { return _buildKOT(order); };
    co_await _queuePrintJob(label, std::move(build));
}

QCoro::Task<QByteArray> PrinterService::_buildKOT(OrderData order) {
    const EscPosGenerator generator(paperSize(state().printerWidth));
    co_return buildKot(generator, kotTicketFromOrder(order), QDateTime::currentDateTime());
}

QCoro::Task<> PrinterService::printBill(OrderData order, std::optional<QString> restaurantName) {
    const auto self = shared_from_this();
    const QString label = QStringLiteral("Bill #") + order.displayId();
    JobBuilder build = [this, order, restaurantName] { return _buildBill(order, restaurantName); };
    co_await _queuePrintJob(label, std::move(build));
}

QCoro::Task<QByteArray> PrinterService::_buildBill(OrderData order,
                                                   std::optional<QString> restaurantName) {
    const auto self = shared_from_this();
    // Width is read once so header and body use the same paper size even if the setting changes
    // while the header awaits the logo.
    const PrinterWidth width = state().printerWidth;
    const QByteArray header = co_await _buildReceiptHeader(paperSize(width), restaurantName,
                                                           QStringLiteral("TAX INVOICE"));
    co_return buildBill(EscPosGenerator(paperSize(width)), header, order);
}

QCoro::Task<> PrinterService::printSplitBill(OrderData order, BillSplitData split, int splitIndex,
                                             int totalSplits) {
    const auto self = shared_from_this();
    const QString label =
        QStringLiteral("Split bill #") + order.displayId() + QStringLiteral(" - ") + split.label;
    JobBuilder build = [this, order, split, splitIndex, totalSplits] {
        return _buildSplitBill(order, split, splitIndex, totalSplits);
    };
    co_await _queuePrintJob(label, std::move(build));
}

QCoro::Task<QByteArray> PrinterService::_buildSplitBill(OrderData order, BillSplitData split,
                                                        int splitIndex, int totalSplits) {
    const auto self = shared_from_this();
    const PrinterWidth width = state().printerWidth;
    // Unlike the full bill, no restaurant name argument is passed here, only the one held in
    // state; the subtitle is built from splitIndex and totalSplits.
    const QByteArray header = co_await _buildReceiptHeader(
        paperSize(width), std::nullopt, splitBillSubtitle(splitIndex, totalSplits));
    co_return buildSplitBill(EscPosGenerator(paperSize(width)), header, order, split);
}
