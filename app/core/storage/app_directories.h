#pragma once

#include <QString>

// The folder of the program's SQLite files: "databases" under the application data directory.
QString appDatabasesDirectory();
