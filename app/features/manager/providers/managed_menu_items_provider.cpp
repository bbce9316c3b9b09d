/*
 * Turns a menu item draft into the server's multipart form, and runs the reads and writes of menu
 * items and variation types through the ManagedCatalogueService helpers. A save builds a flat
 * field list, copies it into a JSON payload with transport, image path and temp id markers, then
 * strips those markers again to build the form that is sent. When the send step yields true, that
 * same payload is queued and the cached list is edited optimistically. Edits replace their row,
 * and creates prepend one tagged with the queue's uuid. Three providers expose the service, the
 * branch-following item list and the shared variation types.
 */
#include "features/manager/providers/managed_menu_items_provider.h"

#include <QFile>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"

namespace {
// Passed to every read, queue and cache call for menu items, while variation types use the
// unscoped constant below; likewise only loadManagedMenuItems watches the current branch.
constexpr bool kMenuBranchScoped = true;
constexpr bool kVariationTypesBranchScoped = false;

// Marker keys that ride in a queued payload beside the form fields; _buildMenuItemFormData skips
// all three when it builds the form, so none of them is ever sent as a field.
const QString kTransport = QStringLiteral("_offline_transport");
const QString kFilePaths = QStringLiteral("_offline_file_paths");
const QString kTempId = QStringLiteral("_offline_temp_id");

int flag(bool value) {
    return value ? 1 : 0;
}

// The plain text form of a form field's value.
QString fieldText(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    // An integer-held number goes through toInteger so every digit is kept: category_id 1234567
    // gives "1234567", where QString::number(double) would give "1.23457e+06"; a fractional price
    // such as 12.5 gives "12.5".
    if (value.isDouble()) {
        const QVariant number = value.toVariant();
        return number.typeId() == QMetaType::Double ? QString::number(value.toDouble())
                                                    : QString::number(value.toInteger());
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    // Null, arrays and objects all become an empty field value.
    return QString();
}
} // namespace

// Builds the fields in send order: flags pass through flag(), price is effectivePrice(), and an
// edit adds "_method" "PUT" because the request method itself is always POST.
QList<std::pair<QString, QJsonValue>>
ManagedMenuItemsService::_buildMenuItemRequestFields(const ManagedMenuItemDraft& draft,
                                                     bool isEdit) {
    QList<std::pair<QString, QJsonValue>> fields{
        {QStringLiteral("name"), draft.name},
        {QStringLiteral("slug"), draft.slug},
        {QStringLiteral("category_id"), draft.categoryId},
        {QStringLiteral("price"), draft.effectivePrice()},
        {QStringLiteral("description"), draft.description},
        {QStringLiteral("is_available"), flag(draft.isAvailable)},
        {QStringLiteral("is_addon"), flag(draft.isAddon)},
        {QStringLiteral("has_variations"), flag(draft.hasVariations)},
        {QStringLiteral("prep_time_minutes"), draft.prepTimeMinutes},
    };
    if (isEdit) {
        fields.append({QStringLiteral("_method"), QStringLiteral("PUT")});
    }
    if (!draft.hasVariations) {
        return fields; // no variation is sent, whatever the list holds
    }
    // variation_type_id is sent only for an item sold in variations, and only when the draft names
    // one.
    if (draft.variationTypeId) {
        fields.append({QStringLiteral("variation_type_id"), *draft.variationTypeId});
    }
    // Each variation gets indexed names and its list index as sort order: two variations give
    // variations[0][name] … variations[0][sort_order]=0, then variations[1][...] with sort_order
    // 1. A variation without an id sends no [id] field, so it reads as a new one.
    for (qsizetype i = 0; i < draft.variations.size(); ++i) {
        const MenuItemVariation& variation = draft.variations.at(i);
        const QString prefix =
            QStringLiteral("variations[") + QString::number(i) + QLatin1Char(']');
        if (variation.id) {
            fields.append({prefix + QStringLiteral("[id]"), *variation.id});
        }
        fields.append({prefix + QStringLiteral("[name]"), variation.name});
        fields.append({prefix + QStringLiteral("[price]"), variation.price});
        fields.append({prefix + QStringLiteral("[is_available]"), flag(variation.isAvailable)});
        fields.append({prefix + QStringLiteral("[sort_order]"), qint64(i)});
    }
    return fields;
}

// The fields land in a QJsonObject, which keeps its keys sorted, so the form later built from this
// payload lists fields in key order rather than the order _buildMenuItemRequestFields gave.
QJsonObject ManagedMenuItemsService::_buildQueuedMenuItemPayload(const ManagedMenuItemDraft& draft,
                                                                 bool isEdit,
                                                                 std::optional<qint64> tempId) {
    QJsonObject payload;
    for (const auto& [name, value] : _buildMenuItemRequestFields(draft, isEdit)) {
        payload.insert(name, value);
    }
    payload.insert(kTransport, QStringLiteral("multipart_form_data"));
    // An empty path counts as no image, so no file marker is written and no file is read later.
    if (draft.imageFilePath && !draft.imageFilePath->isEmpty()) {
        payload.insert(kFilePaths, QJsonObject{{QStringLiteral("image"), *draft.imageFilePath}});
    }
    // Only creates get a temp id; edits pass none.
    if (tempId) {
        payload.insert(kTempId, *tempId);
    }
    return payload;
}

// Rebuilds the multipart form from a payload, so the same function serves a fresh save and any
// payload carrying these markers.
MultipartForm ManagedMenuItemsService::_buildMenuItemFormData(const QJsonObject& payload) {
    MultipartForm form;
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        if (it.key() == kTransport || it.key() == kFilePaths || it.key() == kTempId) {
            continue;
        }
        form.fields.append({it.key(), fieldText(it.value())});
    }
    // The image path is trimmed, and the file is read whole into memory and named by the part
    // after the last '/', so "/tmp/pics/burger.png" is sent as "burger.png".
    const QJsonValue image = payload.value(kFilePaths).toObject().value(QStringLiteral("image"));
    const QString path = image.toString().trimmed();
    if (image.isString() && !path.isEmpty()) {
        QFile file(path);
        // An unreadable file throws runtime_error with the path and Qt's error text; in
        // saveMenuItem this happens before any request goes out.
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(
                ("Cannot read the image file " + path + ": " + file.errorString()).toStdString());
        }
        form.files.append(
            {QStringLiteral("image"), path.section(QLatin1Char('/'), -1), file.readAll()});
    }
    return form;
}

