#pragma once

#include <optional>

#include <QString>

// A number as the management forms show it: the shortest decimal text that reads back as the
// same number, a whole number with one decimal zero ("5.0", "12.5"). Never an exponent.
QString shortestDecimalText(double value);

// What an operator typed in a number field, read as a decimal number ("12", " 2.5 ", "1e3"):
// none when it is not one. Only finite numbers are numbers ("nan" and "inf" are not).
std::optional<double> readDecimal(const QString& text);
