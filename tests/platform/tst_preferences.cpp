/*
 * Tests Preferences, a key-value store kept in an INI file that a plain QSettings can also read.
 * Typed values are written through one object and read back through another on the same path.
 * Texts with INI-special characters must come back unchanged, and typed getters return nullopt for
 * texts they cannot parse. A damaged file is still read and is repaired by the next write. A write
 * that changes nothing leaves the file untouched, a write that cannot land returns false, and the
 * shared instance sits in the app data folder. Every case takes a new file name from freshPath,
 * because Qt caches parsed files by name.
 */
#include "platform/preferences/preferences.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits>

namespace {

// Writes raw bytes, truncating any earlier content, so a test can plant damaged or binary files
// that the Preferences setters would never produce.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private:
    // Holds every file this run creates; QTemporaryDir removes the folder when the test object is
    // destroyed.
    QTemporaryDir _dir;
    // Numbers the paths freshPath hands out; the first call gives prefs_1.ini, the next
    // prefs_2.ini, so no name is ever reused.
    int _files = 0;
    // A fresh file per case: Qt caches parsed files by name for the whole process.
    QString freshPath() { return _dir.filePath(QStringLiteral("prefs_%1.ini").arg(++_files)); }

private Q_SLOTS:
    void typedValuesRoundTrip() {
        const QString path = freshPath();
        {
            // The writing object lives only inside this block, so the reads below go through a
            // separate object on the same path.
            Preferences prefs(path);
            QVERIFY(prefs.setString(QStringLiteral("printer_width"), QStringLiteral("mm80")));
            QVERIFY(prefs.setInt(QStringLiteral("branch_id"), 7));
            // The smallest qint64 checks that the extreme value survives the round trip through
            // text without overflowing on the way back.
            QVERIFY(prefs.setInt(QStringLiteral("min"), std::numeric_limits<qint64>::min()));
            // 0.1 has no exact binary form, and it is compared exactly, so the stored text must
            // give back the same double bit for bit.
            QVERIFY(prefs.setDouble(QStringLiteral("ratio"), 0.1));
            QVERIFY(prefs.setBool(QStringLiteral("auto_print_kot"), true));
            QVERIFY(prefs.setString(QStringLiteral("empty"), QString()));
            // NaN is refused: the setter returns false and, as checked further down, no key is
            // stored.
            QVERIFY(
                !prefs.setDouble(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN()));
        }
        Preferences prefs(path); // a second object reads what the first wrote
        QCOMPARE(prefs.getString(QStringLiteral("printer_width")), QStringLiteral("mm80"));
        QCOMPARE(prefs.getInt(QStringLiteral("branch_id")), qint64(7));
        QCOMPARE(prefs.getInt(QStringLiteral("min")), std::numeric_limits<qint64>::min());
        QCOMPARE(prefs.getDouble(QStringLiteral("ratio")), 0.1);
        QCOMPARE(prefs.getBool(QStringLiteral("auto_print_kot")), true);
        QCOMPARE(prefs.getString(QStringLiteral("empty")), QStringLiteral(""));
        QVERIFY(prefs.contains(QStringLiteral("empty"))); // stored empty is not absent
        QVERIFY(!prefs.contains(QStringLiteral("nan")));
        QCOMPARE(prefs.getString(QStringLiteral("missing")), std::nullopt);
        // Keys come back in alphabetical order rather than the order they were written, and the
        // refused "nan" key is absent.
        QCOMPARE(prefs.keys(),
                 (QStringList{QStringLiteral("auto_print_kot"), QStringLiteral("branch_id"),
                              QStringLiteral("empty"), QStringLiteral("min"),
                              QStringLiteral("printer_width"), QStringLiteral("ratio")}));

        QVERIFY(prefs.remove(QStringLiteral("branch_id")));
        // Removing a key that was never stored still reports success.
        QVERIFY(prefs.remove(QStringLiteral("never_there")));
        // A temporary object reads the file again to confirm the removal reached other readers.
        QCOMPARE(Preferences(path).getInt(QStringLiteral("branch_id")), std::nullopt);
    }

