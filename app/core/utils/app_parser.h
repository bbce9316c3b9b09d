#pragma once

#include <optional>

#include <QtGlobal>

class QJsonValue;
class QVariant;

// Lenient readers for loosely typed values: numbers that arrive as text, flags that arrive as
// numbers or words. They never fail; a value that cannot be read gives 0 (or the fallback).
// Reals are always finite: "NaN", "Infinity" and out-of-range values read as 0.
//
// The QVariant overloads read SQL rows and variant maps the same way: an invalid or null
// variant is null, bool is a flag, integral types are integers, double/float are reals and
// QString/QByteArray are text; anything else is "another kind".
class AppParser final {
public:
    AppParser() = delete;

    static qint64 toInt(const QJsonValue& value);
    static qint64 toInt(const QVariant& value);

    static double toDouble(const QJsonValue& value);
    static double toDouble(const QVariant& value);
    // What toDouble reads, or none where it would give 0 for want of a number: null, absent,
    // text that holds no number, a number out of range, a flag, a list or an object.
    static std::optional<double> readDouble(const QJsonValue& value);

    static bool toBool(const QJsonValue& value, bool fallback = false);
    static bool toBool(const QVariant& value, bool fallback = false);
};
