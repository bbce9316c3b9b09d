#include "core/widgets/entrance_animation.h"
#include "support/test_environment.h"

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Whatever covers a card during its entrance: a child laid over it, or an effect.
bool covered(const QWidget* card) {
    return card->graphicsEffect() ||
           !card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

} // namespace

class TestEntranceAnimation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A card in sight is covered, then plain; one below the fold appears plain at its turn; no
    // card renders through an opacity effect; a second entrance of the same card does nothing.
    void onlyWhatIsSeenEntersOnce() {
        QScrollArea scroll;
        scroll.resize(300, 200);
        auto* list = new QWidget;
        auto* layout = new QVBoxLayout(list);
        QList<QWidget*> cards;
        for (int i = 0; i < 20; ++i) {
            auto* card = new QWidget(list);
            card->setFixedHeight(80);
            layout->addWidget(card);
            cards << card;
        }
        scroll.setWidgetResizable(true);
        scroll.setWidget(list);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));

        for (QWidget* card : {cards.first(), cards.last()}) {
            fadeIn(card, 120, 10);
            QVERIFY(covered(card));
            QVERIFY(!card->graphicsEffect());
        }
        QTest::qWait(40); // the turn has come; the animation runs
        QVERIFY(covered(cards.first()));
        QTRY_VERIFY(!covered(cards.last())); // out of sight: no animation at all
        QTRY_VERIFY(!covered(cards.first()));

        fadeIn(cards.first(), 120, 0);
        QVERIFY(!covered(cards.first()));
    }
};

VANDRELL_TEST_MAIN(TestEntranceAnimation)
#include "tst_entrance_animation.moc"
