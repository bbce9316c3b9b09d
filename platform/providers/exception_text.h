#pragma once

#include <QString>

#include <exception>

// The message of a caught exception: what() of a standard exception, else "Unknown error"
// (also for no exception at all).
QString exceptionText(const std::exception_ptr& error);
