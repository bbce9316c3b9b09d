/*
 * Turns managed tax rows from the taxes list into card text and into a dialog form, checks and
 * serializes that form, and runs save and delete against the taxes service. A form comes from
 * forNewTax or forExisting. saveTax checks it with validationError and only then builds its
 * payload. After a write succeeds, saveTax and deleteTax invalidate both the tax list and the
 * cart's pricing quote, so each is worked out again. Failures are returned as message text, not
 * thrown.
 */
#include "features/manager/controllers/tax_management.h"

#include "core/local_db/local_failure_text.h"
#include "core/utils/app_parser.h"
#include "core/utils/bounded_number.h"
#include "core/utils/decimal_text.h"
#include "features/manager/providers/managed_taxes_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"

namespace tax_management {

QString taxCardSubtitle(const QJsonObject& row) {
    const QJsonValue rate = row.value(QLatin1String("rate"));
    // Any type other than "percentage", including a missing one, is treated as a fixed amount
    // here.
    const bool percentage = row.value(QLatin1String("type")).toString() == u"percentage";
    QString text;
    if (rate.isDouble()) {
        // A rate from the local store is a real number, written as such ("18.0"); one its form
        // would refuse (an older file) is out of range.
        text =
            boundedFigureText(rate.toDouble(), number_fields::taxRate(percentage).bounds,
                              percentage ? +[](double v) { return shortestDecimalText(v) + u'%'; }
                                         : shortestDecimalText);
    } else {
        // A rate stored as something other than a JSON number, such as the text "18", is shown as
        // its text without a range check.
        text = jsonText(rate) + (percentage ? QStringLiteral("%") : QString());
    }
    return text + QStringLiteral(" • ") +
           (isTrueOrOne(row.value(QLatin1String("is_inclusive"))) ? QStringLiteral("Inclusive")
                                                                  : QStringLiteral("Exclusive"));
}

bool taxIsActive(const QJsonObject& row) {
    return isTrueOrOne(row.value(QLatin1String("is_active")));
}

TaxForm TaxForm::forNewTax() {
    return TaxForm{};
}

TaxForm TaxForm::forExisting(const QJsonObject& row) {
    TaxForm form;
    form.id = AppParser::toInt(row.value(QLatin1String("id")));
    form.name = jsonText(row.value(QLatin1String("name")));
    // The rate is always opened with two decimals, so a stored 18 shows as "18.00" and 12.5 as
    // "12.50".
    form.rateText = QString::number(AppParser::toDouble(row.value(QLatin1String("rate"))), 'f', 2);
    form.description = jsonText(row.value(QLatin1String("description")));
    form.type =
        jsonValueText(row.value(QLatin1String("type"))).value_or(QStringLiteral("percentage"));
    form.active = isTrueOrOne(row.value(QLatin1String("is_active")));
    form.inclusive = isTrueOrOne(row.value(QLatin1String("is_inclusive")));
    return form;
}

std::optional<QString> TaxForm::validationError() const {
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("Enter the tax's name.");
    }
    // The allowed range follows the type chosen in the form, so switching between percentage and
    // fixed changes which rates pass.
    const NumberField rate = number_fields::taxRate(type == u"percentage");
    // The value read from the text goes back to the same field for its refusal; no message means
    // the form is valid.
    return rate.refusal(rate.read(rateText));
}

QJsonObject TaxForm::payload() const {
    return QJsonObject{
        {QStringLiteral("name"), name.trimmed()},
        {QStringLiteral("rate"), readDecimal(rateText).value_or(0)},
        {QStringLiteral("type"), type},
        {QStringLiteral("is_active"), active},
        {QStringLiteral("is_inclusive"), inclusive},
        {QStringLiteral("description"), description.trimmed()},
    };
}

QCoro::Task<FormSaveOutcome> saveTax(ProviderContainer& container, TaxForm form) {
    if (const std::optional<QString> error = form.validationError()) {
        co_return FormSaveOutcome{false, *error};
    }
    // The container can be destroyed while the write is awaited; the guard then skips
    // invalidation, but the outcome is still returned.
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedTaxesService> service =
            container.read(managedTaxesServiceProvider);
        // An id means the dialog edits an existing rule, so it is updated; otherwise a new rule is
        // created.
        if (form.id) {
            co_await service->updateTax(*form.id, form.payload());
        } else {
            co_await service->createTax(form.payload());
        }
        if (guard) {
            // A tax change alters prices, so the cart's quote is invalidated along with the tax
            // list.
            guard->invalidate(managedTaxesProvider);
            guard->invalidate(pricingQuoteProvider);
        }
        co_return FormSaveOutcome{true, QStringLiteral("Tax setting saved!")};
    } catch (const std::exception& e) {
        co_return FormSaveOutcome{false,
                                  QStringLiteral("Error: ") + loggedFailureText("Save Tax", e)};
    }
}

QCoro::Task<ScreenMessage> deleteTax(ProviderContainer& container, qint64 id) {
    // Same guard as in saveTax: if the container is gone after the await, invalidation is skipped.
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedTaxesService> service =
            container.read(managedTaxesServiceProvider);
        co_await service->deleteTax(id);
        if (guard) {
            guard->invalidate(managedTaxesProvider);
            guard->invalidate(pricingQuoteProvider);
        }
        co_return ScreenMessage{QStringLiteral("Tax rule deleted"), MessageTone::success};
    } catch (const std::exception& e) {
        co_return ScreenMessage{QStringLiteral("Error: ") + loggedFailureText("Delete Tax", e),
                                MessageTone::error};
    }
}

} // namespace tax_management