QCoro::Task<QList<QJsonObject>> ManagedMenuItemsService::getMenuItems() {
    // Holds a strong reference to the service across the suspension; weak_from_this can lock
    // because makeManagedMenuItemsService builds the service with make_shared.
    auto keepAlive = weak_from_this().lock();
    auto reading = _readList(ApiPaths::menuItems(), {{QStringLiteral("per_page"), -1}}, QString(),
                             OfflineResourceKeys::menuItems(0), kMenuBranchScoped);
    co_return co_await reading;
}

QCoro::Task<QList<QJsonObject>> ManagedMenuItemsService::getVariationTypes() {
    auto keepAlive = weak_from_this().lock();
    auto reading = _readList(ApiPaths::variationTypes(), {}, QString(),
                             OfflineResourceKeys::variationTypes, kVariationTypesBranchScoped);
    co_return co_await reading;
}

QCoro::Task<void> ManagedMenuItemsService::saveMenuItem(ManagedMenuItemDraft draft) {
    auto keepAlive = weak_from_this().lock();
    const QString key = OfflineResourceKeys::menuItems(0);
    // A negative id is a create still in the queue: the draft is folded into it as a create
    // (isEdit false) with its own id as temp id. When folding yields false, control falls through
    // and the draft goes out as an edit of that negative id.
    if (draft.id && *draft.id < 0) {
        // Still a queued create: rewrite it instead of sending anything.
        auto folding = _updateLocalQueuedCreateMutation(
            {key}, kMenuBranchScoped, *draft.id, draft.toOptimisticMap(*draft.id),
            _buildQueuedMenuItemPayload(draft, false, *draft.id));
        if (co_await folding) {
            co_return;
        }
    }
    const bool isEdit = draft.id.has_value();
    // Creates take a fresh offline id before building the payload, so the queued payload and the
    // optimistic row share it.
    const std::optional<qint64> tempId =
        isEdit ? std::nullopt : std::optional<qint64>(nextOfflineEntityId());
    QJsonObject payload = _buildQueuedMenuItemPayload(draft, isEdit, tempId);
    const QString path = isEdit ? ApiPaths::menuItem(*draft.id) : ApiPaths::menuItems();
    ApiRequestOptions request;
    request.method = "POST";
    request.path = path;
    request.body = _buildMenuItemFormData(payload); // an unreadable image fails here
    auto sending = _sendRequest(std::move(request), QStringLiteral("Failed to save menu item."));
    // Only when the send step yields true are the write queued and the cache edited; false ends
    // the save here.
    if (!co_await sending) {
        co_return;
    }
    const qint64 entityId = isEdit ? *draft.id : *tempId;
    if (!isEdit) {
        payload.insert(kTempId, entityId);
    }
    // The queued payload keeps its markers, so the image path, transport and temp id stay with the
    // queued write; it is queued under the same key as the cached list.
    auto queueing = _queueWrite(QStringLiteral("POST"), path, key, payload, kMenuBranchScoped);
    const QString uuid = co_await queueing;
    std::function<QList<QJsonObject>(QList<QJsonObject>)> edit;
    // Edits replace the row whose id is entityId; creates prepend a new row carrying the queue's
    // uuid as its local uuid.
    if (isEdit) {
        const QJsonObject row = draft.toOptimisticMap(entityId);
        edit = [entityId, row](QList<QJsonObject> rows) {
            return _replaceRows(std::move(rows), entityId, row);
        };
    } else {
        const QJsonObject row = draft.toOptimisticMap(entityId, uuid);
        edit = [row](QList<QJsonObject> rows) { return _prependRow(std::move(rows), row); };
    }
    auto editing = _editCachedList(key, kMenuBranchScoped, std::move(edit));
    co_await editing;
}

