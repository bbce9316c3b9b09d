#pragma once

#include <QVariant>

#include <stdexcept>

// The values that may cross a method channel: null, bool, 32- and 64-bit integers, double,
// text, byte arrays (typed byte data, distinct from lists of numbers), lists and maps with text
// keys, nested freely. Anything else is refused, as a wire codec would refuse it.
class ChannelValueError final : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Gives a copy of `value` in the canonical form the receiving side sees: integers as int when
// they fit 32 bits, else qlonglong; float as double; QStringList as a list of texts;
// QVariantHash as QVariantMap; a null of any kind as an invalid QVariant.
// Throws ChannelValueError for a value of another type.
QVariant copyChannelValue(const QVariant& value);
