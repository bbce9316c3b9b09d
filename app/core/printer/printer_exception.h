#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// An error the printer layer raises itself. what() is the bare message; shown as text it reads
// "Exception: " followed by the message (see printerErrorText).
class PrinterException : public std::runtime_error {
public:
    explicit PrinterException(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The text by which an error reaches the printer state and the log: "Exception: " and the
// message for a PrinterException, the message for another std::exception, "Unknown error"
// for anything else.
QString printerErrorText(std::exception_ptr error);
QString printerErrorText(const std::exception& error);

// One debug line of the printer layer, written as given (no quotes added).
void printerLog(const QString& line);
