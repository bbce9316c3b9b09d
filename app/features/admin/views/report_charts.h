#pragma once

#include <QList>
#include <QWidget>

#include "features/admin/models/report_models.h"

class InsightBarChart;
class InsightRingChart;
class QBoxLayout;
class QVBoxLayout;

// The charts and lists inside the report cards. Each takes the whole list of its tab and draws
// it; none changes the list (sorting works on a copy) or fetches anything. Entry i takes the
// chart palette's colour i.
namespace reports_view {

// The first six top items in report order: bars of the units sold.
class TopItemsBarChart final : public QWidget {
    Q_OBJECT
public:
    explicit TopItemsBarChart(const QList<TopItemReport>& items, QWidget* parent = nullptr);
    InsightBarChart* chart() const { return _chart; }

private:
    InsightBarChart* _chart;
};

// The eight highest-earning categories, largest first.
class CategoryRevenueBarChart final : public QWidget {
    Q_OBJECT
public:
    explicit CategoryRevenueBarChart(const QList<CategoryPerformance>& rows,
                                     QWidget* parent = nullptr);
    InsightBarChart* chart() const { return _chart; }

private:
    InsightBarChart* _chart;
};

// The eight highest-earning staff members, largest first, labelled by first name.
class StaffRevenueBarChart final : public QWidget {
    Q_OBJECT
public:
    explicit StaffRevenueBarChart(const QList<StaffPerformance>& rows, QWidget* parent = nullptr);
    InsightBarChart* chart() const { return _chart; }

private:
    InsightBarChart* _chart;
};

// Every payment method in report order: bars of the transactions.
class PaymentVolumeBarChart final : public QWidget {
    Q_OBJECT
public:
    explicit PaymentVolumeBarChart(const QList<PaymentMethodReport>& rows,
                                   QWidget* parent = nullptr);
    InsightBarChart* chart() const { return _chart; }

private:
    InsightBarChart* _chart;
};

// A ring of shares beside its legend; the four ring charts of the reports.
class ReportRing final : public QWidget {
    Q_OBJECT
public:
    // Below this width beside its legend, the ring goes above the legend.
    static constexpr int smallestRingRoom = 80;

    InsightRingChart* chart() const { return _chart; }
    // The legend rows' texts, top to bottom.
    QStringList legendTexts() const;
    // Whether the legend stands under the ring (a narrow card) rather than beside it.
    bool isStacked() const;

    // Order types: every type titled, all in the legend as "Dine In (3)".
    static ReportRing* orderTypes(const QList<OrderTypeBreakdown>& rows, QWidget* parent);
    // Items sold per category: titles from a 5 % share, the first six in the legend.
    static ReportRing* categoryItems(const QList<CategoryPerformance>& rows, QWidget* parent);
    // Orders per staff member: titles from a 5 % share, the first six in the legend.
    static ReportRing* staffOrders(const QList<StaffPerformance>& rows, QWidget* parent);
    // Amount per payment method: every method titled, all in the legend as "Cash (₹1.2K)".
    static ReportRing* paymentShare(const QList<PaymentMethodReport>& rows, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        double value = 0;
        QString name;
        QString figure; // shown whole after the name, in brackets
    };
    ReportRing(const QList<Entry>& entries, int holeRadius, int thickness, int height,
               bool titleFromFivePercent, int legendLimit, int gap, bool legendMayShrink,
               QWidget* parent);
    // A ring of the rows' order counts, "Name (count)" in the legend.
    template <typename Row>
    static ReportRing* _orderCounts(const QList<Row>& rows, const QString& objectName,
                                    QWidget* parent);

    InsightRingChart* _chart;
    QVBoxLayout* _legend;
    QBoxLayout* _row = nullptr;
    QWidget* _legendBox = nullptr;
    int _height;
    int _gap;
    bool _legendMayShrink;
};

// Ranked rows with progress bars.
class ReportRankedList final : public QWidget {
    Q_OBJECT
public:
    // Categories by revenue; the count is the units sold.
    static ReportRankedList* categories(const QList<CategoryPerformance>& rows, QWidget* parent);
    // Staff by revenue, with their initial, orders and average.
    static ReportRankedList* staff(const QList<StaffPerformance>& rows, QWidget* parent);
    // Payment methods in report order; the bar is the method's share of the listed amounts.
    static ReportRankedList* payments(const QList<PaymentMethodReport>& rows, QWidget* parent);

private:
    explicit ReportRankedList(QWidget* parent);
    QVBoxLayout* _rows;
};

} // namespace reports_view
