/*
 * Builds one page of the common Qt controls and checks that the app theme reaches them, once in
 * light mode and once in dark. Each data row sets the mode, applies the theme to the application
 * through ThemeApplier, and compares the application font, style sheet and window colour with
 * AppFonts and AppTheme. It then shows the Showcase, reads the fonts and colours its labels take
 * from their textStyle property, and samples pixels of a grabbed image. The grabbed image is also
 * saved as a PNG beside the build, and cleanup puts the mode back to system after every row.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/theme_applier.h"
#include "support/test_environment.h"

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tags the label with a dynamic textStyle property; the test expects "titleLarge" to give 20 px
// bold in textPrimary and "bodyMedium" 14 px in textSecondary once the theme is applied.
QLabel* label(const QString& text, const char* textStyle, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("textStyle", QString::fromLatin1(textStyle));
    return l;
}

// A null variant leaves the property unset, so the button keeps the unmarked style; the test
// samples such a button and expects the primary colour.
QPushButton* button(const QString& text, const char* variant, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    if (variant) {
        b->setProperty("variant", QString::fromLatin1(variant));
    }
    return b;
}

// A page with the controls that screens are made of.
struct Showcase {
    // The only owner: every other widget is parented to this page, so the raw pointers below are
    // non-owning and valid only while the Showcase lives.
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    QFrame* card = nullptr;
    QLabel* title = nullptr;
    QLabel* body = nullptr;
    QPushButton* primary = nullptr;

    Showcase() {
        // Without WA_StyledBackground a plain QWidget does not paint a style sheet background, and
        // the pixel at (4, 4) would not show the theme's background colour.
        page->setProperty("page", true);
        page->setAttribute(Qt::WA_StyledBackground);
        // A fixed size keeps the layout, the sampled points and the saved screenshots the same
        // from run to run.
        page->resize(760, 720);
        auto* pageLayout = new QVBoxLayout(page.get());
        pageLayout->setContentsMargins(24, 24, 24, 24);
        pageLayout->setSpacing(16);
        pageLayout->addWidget(label(QStringLiteral("Dashboard"), "displayLarge", page.get()));

        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        pageLayout->addLayout(row);

        card = new QFrame(page.get());
        // The object name and the card property mark the frame for the style sheet; its geometry
        // is later used to find a point inside the card and one at its rounded corner.
        card->setObjectName(QStringLiteral("orderCard"));
        card->setProperty("card", true);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(20, 20, 20, 20);
        cardLayout->setSpacing(8);
        auto* header = new QHBoxLayout;
        auto* cart = new QLabel(card);
        // The pixmap is rendered at the card's device pixel ratio so the 24 px icon stays sharp on
        // high-DPI screens.
        cart->setPixmap(AppIcons::pixmap(QStringLiteral("shopping_cart"), AppTheme::primaryColor(),
                                         24, card->devicePixelRatioF()));
        header->addWidget(cart);
        title = label(QStringLiteral("Table 5 · Dine-in"), "titleLarge", card);
        header->addWidget(title, 1);
        cardLayout->addLayout(header);
        body = label(QStringLiteral("2 × Paneer Tikka, 1 × Masala Dosa"), "bodyMedium", card);
        cardLayout->addWidget(body);
        cardLayout->addWidget(label(QStringLiteral("Total ₹ 1,250.50"), "bodyLarge", card));
        auto* name = new QLineEdit(card);
        name->setPlaceholderText(QStringLiteral("Customer name"));
        cardLayout->addWidget(name);
        auto* note = new QLineEdit(QStringLiteral("Less spicy"), card);
        cardLayout->addWidget(note);
        auto* orderRow = new QHBoxLayout;
        auto* type = new QComboBox(card);
        type->addItems({QStringLiteral("Dine-in"), QStringLiteral("Takeaway")});
        orderRow->addWidget(type, 2);
        auto* guests = new QSpinBox(card);
        guests->setRange(1, 20);
        guests->setValue(4);
        orderRow->addWidget(guests, 1);
        // The disabled spin box, check box and "Pay" button put disabled states in the screenshot
        // next to the enabled ones.
        auto* discount = new QDoubleSpinBox(card);
        discount->setPrefix(QStringLiteral("₹ "));
        discount->setValue(50);
        discount->setEnabled(false);
        orderRow->addWidget(discount, 1);
        cardLayout->addLayout(orderRow);
        auto* checks = new QHBoxLayout;
        auto* kot = new QCheckBox(QStringLiteral("Print KOT"), card);
        kot->setChecked(true);
        checks->addWidget(kot);
        auto* cash = new QRadioButton(QStringLiteral("Cash"), card);
        cash->setChecked(true);
        checks->addWidget(cash);
        checks->addWidget(new QRadioButton(QStringLiteral("UPI"), card));
        checks->addWidget(new QCheckBox(QStringLiteral("Send SMS"), card));
        auto* locked = new QCheckBox(QStringLiteral("Locked"), card);
        locked->setChecked(true);
        locked->setEnabled(false);
        checks->addWidget(locked);
        checks->addStretch();
        cardLayout->addLayout(checks);
        cardLayout->addStretch();
        auto* buttons = new QHBoxLayout;
        // Kept as a field: its fill colour is sampled by the test, so it must stay an unmarked
        // button.
        primary = button(QStringLiteral("Place Order"), nullptr, card);
        primary->setIcon(AppIcons::icon(QStringLiteral("check"), Qt::white, 18));
        buttons->addWidget(primary);
        buttons->addWidget(button(QStringLiteral("Cancel"), "outlined", card));
        buttons->addWidget(button(QStringLiteral("Split"), "tonal", card));
        buttons->addWidget(button(QStringLiteral("Clear"), "text", card));
        auto* disabled = button(QStringLiteral("Pay"), nullptr, card);
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        cardLayout->addLayout(buttons);
        row->addWidget(card, 3);

        auto* side = new QVBoxLayout;
        auto* tools = new QHBoxLayout;
        // Three tool buttons share one colour and size, so the row shows how icons look in the
        // secondary text colour.
        for (const char* icon : {"print", "refresh", "settings"}) {
            auto* tool = new QToolButton(page.get());
            tool->setIcon(AppIcons::icon(QString::fromLatin1(icon), AppTheme::textSecondary(), 22));
            tool->setIconSize(QSize(22, 22));
            tools->addWidget(tool);
        }
        tools->addStretch();
        side->addLayout(tools);
        side->addWidget(label(QStringLiteral("Recent orders"), "titleMedium", page.get()));
        auto* list = new QListWidget(page.get());
        for (const char* item :
             {"OFF-101  ₹ 420.00", "OFF-102  ₹ 1,250.50", "OFF-103  ₹ 89.00", "OFF-104  ₹ 2,310.00",
              "OFF-105  ₹ 150.00", "OFF-106  ₹ 75.00", "OFF-107  ₹ 640.00", "OFF-108  ₹ 990.00",
              "OFF-109  ₹ 35.00", "OFF-110  ₹ 510.00", "OFF-111  ₹ 120.00", "OFF-112  ₹ 300.00"}) {
            list->addItem(QString::fromUtf8(item));
        }
        // Selecting row 1 puts the selection colour in the screenshot.
        list->setCurrentRow(1);
        side->addWidget(list, 1);
        side->addWidget(label(QStringLiteral("Synced 2 minutes ago"), "bodySmall", page.get()));
        row->addLayout(side, 2);

        auto* table = new QTableWidget(3, 3, page.get());
        table->setHorizontalHeaderLabels(
            {QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Amount")});
        const char* rows[][3] = {{"Paneer Tikka", "2", "₹ 640.00"},
                                 {"Masala Dosa", "1", "₹ 180.00"},
                                 {"Filter Coffee", "3", "₹ 150.00"}};
        // The literals hold "₹", so each cell is read with fromUtf8 rather than the Latin-1
        // conversion the other helpers use.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
            }
        }
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        // Column 0 is widened to 360 px and the last column stretches, so "Amount" takes the rest
        // of the page width.
        table->setColumnWidth(0, 360);
        table->setAlternatingRowColors(true);
        table->selectRow(1);
        table->setFixedHeight(150);
        pageLayout->addWidget(table);
    }
};

// The folder is "../screenshots" next to the test binary; mkpath creates it if it is missing. If
// the file still cannot be written, the QVERIFY on save fails.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    dir.mkpath(QStringLiteral("."));
    return dir.absoluteFilePath(name);
}

} // namespace

class TestThemeWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row, so a dark row cannot leave its mode behind for whatever runs next.
    void cleanup() { AppTheme::setThemeMode(ThemeMode::system); }

    void applied_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void applied() {
        QFETCH(bool, dark);
        // A rule Qt cannot parse is dropped with a warning; the whole sheet must parse.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        // The mode must be set before apply, because the checks below expect the application to
        // carry AppTheme::currentTheme()'s sheet and colours.
        AppTheme::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        ThemeApplier::apply(*qApp);

        QCOMPARE(QApplication::font().family(), AppFonts::family());
        QCOMPARE(qApp->styleSheet(), AppTheme::currentTheme().styleSheet);
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppTheme::backgroundColor());

        Showcase showcase;
        showcase.page->show();
        // Waiting for exposure lets polishing and layout finish, so fonts, palettes and geometry
        // are final before they are read.
        QVERIFY(QTest::qWaitForWindowExposed(showcase.page.get()));

        QCOMPARE(showcase.title->font().pixelSize(), 20);
        QCOMPARE(showcase.title->font().weight(), QFont::Bold);
        QCOMPARE(showcase.title->palette().color(QPalette::WindowText), AppTheme::textPrimary());
        QCOMPARE(showcase.body->font().pixelSize(), 14);
        QCOMPARE(showcase.body->palette().color(QPalette::WindowText), AppTheme::textSecondary());

        const QImage shot = showcase.page->grab().toImage();
        QVERIFY(shot.save(screenshotPath(dark ? QStringLiteral("theme_dark.png")
                                              : QStringLiteral("theme_light.png"))));
        // grab() returns device pixels, so logical points are scaled; at a ratio of 2, logical (4,
        // 4) is read at (8, 8).
        const qreal ratio = shot.devicePixelRatio();
        const auto pixel = [&](QPoint logical) {
            return shot.pixelColor((QPointF(logical) * ratio).toPoint()).rgb();
        };
        QCOMPARE(pixel(QPoint(4, 4)), AppTheme::backgroundColor().rgb());
        const QRect card = showcase.card->geometry();
        // Halfway across the card's top edge and 4 px down, well away from the rounded corners, so
        // the card colour is expected there.
        QCOMPARE(pixel(card.topLeft() + QPoint(card.width() / 2, 4)), AppTheme::cardColor().rgb());
        // Rounded corner: the page shows through at the card's very corner.
        QCOMPARE(pixel(card.topLeft() + QPoint(1, 1)), AppTheme::backgroundColor().rgb());
        // The button's geometry is relative to the card, so it is shifted by the card origin
        // mapped into page coordinates; a button at (40, 600) in the page that is 120×36 is
        // sampled at (154, 618).
        const QRect button = showcase.primary->geometry().translated(
            showcase.primary->parentWidget()->mapTo(showcase.page.get(), QPoint(0, 0)));
        // Six pixels in from the right edge at mid height lies past the icon and text, on the
        // button's fill.
        QCOMPARE(pixel(button.topLeft() + QPoint(button.width() - 6, button.height() / 2)),
                 AppTheme::primaryColor().rgb());
    }
};

VANDRELL_TEST_MAIN(TestThemeWidgets)
#include "tst_theme_widgets.moc"
