#pragma once

#include <QModelIndex>

// The rows of a flat list model over `list`: its size at the top, none under a row.
template <typename List> int listRowCount(const List& list, const QModelIndex& parent) {
    return parent.isValid() ? 0 : int(list.size());
}

// The element of `list` that `index` names, or null when it names none.
template <typename List>
const typename List::value_type* listRowAt(const List& list, const QModelIndex& index) {
    if (!index.isValid() || index.row() < 0 || index.row() >= list.size()) {
        return nullptr;
    }
    return &list.at(index.row());
}
