#pragma once

#include <functional>

#include <QString>

class QWidget;

// Asks a yes/no question in a small modal dialog over `parent`'s window and returns at once;
// `answer` runs once with true for "Yes", false for "No" or any other way of closing it (it
// does not run when `parent` goes away first). The "Yes" button is red when `destructive`,
// else in the accent colour. Object names: confirmDialog, confirmYesButton, confirmNoButton.
void askConfirmation(QWidget* parent, const QString& title, const QString& text, bool destructive,
                     std::function<void(bool)> answer);
