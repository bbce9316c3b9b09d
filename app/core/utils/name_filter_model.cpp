#include "core/utils/name_filter_model.h"

int NameFilterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_shown.size());
}

QVariant NameFilterModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= _shown.size()) {
        return {};
    }
    return nameOf(_shown.at(index.row()));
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

void NameFilterModel::setKeys(QList<Key> keys) {
    beginResetModel();
    _keys = std::move(keys);
    _shown = _matching();
    endResetModel();
}

QList<int> NameFilterModel::_matching() const {
    QList<int> shown;
    shown.reserve(_keys.size());
    for (int i = 0; i < _keys.size(); ++i) {
        const Key& key = _keys.at(i);
        if (_category && key.category != _category) {
            continue;
        }
        if (key.lowerName.contains(_needle)) {
            shown << i;
        }
    }
    return shown;
}

void NameFilterModel::_apply() {
    QList<int> shown = _matching();
    if (shown == _shown) {
        return;
    }
    beginResetModel();
    _shown = std::move(shown);
    endResetModel();
}
