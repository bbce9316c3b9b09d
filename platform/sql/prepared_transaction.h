#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/sql/accepted_writes.h"
#include "platform/sql/sql_database.h"
#include "platform/threads/background_task.h"

// A write whose costly part may be worked out away from the database's lane, so that the other
// statements of that file run meanwhile:
// - `read(SqlExecutor&)` gathers on the lane what the write depends on (comparable with ==);
// - `prepare(inputs)` works the write out;
// - `write(SqlExecutor&, prepared)` stores it and gives the result.
// When `heavy(inputs)` is false the three run in one transaction. Otherwise `prepare` runs on the
// background pool, and `write` runs in a transaction that first reads again: when what the write
// depends on changed in between, it is prepared again there from what was read. Either way the
// result is the one a single transaction doing all three would give, and an exception from
// `prepare` is thrown inside the transaction, so nothing is written. The write is held among the
// AcceptedWrites from the call to its end. The callables are copied to other threads: they must
// not refer to the caller's locals. A `write` that takes what was prepared by value frees it on
// the lane; one that takes a reference leaves a large order to be freed on the caller's thread.
template <typename Read, typename Heavy, typename Prepare, typename Write>
auto preparedTransaction(std::shared_ptr<SqlDatabase> db, Read read, Heavy heavy, Prepare prepare,
                         Write write)
    -> QCoro::Task<std::invoke_result_t<
        Write&, SqlExecutor&,
        std::invoke_result_t<Prepare&, const std::invoke_result_t<Read&, SqlExecutor&>&>>> {
    using Inputs = std::invoke_result_t<Read&, SqlExecutor&>;
    using Prepared = std::invoke_result_t<Prepare&, const Inputs&>;
    using Result = std::invoke_result_t<Write&, SqlExecutor&, Prepared>;
    using Started = std::variant<Result, Inputs>; // written, or to be prepared aside
    const AcceptedWrites::Hold accepted;
    auto starting = db->transaction([read, heavy, prepare, write](SqlExecutor& executor) {
        Inputs inputs = read(executor);
        if (heavy(inputs)) {
            return Started(std::in_place_index<1>, std::move(inputs));
        }
        return Started(std::in_place_index<0>, write(executor, prepare(inputs)));
    });
    Started started = co_await starting;
    if (started.index() == 0) {
        co_return std::get<0>(std::move(started));
    }
    struct Outcome {
        std::optional<Prepared> value;
        std::exception_ptr error;
    };
    Inputs inputs = std::get<1>(std::move(started));
    // What is prepared is moved on to the lane, never freed on the caller's thread.
    auto preparing = runInBackground([prepare, inputs]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(prepare(inputs));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await preparing;
    auto writing = db->transaction([read, prepare, write, inputs = std::move(inputs),
                                    outcome = std::move(outcome)](SqlExecutor& executor) mutable {
        const Inputs now = read(executor);
        if (!(now == inputs)) {
            return write(executor, prepare(now));
        }
        if (outcome.error) {
            std::rethrow_exception(outcome.error);
        }
        return write(executor, std::move(*outcome.value));
    });
    co_return co_await writing;
}
