#pragma once

#include <QString>

// What a message's colour says; screens show it in a snack bar of that tone.
enum class MessageTone { plain, success, error, warning, info, accent };

// A message for the operator, decided by a controller and shown by a screen.
struct ScreenMessage {
    QString text;
    MessageTone tone = MessageTone::plain;
    bool operator==(const ScreenMessage&) const = default;
};
