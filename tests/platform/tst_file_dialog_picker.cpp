// The open-file dialog behind the image picker offers the picture formats this build reads, and
// no other: a file it offers can be shown.
#include "platform/files/file_picker.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QRegularExpression>
#include <QTimer>

class TestFileDialogPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theImageDialogOffersTheFormatsThisBuildReads() {
        QStringList filters;
        QTimer answer;
        connect(&answer, &QTimer::timeout, &answer, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                filters = dialog->nameFilters();
                dialog->reject();
            }
        });
        answer.start(10);
        const std::shared_ptr<FilePicker> picker = makeDialogFilePicker();
        QCOMPARE(runTask(picker->pickImage()), std::nullopt); // cancelled
        QCOMPARE(filters.size(), 1);

        const QList<QByteArray> readable = QImageReader::supportedImageFormats();
        QSet<QByteArray> offered;
        const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        for (auto match = pattern.globalMatch(filters.first()); match.hasNext();) {
            const QByteArray extension = match.next().captured(1).toLatin1();
            QVERIFY2(readable.contains(extension.toLower()), extension.constData());
            offered.insert(extension);
        }
        // Both cases: a camera's "IMG_1.JPG" as well as "dish.jpg".
        for (const QByteArray extension : {"png", "PNG", "jpg", "JPG", "jpeg", "gif", "bmp"}) {
            QVERIFY2(offered.contains(extension), extension.constData());
        }
        QCOMPARE(offered.contains("webp"), readable.contains("webp"));
    }
};

VANDRELL_TEST_MAIN(TestFileDialogPicker)
#include "tst_file_dialog_picker.moc"
