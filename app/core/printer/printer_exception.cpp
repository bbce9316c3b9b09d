/*
 * Gives printer errors their log text: printer exceptions get a prefix, other standard exceptions
 * give their what() text, and anything else gives a fixed text.
 */
#include "core/printer/printer_exception.h"

#include <QDebug>

PrinterException::PrinterException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString printerErrorText(const std::exception& error) {
    if (dynamic_cast<const PrinterException*>(&error)) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    }
    return QString::fromUtf8(error.what());
}

QString printerErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return printerErrorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void printerLog(const QString& line) {
    // Written without quotes around the text.
    qDebug().noquote() << line;
}
