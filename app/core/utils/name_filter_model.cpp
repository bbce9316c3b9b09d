/*
 * Keeps _shown, the source positions of the matching rows, in step with the search text, the
 * chosen category and the row count. setSearch and setCategory go through _apply, which recomputes
 * the rows and resets the model only on a change. rowsReplaced recomputes inside a reset the
 * subclass has already begun.
 */
#include "core/utils/name_filter_model.h"

#include <numeric>
#include <utility>

#include "core/utils/list_model_rows.h"
#include "platform/threads/off_thread_release.h"

int NameFilterModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(_shown, parent);
}

QVariant NameFilterModel::data(const QModelIndex& index, int role) const {
    const auto* shown = listRowAt(_shown, index);
    if (role != Qt::DisplayRole || !shown) {
        return {};
    }
    return nameOf(*shown);
}

void NameFilterModel::setSearch(const QString& text) {
    _search = text;
    _needle = text.toLower();
    _apply();
}

void NameFilterModel::setCategory(std::optional<qint64> category) {
    _category = category;
    _apply();
}

void NameFilterModel::rowsReplaced(int count) {
    _count = count;
    // The old keys describe the old rows. They are released off the thread and rebuilt lazily by
    // the next filter.
    releaseOffThread(std::exchange(_keys, QList<Key>()));
    _shown = _matching();
}

QList<int> NameFilterModel::_matching() {
    QList<int> shown(_count);
    // With no filter, every row shows without any key being read: a count of 3 gives 0, 1, 2.
    if (_needle.isEmpty() && !_category) {
        std::iota(shown.begin(), shown.end(), 0);
        return shown;
    }
    // Keys are built only when their count differs from the row count. rowsReplaced emptied them,
    // so each new row set is read once.
    if (_keys.size() != _count) {
        _keys.reserve(_count);
        for (int i = 0; i < _count; ++i) {
            _keys << keyOf(i);
        }
    }
    shown.clear();
    for (int i = 0; i < _count; ++i) {
        const Key& key = _keys.at(i);
        // An empty needle matches every name, so a category alone can filter.
        if ((!_category || key.category == _category) && key.lowerName.contains(_needle)) {
            shown << i;
        }
    }
    return shown;
}

void NameFilterModel::_apply() {
    QList<int> shown = _matching();
    // Equal lists mean the view already shows these rows, so no reset is sent.
    if (shown == _shown) {
        return;
    }
    beginResetModel();
    _shown = std::move(shown);
    endResetModel();
}
