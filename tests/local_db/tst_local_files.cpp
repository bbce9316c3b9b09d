/*
 * Checks the offline asset helpers: where the receipt-logo and menu-image folders lie, how a
 * picked path is stored, how menu pictures are checked, and which paths deleteReceiptLogo may
 * remove. A blank path stores nothing. Web addresses and local paths to no existing file are kept
 * trimmed. An existing local file is copied under a fresh UUID name. runTask gives back each
 * asynchronous call's result, and the failure tests expect its exception to come through it.
 * _picked lives as long as the test object, so every test shares it as the source of picked files,
 * while the stored copies go to the real data folders.
 */
#include "features/offline_desktop/data/offline_local_files.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace offline_local;

namespace {

// Creates any missing parent folders first. Returns a null QString when the file cannot be opened,
// so a failed setup shows up as an empty path in later checks. The default content is the five
// bytes "image", which is not a picture whatever the file's name.
QString writeFile(const QString& path, const QByteArray& bytes = "image") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(bytes);
    return path;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Records whether the variable was set, and its old value, before changing it. A nullopt value
    // unsets the variable instead of setting it empty.
    ScopedEnv(const char* name, const std::optional<QByteArray>& value)
        : _name(name), _had(qEnvironmentVariableIsSet(name)), _old(qgetenv(name)) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    // Puts back the exact earlier state, including "unset". Objects are destroyed in reverse
    // order, so the last variable changed is restored first.
    ~ScopedEnv() {
        if (_had) {
            qputenv(_name, _old);
        } else {
            qunsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* _name;
    // Needed because qgetenv returns an empty array both for an unset variable and for one set to
    // empty.
    bool _had;
    QByteArray _old;
};

// Lowercase hex in 8-4-4-4-12 groups, with version digit 4 and variant 8, 9, a or b. The pattern
// is anchored only at the start, so the length check in the copy test rules out extra text before
// the extension.
const QRegularExpression kUuidName(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));

} // namespace

class TestLocalFiles : public QObject {
    Q_OBJECT

private:
    // One folder shared by all tests for the source files they "pick"; rows write distinct names
    // so they do not collide.
    QTemporaryDir _picked;

private Q_SLOTS:
    // Both folders share the writable generic data location and one parent folder, and differ only
    // in their last component.
    void foldersLieInTheGenericDataFolder() {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(_offlineReceiptLogoDirectory(),
                 base + QStringLiteral("/Vandrell/offline-receipt-logos"));
        QCOMPARE(_offlineMenuImageDirectory(),
                 base + QStringLiteral("/Vandrell/offline-menu-images"));
    }

    // A HOME of only spaces, with XDG_DATA_HOME unset, must make both helpers fall back to fixed
    // names directly under the system temporary folder.
    void withoutAHomeFolderBothFoldersAreTemporary() {
        ScopedEnv home("HOME", QByteArray("   "));
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        QCOMPARE(_offlineReceiptLogoDirectory(),
                 QDir::tempPath() + QStringLiteral("/vandrell_offline_receipt_logos"));
        QCOMPARE(_offlineMenuImageDirectory(),
                 QDir::tempPath() + QStringLiteral("/vandrell_offline_menu_images"));
    }

