#pragma once

#include <QString>

#include <stdexcept>

// A failure of the SQL layer: a statement the driver refused, a closed database, a value that
// cannot be bound, or a file the caller refused to open. what() carries the driver's text.
class SqlException : public std::runtime_error {
public:
    explicit SqlException(const QString& message, const QString& nativeCode = {});

    QString message() const { return QString::fromUtf8(what()); }
    // SQLite's extended result code as text ("2067" for a UNIQUE violation); empty when the
    // failure did not come from the driver.
    QString nativeCode() const { return _nativeCode; }

private:
    QString _nativeCode;
};
