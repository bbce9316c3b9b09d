/*
 * Starts a coroutine that nobody awaits and logs any exception it ends with, so a failure in
 * fire-and-forget work reaches the debug log.
 */
#include "core/utils/detached_task.h"

#include <QDebug>

namespace {

QCoro::Task<> awaitAndLog(QCoro::Task<> task, const char* label) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qDebug().noquote() << label << "Error:" << e.what();
    } catch (...) {
        qDebug().noquote() << label << "Error: unknown failure";
    }
}

} // namespace

void runDetached(QCoro::Task<> task, const char* label) {
    awaitAndLog(std::move(task), label);
}
