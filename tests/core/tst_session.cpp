/*
 * Checks the signed-in session. This covers the role tests on an optional User, navigation to
 * privileged shell pages through providers, how Branch reads, writes and copies JSON, how watchers
 * rebuild when the current branch is set, and the keys of a user's JSON. Each provider test works
 * on its own ProviderContainer, so values set in one test never reach another.
 */
#include "core/routing/shell_navigation.h"
#include "core/utils/json_parse_error.h"
#include "features/admin/models/branch.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonDocument>

namespace {
// A signed-in user with id 1 and the given roles. Every other field keeps its default.
User userWithRoles(QStringList roles) {
    User u;
    u.id = 1;
    u.roles = std::move(roles);
    return u;
}
// Text that is not a JSON object would give an empty object. Every bad case below is therefore
// valid JSON, and only Branch::fromJson can reject it.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Role names match exactly: "Admin" with a capital grants nothing. super_admin counts as admin
    // but not as manager, and an empty optional user is neither.
    void roleTests_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("manager");
        QTest::newRow("nobody") << false << QStringList{} << false << false;
        QTest::newRow("Admin with capital") << true << QStringList{"Admin"} << false << false;
        QTest::newRow("super_admin") << true << QStringList{"super_admin"} << true << false;
        QTest::newRow("admin and manager")
            << true << QStringList{"admin", "manager"} << true << true;
        QTest::newRow("manager") << true << QStringList{"manager"} << false << true;
    }
    void roleTests() {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, roles);
        std::optional<User> user;
        if (signedIn) {
            user = userWithRoles(roles);
        }
        QTEST(isAdminUser(user), "admin");
        QTEST(isManagerUser(user), "manager");
        // With no user, a permission is refused whatever its name.
        QVERIFY(!hasPermission(std::nullopt, QStringLiteral("manage_pos")));
    }

    void privilegedNavigation_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<int>("adminIndex");
        QTest::addColumn<int>("shellIndex");
        // Only the admin-and-manager row moves the admin shell index, and only the manager-only
        // row moves the general shell index. A waiter or nobody leaves both at 0.
        QTest::newRow("admin+manager") << true << QStringList{"admin", "manager"} << 8 << 0;
        QTest::newRow("manager") << true << QStringList{"manager"} << 0 << 8;
        QTest::newRow("waiter") << true << QStringList{"waiter"} << 0 << 0;
        QTest::newRow("nobody") << false << QStringList{} << 0 << 0;
    }
    void privilegedNavigation() {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, roles);
        ProviderContainer container;
        // Set first, so that the last comparison shows navigateToPrivilegedShellIndex leaves the
        // offline desktop page as it was.
        offlineDesktopShellIndexProvider.set(container, ShellPage::categories);
        navigateToPrivilegedShellIndex(container, signedIn ? std::optional(userWithRoles(roles))
                                                           : std::nullopt);
        QTEST(container.read(adminShellIndexProvider), "adminIndex");
        QTEST(container.read(shellIndexProvider), "shellIndex");
        QCOMPARE(container.read(offlineDesktopShellIndexProvider), ShellPage::categories);
    }

    void posAndOrdersNavigation() {
        ProviderContainer container;
        // Starting from categories makes each navigation call's own change visible.
        offlineDesktopShellIndexProvider.set(container, ShellPage::categories);
        navigateToPosShell(container);
        QCOMPARE(container.read(offlineDesktopShellIndexProvider), ShellPage::pos);
        navigateToOrdersShell(container);
        QCOMPARE(container.read(offlineDesktopShellIndexProvider), ShellPage::orders);
    }

    void branchFromJson() {
        Branch b = Branch::fromJson(parse(R"({"id": 2})"));
        QCOMPARE(b.id, 2);
        // A branch with only an id: name and slug become empty strings, and the optional fields
        // stay unset.
        QCOMPARE(b.name, QString());
        QCOMPARE(b.slug, QString());
        QVERIFY(!b.address && !b.phone && !b.logoPath && !b.paymentGatewayMode);
        // isActive defaults to true when the key is absent.
        QVERIFY(b.isActive);
        // An explicit null name reads as an empty string. An integral double such as 2.0 is
        // accepted as an id.
        QCOMPARE(Branch::fromJson(parse(R"({"id": 2, "name": null})")).name, QString());
        QCOMPARE(Branch::fromJson(parse(R"({"id": 2.0, "is_active": false})")).isActive, false);

        // The rejected inputs are: id as a string, is_active as a number, phone as a number, no id
        // at all, and a fractional id. Each must throw JsonParseError.
        for (const char* bad : {R"({"id": "2"})", R"({"id": 2, "is_active": 1})",
                                R"({"id": 2, "phone": 98765})", R"({})", R"({"id": 2.5})"}) {
            QVERIFY_THROWS_EXCEPTION(JsonParseError, Branch::fromJson(parse(bad)));
        }
    }

    void branchRoundTripAndCopy() {
        Branch b = Branch::fromJson(parse(
            R"({"id": 1, "name": "Main", "slug": "main", "logo_path": "/l.png", "phone": "1"})"));
        // Writing, reading and writing again gives the same JSON. An unset address is written as
        // an explicit null rather than left out.
        Branch again = Branch::fromJson(b.toJson());
        QCOMPARE(again.toJson(), b.toJson());
        QCOMPARE(b.toJson().value("address"), QJsonValue(QJsonValue::Null));

        // With only a name and a slug, copyWith keeps the logo path and the other fields. A third
        // argument replaces the logo path.
        Branch kept = b.copyWith(QStringLiteral("New"), QStringLiteral("new"));
        QCOMPARE(kept.logoPath, std::optional<QString>(QStringLiteral("/l.png")));
        QCOMPARE(kept.name, QStringLiteral("New"));
        QCOMPARE(kept.phone, b.phone);
        Branch replaced =
            b.copyWith(QStringLiteral("N"), QStringLiteral("n"), QStringLiteral("/x.png"));
        QCOMPARE(replaced.logoPath, std::optional<QString>(QStringLiteral("/x.png")));
    }

    void branchChangeRebuildsWatchers() {
        // Static, so that the captureless builder lambda can count its runs, and so that the
        // provider keeps one identity across reads.
        static int builds = 0;
        static const Provider<QString> branchNameProvider{"branchName", [](Ref ref) {
                                                              ++builds;
                                                              auto b =
                                                                  ref.watch(currentBranchProvider);
                                                              return b ? b->name : QString();
                                                          }};
        ProviderContainer container;
        // The first read builds once with no current branch and yields an empty name.
        QCOMPARE(container.read(branchNameProvider), QString());
        Branch b;
        b.id = 1;
        b.name = QStringLiteral("Offline Branch");
        currentBranchProvider.set(container, b);
        QCOMPARE(container.read(branchNameProvider), QStringLiteral("Offline Branch"));
        // There are three builds in all: the first read, the read after the first set, and the
        // read after setting an equal branch. An equal value still counts as a change for its
        // watchers.
        currentBranchProvider.set(container, b); // the same value again still reloads
        container.read(branchNameProvider);
        QCOMPARE(builds, 3);
    }

    void userJsonKeys() {
        User u = userWithRoles({QStringLiteral("super_admin")});
        u.plan.code = QStringLiteral("offline_desktop");
        QJsonObject json = u.toJson();
        // Nine top-level keys. The plan is nested as an object with its code, and the roles are
        // written as an array.
        QCOMPARE(json.keys().size(), 9);
        QCOMPARE(json.value("plan").toObject().value("code").toString(),
                 QStringLiteral("offline_desktop"));
        QCOMPARE(json.value("roles").toArray().first().toString(), QStringLiteral("super_admin"));
    }
};

VANDRELL_TEST_MAIN(TestSession)
#include "tst_session.moc"
