#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

#include "platform/files/file_picker.h"

namespace {

// The picture formats this build reads (WebP only with its plug-in), in either case: a phone's
// "IMG_1.JPG" is offered as well as "dish.jpg".
QString imageFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString extension = QString::fromLatin1(format);
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

// QFileDialog over the active window; the dialog runs its own event loop while it is open.
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage() override {
        const QString path = QFileDialog::getOpenFileName(
            QApplication::activeWindow(), QString(),
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), imageFilter());
        if (path.isEmpty()) {
            co_return std::nullopt;
        }
        co_return path;
    }

    QCoro::Task<std::optional<QString>> pickJsonFile() override {
        const QString path = QFileDialog::getOpenFileName(
            QApplication::activeWindow(), QString(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            QStringLiteral("JSON files (*.json)"));
        if (path.isEmpty()) {
            co_return std::nullopt;
        }
        co_return path;
    }
};

} // namespace

std::shared_ptr<FilePicker> makeDialogFilePicker() {
    return std::make_shared<DialogFilePicker>();
}
