#pragma once

#include <QString>

#include <exception>

// A failure that the local services let through, in the operator's words: a database error
// says what went wrong without its SQL ("the database is busy. Please try again."); any other
// error keeps its own text.
QString localFailureText(const std::exception& error);

// Logs "<operation> Error: " and the failure in full (the SQL included), then gives
// localFailureText() for the screen.
QString loggedFailureText(const char* operation, const std::exception& error);
