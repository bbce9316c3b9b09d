/*
 * Holds the answer-parsing helpers and the raw GET that the administration data services share.
 * _successfulAnswer checks the success flag. _dataList and _dataValue take the payload out of an
 * answer that passed that check. _fetch sends one request and runs the caller's extraction on the
 * body, so a malformed answer fails inside the fetch itself.
 */
#include "features/admin/providers/admin_data_service.h"

#include <stdexcept>

#include "core/network/api_client.h"

AdminDataService::AdminDataService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

AdminDataService::~AdminDataService() = default;

QJsonObject AdminDataService::_successfulAnswer(const QJsonValue& body,
                                                const QString& failureMessage) {
    // A body that is not an object becomes an empty object here, so it reaches the success check
    // without a flag.
    const QJsonObject answer = body.toObject();
    if (!json_read::isTrue(answer.value(QStringLiteral("success")))) {
        throw std::runtime_error(failureMessage.toStdString());
    }
    return answer;
}

QJsonValue AdminDataService::_dataList(const QJsonValue& body, const QString& failureMessage,
                                       const QStringList& innerKeys) {
    // Example: {"success":true,"data":{"data":[1,2]}} gives [1,2], and
    // {"success":true,"data":null} gives an empty list.
    const QJsonValue data = _successfulAnswer(body, failureMessage).value(QStringLiteral("data"));
    if (data.isArray()) {
        return data;
    }
    if (data.isNull() || data.isUndefined()) {
        return QJsonArray();
    }
    if (!data.isObject()) {
        throw JsonParseError(QStringLiteral("The answer's data is neither a list nor an object"));
    }
    // Keys are tried in order and null ones are skipped. With innerKeys {"items","data"} and data
    // {"items":null,"data":[3]}, the result is [3].
    for (const QString& key : innerKeys) {
        const QJsonValue inner = data.toObject().value(key);
        if (inner.isNull() || inner.isUndefined()) {
            continue;
        }
        if (!inner.isArray()) {
            throw JsonParseError(QStringLiteral("The answer's \"%1\" is not a list").arg(key));
        }
        return inner;
    }
    // An object that holds none of the keys counts as an empty list, not as an error.
    return QJsonArray();
}

QJsonValue AdminDataService::_dataValue(const QJsonValue& body, const QString& failureMessage) {
    const QJsonValue data = _successfulAnswer(body, failureMessage).value(QStringLiteral("data"));
    // Unlike _dataList, a missing or null "data" throws, and it does so only after the success
    // check passed.
    if (data.isNull() || data.isUndefined()) {
        throw JsonParseError(QStringLiteral("The answer holds no data"));
    }
    return data;
}

QCoro::Task<QJsonValue> AdminDataService::_fetch(std::shared_ptr<ApiClient> client, QString path,
                                                 QVariantMap query, TakeFromAnswer take) {
    // The path and query are taken by value, so they live in the coroutine frame across the await.
    // An exception from `take` leaves through the returned task.
    auto sending = client->get(path, query);
    const ApiResponse response = co_await sending;
    co_return take(response.data);
}
