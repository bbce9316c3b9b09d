#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/files/file_picker.h"

namespace {

// QFileDialog over the active window; the dialog runs its own event loop while it is open.
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage() override {
        const QString path = QFileDialog::getOpenFileName(
            QApplication::activeWindow(), QString(),
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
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