QCoro::Task<void> ManagedMenuItemsService::deleteMenuItem(qint64 id) {
    auto keepAlive = weak_from_this().lock();
    // Request, queueing and cache removal are all handed to _deleteEntity with the one menu item
    // list key.
    auto deleting =
        _deleteEntity(ApiPaths::menuItem(id), {OfflineResourceKeys::menuItems(0)},
                      kMenuBranchScoped, id, QStringLiteral("Failed to delete menu item."));
    co_await deleting;
}

QCoro::Task<void> ManagedMenuItemsService::createVariationType(QString name) {
    auto keepAlive = weak_from_this().lock();
    // Variation types go as a JSON body, not a form; the temp id is drawn only after the send step
    // yields true.
    const QJsonObject body{{QStringLiteral("name"), name}};
    auto sending = _sendWrite("POST", ApiPaths::variationTypes(), body,
                              QStringLiteral("Failed to create variation type."));
    if (!co_await sending) {
        co_return;
    }
    const qint64 tempId = nextOfflineEntityId();
    QJsonObject queued = body;
    queued.insert(kTempId, tempId);
    auto queueing =
        _queueWrite(QStringLiteral("POST"), ApiPaths::variationTypes(),
                    OfflineResourceKeys::variationTypes, queued, kVariationTypesBranchScoped);
    const QString uuid = co_await queueing;
    // The optimistic row holds only id, name and the queue uuid.
    const QJsonObject row{{QStringLiteral("id"), tempId},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("_offline_local_uuid"), uuid}};
    auto editing = _editCachedList(
        OfflineResourceKeys::variationTypes, kVariationTypesBranchScoped,
        [row](QList<QJsonObject> rows) { return _prependRow(std::move(rows), row); });
    co_await editing;
}

QCoro::Task<MenuImportSummary> ManagedMenuItemsService::importMenuItemsFromJson(QString jsonText) {
    auto keepAlive = weak_from_this().lock();
    // The co_return below makes this a coroutine, so the exception is carried by the returned task
    // and surfaces where it is awaited; the co_return itself is never reached.
    Q_UNUSED(jsonText);
    throw UnsupportedOperationError(
        QStringLiteral("Menu JSON import is available in the offline desktop build only."));
    co_return MenuImportSummary{};
}

std::shared_ptr<ManagedMenuItemsService> makeManagedMenuItemsService(Ref ref) {
    return std::make_shared<ManagedMenuItemsService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<QJsonObject>> loadManagedMenuItems(Ref ref) {
    // Watched without using its value, which ties the list to the current branch;
    // loadVariationTypes leaves the branch out, matching kVariationTypesBranchScoped.
    ref.watch(currentBranchProvider);
    std::shared_ptr<ManagedMenuItemsService> service = ref.watch(managedMenuItemsServiceProvider);
    auto reading = service->getMenuItems();
    co_return co_await reading;
}

QCoro::Task<QList<QJsonObject>> loadVariationTypes(Ref ref) {
    std::shared_ptr<ManagedMenuItemsService> service = ref.watch(managedMenuItemsServiceProvider);
    auto reading = service->getVariationTypes();
    co_return co_await reading;
}

const ServiceProvider<ManagedMenuItemsService> managedMenuItemsServiceProvider{
    "managedMenuItemsServiceProvider", [](Ref ref) { return makeManagedMenuItemsService(ref); }};
const FutureProvider<QList<QJsonObject>> managedMenuItemsProvider{
    "managedMenuItemsProvider", [](Ref ref) { return loadManagedMenuItems(ref); }};
const FutureProvider<QList<QJsonObject>> variationTypesProvider{
    "variationTypesProvider", [](Ref ref) { return loadVariationTypes(ref); }};