    // A null stored value means nothing is kept. Other rows keep the input trimmed with its case
    // unchanged, so "A.JPG" survives. A local path to a file that does not exist is kept as given
    // rather than copied.
    void pathsThatNeedNoCopyAreStoredAsGiven_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spaces only") << "   " << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("web address") << "  https://cdn.example.invalid/a.png "
                                     << "https://cdn.example.invalid/a.png";
        QTest::newRow("plain web address") << "http://x.invalid/A.JPG"
                                           << "http://x.invalid/A.JPG";
        QTest::newRow("missing file") << " /no/such/file.png "
                                      << "/no/such/file.png";
    }
    // Both entry points must agree on every row, and no row may create a copy in the menu folder.
    void pathsThatNeedNoCopyAreStoredAsGiven() {
        QFETCH(QString, path);
        QFETCH(QString, stored);
        const auto menu = runTask(_resolveMenuItemImagePath(path));
        const auto logo = runTask(persistReceiptLogo(path));
        QCOMPARE(menu, stored.isNull() ? std::nullopt : std::optional<QString>(stored));
        QCOMPARE(logo, menu);
        // Assumes no earlier test stored a menu image. Qt runs test slots in declaration order,
        // and menuImagesGoToTheirOwnFolder comes later.
        QVERIFY(!QFile::exists(_offlineMenuImageDirectory()) ||
                QDir(_offlineMenuImageDirectory()).isEmpty());
    }

    // The copy keeps the part after the last dot, case included. A name with no dot, or a hidden
    // file whose only dot leads the name, gets ".png".
    void aPickedFileIsCopiedUnderANewNameWithItsExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("capital JPG") << "photo.JPG"
                                     << ".JPG";
        QTest::newRow("no extension") << "photo"
                                      << ".png";
        QTest::newRow("dotted name") << "my.logo.webp"
                                     << ".webp";
        QTest::newRow("hidden file") << ".logo"
                                     << ".png";
    }
    void aPickedFileIsCopiedUnderANewNameWithItsExtension() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        // The content names the source file, so the byte comparison below proves the copy came
        // from this row's file.
        const QString picked = writeFile(_picked.filePath(name), "bytes of " + name.toUtf8());
        const std::optional<QString> stored = runTask(persistReceiptLogo(picked));
        QVERIFY(stored);
        const QFileInfo info(*stored);
        QCOMPARE(info.absolutePath(), _offlineReceiptLogoDirectory());
        QVERIFY2(kUuidName.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
        QVERIFY(info.fileName().endsWith(extension));
        // 36 characters of UUID plus the extension, for example "photo.JPG" gives 36 + 4 = 40.
        QCOMPARE(info.fileName().size(), 36 + extension.size());
        QFile copy(*stored);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), "bytes of " + name.toUtf8());
        QVERIFY(QFile::exists(picked)); // the picked file stays
        // Resolving the stored path again returns it, normalised, without another copy.
        const qsizetype files = QDir(_offlineReceiptLogoDirectory()).entryList(QDir::Files).size();
        // Goes into the folder, up to its parent and back in. Once cleaned, this path equals the
        // stored one, which must come back unchanged.
        const QString unnormalised = _offlineReceiptLogoDirectory() +
                                     QStringLiteral("/./../offline-receipt-logos/") +
                                     info.fileName();
        QCOMPARE(runTask(persistReceiptLogo(unnormalised)), stored);
        QCOMPARE(QDir(_offlineReceiptLogoDirectory()).entryList(QDir::Files).size(), files);
    }

    // An 8 by 6 red image saved as PNG is a readable picture, so it is copied into the menu folder
    // rather than the logo folder.
    void menuImagesGoToTheirOwnFolder() {
        const QString picked = _picked.filePath(QStringLiteral("dish.png"));
        QImage dish(8, 6, QImage::Format_RGB32);
        dish.fill(Qt::red);
        QVERIFY(dish.save(picked));
        const std::optional<QString> stored = runTask(_resolveMenuItemImagePath(picked));
        QVERIFY(stored);
        QCOMPARE(QFileInfo(*stored).absolutePath(), _offlineMenuImageDirectory());

        // A file that is no picture is refused with the reason, and nothing is stored.
        const QString notAPicture = writeFile(_picked.filePath(QStringLiteral("menu.png")));
        try {
            runTask(_resolveMenuItemImagePath(notAPicture));
            QFAIL("a file that is no picture was stored");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(
                         QStringLiteral("The picked file cannot be shown as a picture (")),
                     e.what());
        }
        // Exactly one file, the earlier copy, remains: the refused file left nothing behind.
        QCOMPARE(QDir(_offlineMenuImageDirectory()).entryList(QDir::Files),
                 QStringList{QFileInfo(*stored).fileName()});
    }

    // A regular file named "blocker" stands where the target's parent folder would have to be, so
    // the folder cannot be made and the call must throw.
    void aFolderThatCannotBeCreatedFailsTheCall() {
        const QString picked = writeFile(_picked.filePath(QStringLiteral("x.png")));
        const QString blocker = writeFile(_picked.filePath(QStringLiteral("blocker")));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            runTask(_resolveLocalAssetPath(picked, blocker + QStringLiteral("/logos"))));
    }

    // Only the file directly inside the logo folder may go. Each other path fails a different
    // rule: a sibling folder whose name starts with the folder's name, a file elsewhere, a ".."
    // path leading out to that sibling, a web address, a blank string, the folder itself, and
    // nullopt.
    void deleteRemovesOnlyFilesInsideTheLogoFolder() {
        const QString folder = _offlineReceiptLogoDirectory();
        const QString inside = writeFile(folder + QStringLiteral("/old.png"));
        // Same prefix, different folder: never inside.
        const QString sibling = writeFile(folder + QStringLiteral("-old/evil.png"));
        const QString outside = writeFile(_picked.filePath(QStringLiteral("keep.png")));
        // Cleans to the sibling file, so the check must run after ".." is resolved, not on the raw
        // text.
        const QString escaping = folder + QStringLiteral("/../") + QFileInfo(folder).fileName() +
                                 QStringLiteral("-old/evil.png");

        for (const QString& path :
             {sibling, outside, escaping, QStringLiteral("https://x.invalid/old.png"),
              QStringLiteral("   "), folder}) {
            runTask(deleteReceiptLogo(path));
        }
        runTask(deleteReceiptLogo(std::nullopt));
        QVERIFY(QFile::exists(sibling));
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(inside));

        // Surrounding spaces are trimmed before the inside check, so this deletes the file.
        runTask(deleteReceiptLogo(QStringLiteral("  ") + inside + QStringLiteral(" ")));
        QVERIFY(!QFile::exists(inside));
        runTask(deleteReceiptLogo(inside)); // already gone: nothing happens
    }

    // Paths are compared after resolving "." and "..", one whole component at a time. The folder
    // does not count as inside itself.
    void insideMeansWholePathComponents_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("inside");
        QTest::newRow("child") << "/a/logos/x.png" << true;
        QTest::newRow("grandchild") << "/a/logos/sub/x.png" << true;
        QTest::newRow("prefix sibling") << "/a/logos-old/x.png" << false;
        QTest::newRow("dot dot out") << "/a/logos/../x.png" << false;
        QTest::newRow("the folder itself") << "/a/logos" << false;
        QTest::newRow("dot segments in") << "/a/./logos/./x.png" << true;
    }
    // Every row is checked with and without a trailing separator on the folder, so the slash must
    // not change the result.
    void insideMeansWholePathComponents() {
        QFETCH(QString, file);
        QFETCH(bool, inside);
        QCOMPARE(_isInsideFolder(file, QStringLiteral("/a/logos")), inside);
        QCOMPARE(_isInsideFolder(file, QStringLiteral("/a/logos/")), inside);
    }
};

VANDRELL_TEST_MAIN(TestLocalFiles)
#include "tst_local_files.moc"
