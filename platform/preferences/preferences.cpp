#include "platform/preferences/preferences.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cmath>

namespace {

Preferences* sharedInstance = nullptr;

void destroySharedInstance() {
    delete sharedInstance;
    sharedInstance = nullptr;
}

} // namespace

Preferences::Preferences(QString filePath) : _filePath(std::move(filePath)) {}

Preferences& Preferences::instance() {
    if (!sharedInstance) {
        sharedInstance = new Preferences(defaultFilePath());
        qAddPostRoutine(destroySharedInstance);
    }
    return *sharedInstance;
}

QString Preferences::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.ini");
}

// A QSettings object per call: QSettings keeps the first error it meets for its whole life, so a
// long-lived one that once read a damaged file would report every later write as failed. Qt
// caches the parsed file between objects, so this costs a stat.

std::optional<QString> Preferences::getString(const QString& key) const {
    if (key.isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = QSettings(_filePath, QSettings::IniFormat).value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        // A text with commas that was written into the file by hand, without quotes.
        return value.toStringList().join(QStringLiteral(", "));
    default:
        return std::nullopt;
    }
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const std::optional<QString> text = getString(key);
    bool ok = false;
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const std::optional<QString> text = getString(key);
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0.0;
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const std::optional<QString> text = getString(key);
    if (text == QStringLiteral("true")) {
        return true;
    }
    if (text == QStringLiteral("false")) {
        return false;
    }
    return std::nullopt;
}

bool Preferences::contains(const QString& key) const {
    return !key.isEmpty() && QSettings(_filePath, QSettings::IniFormat).contains(key);
}

QStringList Preferences::keys() const {
    return QSettings(_filePath, QSettings::IniFormat).allKeys();
}

bool Preferences::setString(const QString& key, const QString& value) {
    // A null QString would be written as an empty value anyway; store it as one.
    return _write(key, value.isNull() ? QStringLiteral("") : value);
}

bool Preferences::setInt(const QString& key, qint64 value) {
    return _write(key, QString::number(value));
}

bool Preferences::setDouble(const QString& key, double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    return _write(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool Preferences::setBool(const QString& key, bool value) {
    return _write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool Preferences::remove(const QString& key) {
    return _write(key, std::nullopt);
}

bool Preferences::_write(const QString& key, const std::optional<QString>& value) {
    if (key.isEmpty()) {
        return false;
    }
    QSettings::Status status = QSettings::NoError;
    {
        QSettings settings(_filePath, QSettings::IniFormat);
        // A file that already holds the change is not written again (each write replaces the
        // whole file under a lock).
        if (settings.status() == QSettings::NoError) {
            const QVariant stored = settings.value(key);
            const bool held =
                value ? stored.typeId() == QMetaType::QString && stored.toString() == *value
                      : !settings.contains(key);
            if (held) {
                return true;
            }
        }
        if (value) {
            settings.setValue(key, *value);
        } else {
            settings.remove(key);
        }
        settings.sync();
        status = settings.status();
    }
    if (status != QSettings::FormatError) {
        return status == QSettings::NoError;
    }
    // The old file could not be fully parsed. Qt still writes what it could read plus this
    // change, but would not report a failed write after that first error: sync once more.
    // After a good write nothing is pending and the file is unchanged; after a failed one the
    // change is still pending and this write fails again, this time reported.
    QSettings check(_filePath, QSettings::IniFormat);
    check.sync();
    return check.status() == QSettings::NoError;
}
