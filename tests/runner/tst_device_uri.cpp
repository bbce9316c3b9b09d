/*
 * Tests three helpers from the desktop printer's device URI code with Qt Test. The first helper
 * takes a display name from a URI. The second picks the direct USB entries out of a device
 * listing. The third finds the path of the backend program a URI maps to, within a given folder.
 * Each case states the expected result, so a failing row names the URI whose handling changed.
 */
#include "runner/desktop_printer/device_uri.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

class TestDeviceUri : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a URI with its expected name. A null QString means no name at all, which is
    // different from an empty name.
    void displayNames_data() {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("name"); // null: no display name
        QTest::newRow("model") << "usb://EPSON/TM-T20III?serial=0123"
                               << "TM-T20III";
        QTest::newRow("maker keeps its case") << "usb://EPSON/"
                                              << "EPSON";
        QTest::newRow("slashes trimmed") << "usb://Star//TSP100//"
                                         << "TSP100";
        QTest::newRow("encoded model") << "usb://Citizen/CT%20S310II?serial=7"
                                       << "CT S310II";
        // %2520 decodes first to %20 and then to a space, so this row expects decoding to run
        // twice.
        QTest::newRow("encoded twice") << "usb://Star/TSP%2520100"
                                       << "TSP 100";
        // When the model fails to decode or is blank, the maker is expected as the name instead.
        QTest::newRow("second decoding fails") << "usb://EPSON/TM%25ZZ"
                                               << "EPSON";
        QTest::newRow("blank model") << "usb://EPSON/%20"
                                     << "EPSON";
        QTest::newRow("encoded maker") << "usb://Bixolon%20Co"
                                       << "Bixolon Co";
        QTest::newRow("non-ASCII model") << "usb://Maker/Caf%C3%A9%20%F0%9F%96%A8"
                                         << "Café 🖨";
        QTest::newRow("model not UTF-8") << "usb://Maker/%E9"
                                         << "Maker";
        // With neither maker nor model, the whole URI is expected back as the name.
        QTest::newRow("nothing but the scheme") << "usb:///"
                                                << "usb:///";
        // Only the host is expected here: the user and the port are dropped.
        QTest::newRow("user and port") << "socket://me@10.0.0.9:9100"
                                       << "10.0.0.9";
        // Each row from here on expects displayName to return no value.
        QTest::newRow("bad escape") << "usb://EPSON/TM%ZZ" << QString();
        QTest::newRow("space") << "usb://EPSON/TM T20" << QString();
        QTest::newRow("bad port") << "usb://EPSON:x/TM" << QString();
        QTest::newRow("bad scheme") << "1usb://EPSON/TM" << QString();
    }
    void displayNames() {
        QFETCH(QString, uri);
        QFETCH(QString, name);
        QCOMPARE(displayName(uri).value_or(QString()), name);
        // value_or alone cannot tell a missing result from a present but null one, so presence is
        // checked separately.
        QCOMPARE(displayName(uri).has_value(), !name.isNull());
    }

    // Only two entries are expected to pass. One has leading spaces and a CRLF ending. The other
    // holds a URI with a bad escape. The blank line, uppercase DIRECT, the usbx and file schemes,
    // and the double space are all rejected.
    void listingLines() {
        const QString listing = QStringLiteral("network socket\n"
                                               "  direct usb://EPSON/TM-T20III?serial=0123\r\n"
                                               "\n"
                                               "direct usb://Bad%ZZ\n"
                                               "DIRECT usb://Caps/Model\n"
                                               "direct usbx://Other/Model\n"
                                               "file file:///dev/null\n"
                                               "direct  usb://Two/Spaces\n");
        const QList<DirectUsbDevice> devices = parseDirectUsbDevices(listing);
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0].name, QStringLiteral("TM-T20III"));
        QCOMPARE(devices[0].uri, QStringLiteral("usb://EPSON/TM-T20III?serial=0123"));
        // A URI that does not split is its own name.
        QCOMPARE(devices[1].name, QStringLiteral("usb://Bad%ZZ"));
        QCOMPARE(devices[1].uri, QStringLiteral("usb://Bad%ZZ"));
    }

    // The temporary folder stands in as the backend folder. It holds an executable usb file, a
    // serial file without the execute bit, and a parallel folder, so only usb should resolve.
    void backendPaths() {
        QTemporaryDir dir;
        const auto make = [&dir](const QString& name, QFileDevice::Permissions permissions) {
            QFile file(dir.path() + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            file.setPermissions(permissions);
        };
        const auto exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        make(QStringLiteral("usb"), exec);
        make(QStringLiteral("serial"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QDir(dir.path()).mkdir(QStringLiteral("parallel"));

        QCOMPARE(directBackendPath(QStringLiteral("usb://EPSON/TM"), dir.path()),
                 std::optional<QString>(dir.path() + QStringLiteral("/usb")));
        // An uppercase scheme, no scheme, a bad escape and a backend that is not there should all
        // give no path.
        for (const QString& uri :
             {QStringLiteral("USB://EPSON/TM"), QStringLiteral("serial:/dev/ttyS0"),
              QStringLiteral("parallel:/dev/lp0"), QStringLiteral("EPSON/TM"),
              QStringLiteral("usb://EPSON/TM%ZZ"), QStringLiteral("ipp://host/")}) {
            QVERIFY2(!directBackendPath(uri, dir.path()), qPrintable(uri));
        }
    }
};

VANDRELL_TEST_MAIN(TestDeviceUri)
#include "tst_device_uri.moc"