    // Each row holds something INI or QSettings treats specially: commas (lists), quotes,
    // newlines, outer spaces, the @Variant prefix, section and comment syntax, backslashes, and
    // non-ASCII text.
    void textsSurviveTheFileFormat_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << QStringLiteral("Cafe, Bar");
        QTest::newRow("quotes") << QStringLiteral("\"quoted\" 'single'");
        QTest::newRow("newline") << QStringLiteral("line 1\nline 2");
        QTest::newRow("outer spaces") << QStringLiteral("  spaced  ");
        QTest::newRow("variant marker") << QStringLiteral("@Variant(\\0\\0)");
        QTest::newRow("ini syntax") << QStringLiteral("[section]\nkey=value ; comment");
        QTest::newRow("backslashes") << QStringLiteral("C:\\logos\\new.png");
        QTest::newRow("unicode") << QStringLiteral("₹ Dosa Café");
    }
    void textsSurviveTheFileFormat() {
        QFETCH(QString, text);
        const QString path = freshPath();
        QVERIFY(Preferences(path).setString(QStringLiteral("offline_desktop_branch_name"), text));
        // A second key written after the tricky one shows the first text neither swallowed the
        // entry after it nor spilled into it.
        QVERIFY(Preferences(path).setString(QStringLiteral("other"), QStringLiteral("x")));
        QCOMPARE(Preferences(path).getString(QStringLiteral("offline_desktop_branch_name")), text);
        // Exactly two keys, so no part of the text was split off as a key of its own.
        QCOMPARE(Preferences(path).keys().size(), 2); // nothing leaked into extra keys
    }

    // An invalid QVariant in a column means that getter must return nullopt for the stored text; a
    // valid one gives the value it must return.
    void typedGettersRefuseOtherTexts_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("asInt");    // invalid: nullopt
        QTest::addColumn<QVariant>("asDouble"); // invalid: nullopt
        QTest::addColumn<QVariant>("asBool");   // invalid: nullopt
        const QVariant none;
        QTest::newRow("word") << "abc" << none << none << none;
        QTest::newRow("integer") << "42" << QVariant(42) << QVariant(42.0) << none;
        QTest::newRow("real") << "1.5" << none << QVariant(1.5) << none;
        // A comma is not taken as a decimal separator, so "1,5" is no number at all.
        QTest::newRow("comma decimal") << "1,5" << none << none << none;
        QTest::newRow("true") << "true" << none << none << QVariant(true);
        QTest::newRow("false") << "false" << none << none << QVariant(false);
        // Only lowercase "true" and "false" are booleans, and "1" (next rows) is an integer and a
        // double but not a bool.
        QTest::newRow("capital True") << "True" << none << none << none;
        QTest::newRow("one") << "1" << QVariant(1) << QVariant(1.0) << none;
        // Texts naming non-finite values are refused by getDouble, matching the setter's refusal
        // of NaN.
        QTest::newRow("nan") << "nan" << none << none << none;
        QTest::newRow("infinity") << "inf" << none << none << none;
        // 9223372036854775808 is one more than the qint64 maximum: getInt refuses it, while
        // getDouble accepts it.
        QTest::newRow("too big") << "9223372036854775808" << none << QVariant(9223372036854775808.0)
                                 << none;
        QTest::newRow("empty") << "" << none << none << none;
    }
    void typedGettersRefuseOtherTexts() {
        QFETCH(QString, stored);
        QFETCH(QVariant, asInt);
        QFETCH(QVariant, asDouble);
        QFETCH(QVariant, asBool);
        Preferences prefs(freshPath());
        QVERIFY(prefs.setString(QStringLiteral("k"), stored));
        const auto i = prefs.getInt(QStringLiteral("k"));
        const auto d = prefs.getDouble(QStringLiteral("k"));
        const auto b = prefs.getBool(QStringLiteral("k"));
        // Presence is compared first; the values are compared only when the getter returned one.
        QCOMPARE(i.has_value(), asInt.isValid());
        QCOMPARE(d.has_value(), asDouble.isValid());
        QCOMPARE(b.has_value(), asBool.isValid());
        if (i) {
            QCOMPARE(*i, asInt.toLongLong());
        }
        if (d) {
            QCOMPARE(*d, asDouble.toDouble());
        }
        if (b) {
            QCOMPARE(*b, asBool.toBool());
        }
    }

    void damagedFileIsReadAndRepaired_data() {
        QTest::addColumn<QByteArray>("content");
        // Each row begins with a valid theme=dark line so the test can check that what precedes
        // the damage still reads.
        QTest::newRow("unclosed section") << QByteArray("theme=dark\n[broken\nx=1\n");
        static const char junk[] = "theme=dark\n\0\1\xff\xfe==[[\n\x80";
        // sizeof - 1 drops only the array's terminating NUL, so the embedded zero bytes stay in
        // the content.
        QTest::newRow("binary junk") << QByteArray(junk, sizeof(junk) - 1);
        QTest::newRow("bad variant")
            << QByteArray("theme=dark\nv=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\xffQPoint)\n");
        QTest::newRow("line without value") << QByteArray("theme=dark\njust words\n");
        // A list and a @Rect are forms QSettings can store but are not plain texts; the rect must
        // not read as an integer.
        QTest::newRow("list and rect") << QByteArray("theme=dark\nl=a, b\nr=@Rect(1 2 3 4)\n");
    }
    void damagedFileIsReadAndRepaired() {
        QFETCH(QByteArray, content);
        const QString readFirst = freshPath();
        writeFile(readFirst, content);
        Preferences prefs(readFirst);
        QCOMPARE(prefs.getString(QStringLiteral("theme")), QStringLiteral("dark"));
        // Every key recovered from the damage goes through each getter; only the absence of a
        // crash is checked.
        for (const QString& key : prefs.keys()) { // whatever else was read must not crash
            Q_UNUSED(prefs.getString(key));
            Q_UNUSED(prefs.getInt(key));
            Q_UNUSED(prefs.getBool(key));
        }
        QCOMPARE(prefs.getInt(QStringLiteral("r")), std::nullopt);

        // A write as the very first access meets the damage while writing: it still goes
        // through, reports success and leaves a file that reads cleanly.
        const QString writeFirst = freshPath();
        writeFile(writeFirst, content);
        QVERIFY(
            Preferences(writeFirst)
                .setString(QStringLiteral("offline_desktop_theme_mode"), QStringLiteral("light")));
        // A copy under a new name makes QSettings parse the rewritten bytes from disk, not serve
        // Qt's cached parse of writeFirst.
        const QString copy = freshPath(); // a name Qt has not cached
        QVERIFY(QFile::copy(writeFirst, copy));
        QSettings fresh(copy, QSettings::IniFormat);
        QCOMPARE(fresh.value(QStringLiteral("offline_desktop_theme_mode")).toString(),
                 QStringLiteral("light"));
        QCOMPARE(fresh.value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        // NoError shows the rewrite left no format error in the file.
        QCOMPARE(fresh.status(), QSettings::NoError);
    }

    void unchangedWritesLeaveTheFileAlone() {
        const QString path = freshPath();
        Preferences prefs(path);
        QVERIFY(prefs.setString(QStringLiteral("name"), QStringLiteral("Harbour Road")));
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
        // Backdates the file's modification time by a day, so any later write is seen as a change
        // of that time.
        const auto setOld = [&path, &old] {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        };
        const auto written = [&path, &old] {
            return QFileInfo(path).fileTime(QFileDevice::FileModificationTime) != old;
        };
        setOld();
        // Storing the value already held and removing an absent key both report success without
        // touching the file.
        QVERIFY(prefs.setString(QStringLiteral("name"), QStringLiteral("Harbour Road")));
        QVERIFY(prefs.remove(QStringLiteral("logo")));
        QVERIFY(!written());
        QVERIFY(prefs.setString(QStringLiteral("name"), QStringLiteral("Harbour Rd")));
        QVERIFY(written());
        setOld();
        QVERIFY(prefs.remove(QStringLiteral("name")));
        QVERIFY(written());
        QCOMPARE(Preferences(path).getString(QStringLiteral("name")), std::nullopt);
    }

    void failedWritesAreReported() {
        // A folder that cannot be created: its parent is a file.
        const QString blocker = _dir.filePath(QStringLiteral("blocker"));
        writeFile(blocker, "x");
        // The parent path is a regular file, so no folder can be created for the preferences file.
        Preferences unwritable(blocker + QStringLiteral("/preferences.ini"));
        QVERIFY(!unwritable.setString(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(!unwritable.setBool(QStringLiteral("a"), true));

        // An existing file that does not parse ("0-7" has no "=") and that even root cannot
        // write.
        const QString cpuList = QStringLiteral("/sys/devices/system/cpu/online");
        QFile probe(cpuList);
        // Skips where the kernel file does not exist or can be opened for writing, since the case
        // needs a file that can be neither parsed nor written.
        if (!probe.exists() || probe.open(QIODevice::ReadWrite)) {
            QSKIP("no read-only kernel file to write to on this system");
        }
        Preferences damagedReadOnly(cpuList);
        QVERIFY(!damagedReadOnly.setString(QStringLiteral("a"), QStringLiteral("b")));
    }

    void sharedInstanceLivesInTheAppDataFolder() {
        // instance() returns the same object on every call, checked by address below.
        Preferences& shared = Preferences::instance();
        QCOMPARE(&Preferences::instance(), &shared);
        QCOMPARE(shared.filePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/preferences.ini"));
        QVERIFY(
            shared.setString(QStringLiteral("offline_desktop_theme_mode"), QStringLiteral("dark")));
        // The file exists after the first write, so any missing folders on the way were created
        // then.
        QVERIFY(QFile::exists(shared.filePath())); // folders created on first write
        QCOMPARE(
            Preferences(shared.filePath()).getString(QStringLiteral("offline_desktop_theme_mode")),
            QStringLiteral("dark"));
    }
};

VANDRELL_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
