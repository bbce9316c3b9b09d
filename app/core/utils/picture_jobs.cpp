#include "core/utils/picture_jobs.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/threads/background_pool.h"
#include "platform/threads/memory_budget.h"

namespace picture_jobs {
namespace {

using scaled_picture::Decoded;

// Blocks from this size up are mapped on their own and go back to the system when freed.
constexpr int kMappedFromBytes = 1024 * 1024;

MemoryBudget& budget() {
    static auto* shared = [] {
#ifdef __GLIBC__
        // After the first large block is freed glibc raises this threshold to that block's size,
        // and each pool thread's arena then keeps its largest decoder buffer (three times the
        // budget on four threads). A fixed threshold keeps them from doing so.
        mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
#endif
        return new MemoryBudget(kBudgetBytes); // lives as long as the process
    }();
    return *shared;
}

bool stillWanted(const std::shared_ptr<std::atomic_bool>& wanted) {
    return !wanted || wanted->load();
}

// `work()` on the background pool once the memory `need()` (also run there) tells fits in the
// budget; none when no longer wanted by then.
template <typename Need, typename Work>
auto withinBudget(Need need, Work work, std::shared_ptr<std::atomic_bool> wanted)
    -> QCoro::Task<std::optional<decltype(work())>> {
    using Result = decltype(work());
    auto measuring = QtConcurrent::run(
        backgroundPool(), [need, wanted]() -> qint64 { return stillWanted(wanted) ? need() : -1; });
    const qint64 bytes = co_await measuring;
    if (bytes < 0) {
        co_return std::nullopt;
    }
    auto reserving = budget().reserve(bytes, wanted);
    const MemoryBudget::Share share = co_await std::move(reserving);
    if (!share) {
        co_return std::nullopt;
    }
    auto working = QtConcurrent::run(backgroundPool(), [work, wanted]() -> std::optional<Result> {
        if (!stillWanted(wanted)) {
            return std::nullopt;
        }
        return work();
    });
    co_return co_await working;
}

// A device over `bytes` for one read.
template <typename Use> auto overBytes(const QByteArray& bytes, Use use) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return use(&buffer);
}

} // namespace

QCoro::Task<std::optional<Decoded>> decodeFile(QString path, QSize box, scaled_picture::Fit fit,
                                               std::shared_ptr<std::atomic_bool> wanted) {
    const auto need = [path, box, fit] { return scaled_picture::fileNeed(path, box, fit); };
    const auto decode = [path, box, fit] { return scaled_picture::readFile(path, box, fit); };
    auto decoding = withinBudget(need, decode, std::move(wanted));
    co_return co_await decoding;
}

QCoro::Task<std::optional<Decoded>> decodeData(QByteArray bytes, QSize box, scaled_picture::Fit fit,
                                               std::shared_ptr<std::atomic_bool> wanted) {
    const auto need = [bytes, box, fit] {
        return overBytes(bytes,
                         [&](QIODevice* device) { return scaled_picture::need(device, box, fit); });
    };
    const auto decode = [bytes, box, fit] {
        return overBytes(bytes,
                         [&](QIODevice* device) { return scaled_picture::read(device, box, fit); });
    };
    auto decoding = withinBudget(need, decode, std::move(wanted));
    co_return co_await decoding;
}

QCoro::Task<scaled_picture::Stored> storeNarrowed(QString source, QString target, int maxWidth) {
    const auto need = [source, maxWidth] { return scaled_picture::storeNeed(source, maxWidth); };
    const auto store = [source, target, maxWidth] {
        return scaled_picture::storeNarrowed(source, target, maxWidth);
    };
    auto storing = withinBudget(need, store, nullptr); // always wanted: never none
    const std::optional<scaled_picture::Stored> stored = co_await storing;
    co_return stored.value_or(scaled_picture::Stored{});
}

} // namespace picture_jobs
