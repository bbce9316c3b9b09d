/*
 * Checks the two fixed strings this build flavour reports, its application title and its edition
 * label, against their exact expected text.
 */
#include "core/config/app_flavor_config.h"
#include "support/test_environment.h"

#include <QApplication>

class TestAppFlavorConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleAndEdition() {
        QCOMPARE(AppFlavorConfig::appTitle(), QStringLiteral("Vandrell Offline Desktop"));
        QCOMPARE(AppFlavorConfig::editionLabel(), QStringLiteral("Offline Desktop Edition"));
    }
};

VANDRELL_TEST_MAIN(TestAppFlavorConfig)
#include "tst_app_flavor_config.moc"
