#pragma once

#include <optional>

#include <QString>

// Rounds an amount in rupees to two decimals by writing it with two fixed decimals and reading
// the text back. Exact binary ties round away from zero (0.125 gives 0.13), unlike printf, which
// rounds them to even; every money rounding in the application goes through here.
// A non-finite amount gives 0, and -0.00 gives 0.
double roundMoney(double amount);

// "₹", the sign in front of every amount shown.
QString rupeeSign();

// An amount as the screens show it: "₹" and the amount with `decimals` fixed decimals (2 by
// default, 0 for whole rupees), rounded like roundMoney (ties away from zero); never "-0".
QString formatRupees(double amount, int decimals = 2);

// An amount typed by the operator: the trimmed text read as a decimal number, or none when it
// is not one. "NaN", "Infinity" and numbers too large to hold ("1e999") are not amounts.
std::optional<double> parseAmount(const QString& text);
