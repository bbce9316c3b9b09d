#pragma once

#include <optional>

#include <QFrame>
#include <QString>
#include <QWidget>

#include "core/widgets/insight_cards.h"

class ProviderContainer;
class QScrollArea;
class QStackedWidget;

namespace reports_view {

// How a tab reaches its report provider, without knowing the record type. Says `changed` when
// the provider's value changes.
class ReportSource : public QObject {
    Q_OBJECT
public:
    struct Flags {
        bool isLoading = true;
        bool hasValue = false;
        bool hasError = false;
    };

    using QObject::QObject;

    virtual Flags flags() const = 0;
    virtual bool isEmpty() const = 0; // asked only while there is a value
    virtual QWidget* build(QWidget* parent, bool wide) const = 0;
    virtual void invalidate() = 0;

Q_SIGNALS:
    void changed();
};

// One tab of the reports page: it watches one report provider and shows its loading view,
// its error with "Retry", its empty message, or its figures. A new range or branch shows the
// loading view; a refresh keeps the view on screen until the new figures arrive.
class ReportTabView final : public QWidget {
    Q_OBJECT
public:
    // Takes `source` as its child.
    ReportTabView(ProviderContainer& container, const QString& objectName,
                  const QString& errorMessage, std::optional<QString> emptyMessage,
                  ReportSource* source, QWidget* parent = nullptr);

    AsyncViewState shownState() const { return _shown; }
    bool showsEmpty() const;
    // Reads the figures again; the view on screen stays until they arrive.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    void _showData();

    ReportSource* _source;
    QString _errorMessage;
    std::optional<QString> _emptyMessage;
    QStackedWidget* _states;
    QWidget* _loading;
    QWidget* _error;
    QWidget* _empty = nullptr;
    QScrollArea* _dataScroll;
    AsyncViewState _shown = AsyncViewState::loading;
    bool _dependencyReload = false;
    bool _wide = false;
};

// The four tabs, built on first view: "Summary", "Categories", "Staff", "Payments".
ReportTabView* buildReportTab(int index, ProviderContainer& container, QWidget* parent);
// Invalidates the provider of every tab (unread ones are only marked stale).
void invalidateReportTabs(ProviderContainer& container);

// A titled card (radius 16) around a chart or list.
QFrame* chartCard(const QString& title, QWidget* child, QWidget* parent);
// A figure card: icon tile, value (22, heaviest) and label.
QFrame* statCard(const QString& iconName, const QString& label, const QString& value,
                 const QColor& accent, QWidget* parent);

} // namespace reports_view
