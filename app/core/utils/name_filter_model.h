#pragma once

#include <optional>
#include <utility>

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "platform/threads/off_thread_release.h"

// A list model over rows a subclass keeps, showing in their order those whose lower-cased name
// contains the lower-cased search text (not trimmed; the empty text keeps every row) and, once
// a category is chosen, whose category is that one. The rows' names and categories are read
// once, the first time a search or a category needs them, so that new rows (tens of thousands
// after an import) show at once and a keystroke costs one pass of comparisons. The model resets
// when the shown rows change and stays quiet when they do not. UI thread only.
class NameFilterModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Key {
        QString lowerName;
        std::optional<qint64> category; // none: the row has no category
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display role gives the row's name.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setSearch(const QString& text);
    QString search() const { return _search; }
    // None shows every category.
    void setCategory(std::optional<qint64> category);
    std::optional<qint64> category() const { return _category; }

    // The position among all rows of the shown row `row`.
    int sourceRow(int row) const { return _shown.at(row); }
    int sourceCount() const { return _count; }

protected:
    // The subclass replaced its rows with `count` new ones. Call between beginResetModel() and
    // endResetModel().
    void rowsReplaced(int count);
    virtual Key keyOf(int sourceRow) const = 0;
    virtual QString nameOf(int sourceRow) const = 0;

private:
    QList<int> _matching();
    void _apply();

    int _count = 0;
    QList<Key> _keys; // empty until a filter needs them
    QList<int> _shown;
    QString _search;
    QString _needle;
    std::optional<qint64> _category;
};

// A NameFilterModel that keeps its rows as a list of `Row`; a subclass tells each row's key and
// name.
template <typename Row> class NameFilterListModel : public NameFilterModel {
public:
    using NameFilterModel::NameFilterModel;

    // Takes new rows; the same (shared) list again changes nothing. The old rows are freed off
    // the window's thread.
    void setRows(const QList<Row>& rows) {
        if (rows.constData() == _rows.constData() && sourceCount() == rows.size()) {
            return;
        }
        beginResetModel();
        releaseOffThread(std::exchange(_rows, rows));
        rowsReplaced(int(_rows.size()));
        endResetModel();
    }
    // The shown row at `row`.
    const Row& row(int row) const { return _rows.at(sourceRow(row)); }
    QList<Row> shownRows() const {
        QList<Row> shown;
        shown.reserve(rowCount());
        for (int i = 0; i < rowCount(); ++i) {
            shown << row(i);
        }
        return shown;
    }

protected:
    const Row& rowAt(int sourceRow) const { return _rows.at(sourceRow); }

private:
    QList<Row> _rows;
};
