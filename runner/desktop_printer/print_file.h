#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// The file that carries one job's bytes to a print tool: "escpos_print_<UUID>.bin" in
// `directory`, readable by its owner only, written to a side file that then takes the final
// name. Gives its path, or nothing when it cannot be written (nothing is left behind then).
// Any thread.
std::optional<QString> writeRawPrintFile(const QString& directory, const QByteArray& bytes);

// Removes the file when it goes out of scope; a failed removal is ignored.
class PrintFileRemover final {
public:
    explicit PrintFileRemover(QString path) : _path(std::move(path)) {}
    ~PrintFileRemover();
    PrintFileRemover(const PrintFileRemover&) = delete;
    PrintFileRemover& operator=(const PrintFileRemover&) = delete;

private:
    QString _path;
};
