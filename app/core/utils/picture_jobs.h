#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>

#include "core/utils/scaled_picture.h"

// Pictures decoded and stored on the background pool, no more at once than the memory their
// decoders need allows: a progressive photo holds tens of megabytes while it decodes, a card's
// baseline JPEG one or two. What one needs is read from its header first, also on the pool.
// Call from the UI thread.
namespace picture_jobs {

// The memory picture decoders may hold at once. One progressive 12-megapixel photo fits; a
// larger need runs alone.
constexpr qint64 kBudgetBytes = 48LL * 1024 * 1024;

// As scaled_picture::readFile() and read(); none when `wanted` was cleared before the decode
// began (a card scrolled past).
QCoro::Task<std::optional<scaled_picture::Decoded>>
decodeFile(QString path, QSize box, scaled_picture::Fit fit,
           std::shared_ptr<std::atomic_bool> wanted);
QCoro::Task<std::optional<scaled_picture::Decoded>>
decodeData(QByteArray bytes, QSize box, scaled_picture::Fit fit,
           std::shared_ptr<std::atomic_bool> wanted);

// As scaled_picture::storeNarrowed().
QCoro::Task<scaled_picture::Stored> storeNarrowed(QString source, QString target, int maxWidth);

} // namespace picture_jobs
