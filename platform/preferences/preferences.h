#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

// The program's key-value preferences: an INI file, by default "preferences.ini" in the
// application data folder. Values are kept as text; the typed getters give nullopt when the
// key is absent or its text is not of that type. Every write is flushed to disk at once and
// returns false when the file could not be written. A damaged file is read as far as it can
// be and rewritten on the next write. Use from one thread (the UI thread).
class Preferences final {
public:
    explicit Preferences(QString filePath);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The shared instance over defaultFilePath(), created on first use; it lives until the
    // application object is destroyed.
    static Preferences& instance();
    static QString defaultFilePath();

    QString filePath() const { return _filePath; }

    std::optional<QString> getString(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const; // finite values only
    std::optional<bool> getBool(const QString& key) const;     // "true" or "false" only
    bool contains(const QString& key) const;
    QStringList keys() const;

    [[nodiscard]] bool setString(const QString& key, const QString& value);
    [[nodiscard]] bool setInt(const QString& key, qint64 value);
    [[nodiscard]] bool setDouble(const QString& key, double value); // refuses NaN and infinity
    [[nodiscard]] bool setBool(const QString& key, bool value);
    // True when the key is absent afterwards.
    [[nodiscard]] bool remove(const QString& key);

private:
    bool _write(const QString& key, const std::optional<QString>& value);

    QString _filePath;
};
