/*
 * Writes one job's bytes to a uniquely named file in three steps: an exclusively created side file
 * ending in ".part", a full write, then a rename to the final name. On failure the side file is
 * removed, and the remover deletes the final file when it goes out of scope.
 */
#include "runner/desktop_printer/print_file.h"

#include <QFile>
#include <QUuid>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

// Loops because write may take fewer bytes than asked. A call interrupted by a signal (EINTR) is
// retried, and an error or a zero-byte write ends the loop with false.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

std::optional<QString> writeRawPrintFile(const QString& directory, const QByteArray& bytes) {
    const QString name = QStringLiteral("escpos_print_") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".bin");
    const QString path = directory + u'/' + name;
    const QByteArray finalName = QFile::encodeName(path);
    const QByteArray sideName = finalName + ".part";

    // O_EXCL with mode 0600: the bytes are never readable by anyone else, not even briefly.
    const int fd = ::open(sideName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    // Close is checked as well, since it can report a write error that write itself did not.
    if (!written || !closed || ::rename(sideName.constData(), finalName.constData()) != 0) {
        ::unlink(sideName.constData());
        return std::nullopt;
    }
    return path;
}

PrintFileRemover::~PrintFileRemover() {
    ::unlink(QFile::encodeName(_path).constData());
}
