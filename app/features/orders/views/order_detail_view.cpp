/*
 * Keeps one order's detail on screen in step with orderDetailProvider and the printer connection.
 * showOrderIn stores the target layout, registers both listeners and builds once. Every later
 * change goes through _rebuild, which swaps the single content widget in that layout for an error
 * label, a loading state, a "not found" label or the subclass's buildContent result. While hidden
 * with content already built, a change only marks the view stale, and showEvent rebuilds it when
 * it appears.
 */
#include "features/orders/views/order_detail_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/orders/views/order_view_parts.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"

OrderDetailView::OrderDetailView(ProviderContainer& container, qint64 orderId, QWidget* parent)
    : QWidget(parent), _container(container), _orderId(orderId) {}

void OrderDetailView::showOrderIn(QVBoxLayout* contentLayout) {
    _contentLayout = contentLayout;
    _container.listen(orderDetailProvider(_orderId), this, [this](auto&&) { _rebuild(); });
    OrderViewParts::watchPrinterConnection(_container, this, [this] { _rebuild(); });
    _rebuild();
}

void OrderDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_stale) {
        _rebuild();
    }
}

void OrderDetailView::_rebuild() {
    // The very first build, with no content yet, goes ahead even while hidden, so the layout never
    // stays empty.
    if (_content && !isVisible()) {
        _stale = true; // every order placed reads the order again: a hidden detail waits
        return;
    }
    _stale = false;
    const AsyncValue<std::optional<OrderData>> order =
        _container.read(orderDetailProvider(_orderId));
    if (_content && order.isLoading() && order.hasValue()) {
        return; // a re-read after a write: the order shown stays until the stored one arrives
    }
    if (_content) {
        // Hidden before deleteLater so the old content leaves the screen at once rather than on a
        // later event-loop turn, and never shows beside the new content added below.
        _content->hide();
        _content->deleteLater();
    }
    QWidget* content = nullptr;
    if (order.isError()) {
        QLabel* error = errorState(QStringLiteral("orderDetailError"), this);
        error->setText(QStringLiteral("Error: ") + order.errorMessage());
        content = error;
    } else if (!order.hasValue()) {
        content = loadingState(this);
        content->setObjectName(QStringLiteral("orderDetailLoading"));
    } else if (!order.value()) {
        auto* missing = new QLabel(QStringLiteral("Order not found"), this);
        missing->setObjectName(QStringLiteral("orderDetailNotFound"));
        missing->setAlignment(Qt::AlignCenter);
        setTextStyle(missing, TextStyle::semibold15, Tone::secondary);
        content = missing;
    } else {
        content = buildContent(*order.value());
    }
    _content = content;
    _contentLayout->addWidget(content, 1);
    content->show();
}
