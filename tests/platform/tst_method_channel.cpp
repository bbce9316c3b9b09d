/*
 * Tests the method channel. invokeMethod sends a call through a MethodMessenger to the handler
 * registered under the channel's name. The handler answers through its MethodResult with success,
 * error or notImplemented, and the caller's coroutine then resumes with a value or throws
 * PlatformException, MissingPluginException or ChannelValueError. Tests either drive a call to its
 * end with runTask or keep it open with start, so they can check the state before delivery, after
 * an answer and after the messenger is destroyed. The last tests pin down how copyChannelValue
 * converts or refuses the values a channel carries.
 */
#include "platform/channel/channel_value.h"
#include "platform/channel/method_channel.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <limits>
#include <memory>

namespace {

// Most tests use this one name; tests that need several channels on one messenger use their own
// names.
const QString printerChannel = QStringLiteral("vandrell_mobile/desktop_printer");

// Starts a call and records how it ended, so a test can look at the state in between.
struct CallProbe {
    // Set last in probe, so once it is true the other fields are final.
    bool finished = false;
    QVariant value;
    // Holds whatever the call threw; value stays an invalid QVariant in that case.
    std::exception_ptr error;
    // The thread the coroutine continued on after the call completed; lateAnswers expects the
    // application thread even when a worker answered.
    QThread* resumedOn = nullptr;
};

// Catches every exception type so that a failing call is recorded instead of escaping a coroutine
// nobody awaits.
QCoro::Task<> probe(QCoro::Task<QVariant> call, std::shared_ptr<CallProbe> out) {
    try {
        out->value = co_await call;
    } catch (...) {
        out->error = std::current_exception();
    }
    // Recorded before finished, so a test polling finished never reads a stale thread.
    out->resumedOn = QThread::currentThread();
    out->finished = true;
}

// The probe task is not kept; the shared record outlives it because probe holds its own copy.
// start returns while the call is still pending, because delivery to the handler happens later
// from the event loop (see neverAnsweredInsideTheCall).
std::shared_ptr<CallProbe> start(QCoro::Task<QVariant> call) {
    auto out = std::make_shared<CallProbe>();
    probe(std::move(call), out);
    return out;
}

// Drives the call to completion and returns the caught exception for inspection; an exception of
// another type passes through. If nothing was thrown, it throws runtime_error so the test cannot
// pass silently.
template <typename E> E expectThrow(QCoro::Task<QVariant> call) {
    try {
        runTask(std::move(call));
    } catch (const E& e) {
        return e;
    }
    throw std::runtime_error("expected exception was not thrown");
}

} // namespace

class TestMethodChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Arguments and answers cross the channel with their structure intact: bytes stay bytes, null
    // map values keep their key, and a null list element stays null.
    void successCarriesArgumentsAndAnswer() {
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);
        MethodCall received;
        channel.setMethodCallHandler([&](MethodCall call, MethodResult result) {
            received = call;
            result.success(
                QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Kitchen")},
                                         {QStringLiteral("isInstalled"), true}},
                             QVariant()});
        });

        // The explicit length of 4 keeps the zero byte and everything after it. Constructing from
        // the literal alone would stop at the zero, leaving two bytes.
        const QByteArray bytes("\x1b\x40\x00\xff", 4);
        const QVariant answer = runTask(channel.invokeMethod(
            QStringLiteral("printBytes"), QVariantMap{{QStringLiteral("data"), bytes},
                                                      {QStringLiteral("printerUri"), QVariant()}}));

        QCOMPARE(received.method, QStringLiteral("printBytes"));
        const QVariantMap args = received.arguments.toMap();
        QCOMPARE(args.value(QStringLiteral("data")).typeId(), QMetaType::QByteArray);
        QCOMPARE(args.value(QStringLiteral("data")).toByteArray(), bytes);
        QVERIFY(args.contains(QStringLiteral("printerUri")));
        // An argument given as null arrives as an invalid QVariant, not as an empty string or
        // zero.
        QVERIFY(!args.value(QStringLiteral("printerUri")).isValid());

        const QVariantList list = answer.toList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Kitchen"));
        // The null second element of the answer list keeps its place, so the list still has two
        // entries.
        QVERIFY(!list.at(1).isValid());
    }

    // One row each for a bool, a string and a null answer.
    void answerKinds_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("text") << QVariant(QStringLiteral("Kitchen"));
        QTest::newRow("null") << QVariant();
    }

    void answerKinds() {
        QFETCH(QVariant, answer);
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);
        channel.setMethodCallHandler([answer](MethodCall, MethodResult r) { r.success(answer); });
        const QVariant got = runTask(channel.invokeMethod(QStringLiteral("isConnected")));
        // Compared separately so that a null answer converted to some default value fails with a
        // clear message.
        QCOMPARE(got.isValid(), answer.isValid());
        QCOMPARE(got, answer);
    }

    // All three parts of an error answer reach the caller, and what() names both the code and the
    // message for logs.
    void errorAnswerThrowsPlatformException() {
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);
        channel.setMethodCallHandler([](MethodCall, MethodResult result) {
            result.error(QStringLiteral("PRINT_FAILED"), QStringLiteral("Paper out"),
                         QVariantMap{{QStringLiteral("status"), 3}});
        });
        const auto e = expectThrow<PlatformException>(channel.invokeMethod(QStringLiteral("x")));
        QCOMPARE(e.code(), QStringLiteral("PRINT_FAILED"));
        QCOMPARE(e.message(), QStringLiteral("Paper out"));
        QCOMPARE(e.details().toMap().value(QStringLiteral("status")).toInt(), 3);
        const QString what = QString::fromUtf8(e.what());
        QVERIFY2(what.contains(QStringLiteral("PRINT_FAILED")) &&
                     what.contains(QStringLiteral("Paper out")),
                 e.what());
    }

    // Three routes lead to MissingPluginException: no handler, a handler that reports
    // notImplemented, and a handler removed between sending and delivery.
    void unhandledCallsThrowMissingPlugin() {
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);

        // No handler at all.
        auto e = expectThrow<MissingPluginException>(channel.invokeMethod(QStringLiteral("a")));
        QCOMPARE(e.channel(), printerChannel);
        QCOMPARE(e.method(), QStringLiteral("a"));
        QVERIFY(QString::fromUtf8(e.what()).contains(printerChannel));

        // A handler that does not know the method.
        channel.setMethodCallHandler([](MethodCall, MethodResult r) { r.notImplemented(); });
        e = expectThrow<MissingPluginException>(channel.invokeMethod(QStringLiteral("Connect")));
        QCOMPARE(e.method(), QStringLiteral("Connect"));

        // A handler removed after the call was sent but before it was delivered.
        channel.setMethodCallHandler([](MethodCall, MethodResult r) { r.success(true); });
        QVERIFY(messenger.hasMethodCallHandler(printerChannel));
        // Sent while a handler is registered; delivery is still queued when the next line removes
        // the handler.
        auto pending = channel.invokeMethod(QStringLiteral("isConnected"));
        channel.setMethodCallHandler(nullptr);
        QVERIFY(!messenger.hasMethodCallHandler(printerChannel));
        // The handler is looked up at delivery time, so the removal made above applies to this
        // earlier call.
        expectThrow<MissingPluginException>(std::move(pending));
    }

    // An answer given inside the handler does not resume the caller synchronously; resumption is
    // queued and happens only after the handler returns.
    void neverAnsweredInsideTheCall() {
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);
        bool handlerRan = false;
        std::shared_ptr<CallProbe> call;
        channel.setMethodCallHandler([&](MethodCall, MethodResult result) {
            handlerRan = true;
            result.success(1);
            // Answering does not resume the caller from inside the handler.
            QVERIFY(!call->finished);
        });

        call = start(channel.invokeMethod(QStringLiteral("isConnected")));
        // Still false: invokeMethod only queued the delivery.
        QVERIFY(!handlerRan);
        QVERIFY(!call->finished);
        QTRY_VERIFY(call->finished);
        QVERIFY(handlerRan);
        QCOMPARE(call->value, QVariant(1));
    }

    // Answers may arrive well after the handler returns, from a timer on the main thread or from a
    // pool thread. The caller still resumes on the application thread.
    void lateAnswers() {
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);
        channel.setMethodCallHandler([](MethodCall call, MethodResult result) {
            if (call.method == QStringLiteral("timer")) {
                QTimer::singleShot(50, [result] { result.success(QStringLiteral("late")); });
            } else {
                // A background job answering from its own thread.
                QThreadPool::globalInstance()->start([result] {
                    QThread::msleep(20);
                    // Answers true only when this runs off the main thread, so the comparison
                    // below also confirms the answer came from a worker.
                    result.success(QThread::currentThread() != qApp->thread());
                });
            }
        });

        auto byTimer = start(channel.invokeMethod(QStringLiteral("timer")));
        auto byWorker = start(channel.invokeMethod(QStringLiteral("worker")));
        QTRY_VERIFY(byTimer->finished && byWorker->finished);
        QCOMPARE(byTimer->value.toString(), QStringLiteral("late"));
        QCOMPARE(byWorker->value, QVariant(true));
        QCOMPARE(byWorker->resumedOn, qApp->thread());
        QVERIFY(!byWorker->error);
    }

    // Only the first answer counts. Each later answer, the error and the notImplemented, logs one
    // "answered twice" warning, hence the two expected messages.
    void secondAnswerIsIgnored() {
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);
        channel.setMethodCallHandler([](MethodCall, MethodResult result) {
            result.success(QStringLiteral("first"));
            result.error(QStringLiteral("late"), QStringLiteral("ignored"));
            result.notImplemented();
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("answered twice"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("answered twice"));
        QCOMPARE(runTask(channel.invokeMethod(QStringLiteral("x"))).toString(),
                 QStringLiteral("first"));
    }

    // Broken handlers still end the call: a MethodResult released unanswered, a handler that
    // throws (the message becomes what()), and an answer value the channel cannot carry each reach
    // the caller as PlatformException.
    void droppedOrBrokenHandlersStillAnswer() {
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);

        channel.setMethodCallHandler([](MethodCall, MethodResult) {});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("released without an answer"));
        auto e = expectThrow<PlatformException>(channel.invokeMethod(QStringLiteral("x")));
        QCOMPARE(e.code(), MethodResult::unansweredCode);

        channel.setMethodCallHandler(
            [](MethodCall, MethodResult) { throw std::runtime_error("boom"); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("handler threw"));
        e = expectThrow<PlatformException>(channel.invokeMethod(QStringLiteral("x")));
        QCOMPARE(e.message(), QStringLiteral("boom"));

        channel.setMethodCallHandler(
            [](MethodCall, MethodResult r) { r.success(QDateTime::currentDateTimeUtc()); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot carry"));
        e = expectThrow<PlatformException>(channel.invokeMethod(QStringLiteral("x")));
        QCOMPARE(e.code(), MethodResult::invalidAnswerCode);
    }

    void messengerDestroyedWhileCallsPending() {
        auto messenger = std::make_unique<MethodMessenger>();
        MethodChannel channel(printerChannel, messenger.get());
        std::optional<MethodResult> held;
        // The stored copy keeps the call open after the handler returns, so it can be answered
        // later.
        channel.setMethodCallHandler([&](MethodCall, MethodResult r) { held = r; });
        auto delivered = start(channel.invokeMethod(QStringLiteral("a")));
        // Waiting for delivery of "a" first makes sure "b" is the call still queued when the
        // messenger goes away.
        QTRY_VERIFY(held.has_value());
        auto undelivered = start(channel.invokeMethod(QStringLiteral("b")));
        // The undelivered call is released with the messenger; the delivered one is answered
        // by its handler even though the messenger is gone.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("released without an answer"));
        messenger.reset();
        QTRY_VERIFY(undelivered->finished);
        // A delivered call stays answerable through its MethodResult even after its messenger has
        // been destroyed.
        held->success(7);
        QTRY_VERIFY(delivered->finished);
        QCOMPARE(delivered->value, QVariant(7));
        try {
            std::rethrow_exception(undelivered->error);
        } catch (const PlatformException& e) {
            QCOMPARE(e.code(), MethodResult::unansweredCode);
        }

        // A channel bound to a messenger that no longer exists has no plug-in behind it.
        QCOMPARE(channel.messenger(), nullptr);
        expectThrow<MissingPluginException>(channel.invokeMethod(QStringLiteral("c")));
    }

    // Handlers on different channels of one messenger work independently. Each call gets its own
    // answer even though the slow channel answers after two later calls to the fast one.
    void severalChannelsAnswerOutOfOrder() {
        MethodMessenger messenger;
        MethodChannel slow(QStringLiteral("test/slow"), &messenger);
        MethodChannel fast(QStringLiteral("test/fast"), &messenger);
        QStringList order;
        slow.setMethodCallHandler([&](MethodCall call, MethodResult r) {
            // call and r are captured by value so they outlive the handler; only order is shared
            // by reference.
            QTimer::singleShot(40, [&order, call, r] {
                order << QStringLiteral("slow");
                r.success(QStringLiteral("slow:") + call.method);
            });
        });
        fast.setMethodCallHandler([&](MethodCall call, MethodResult r) {
            order << QStringLiteral("fast");
            r.success(QStringLiteral("fast:") + call.method);
        });

        auto a = start(slow.invokeMethod(QStringLiteral("one")));
        auto b = start(fast.invokeMethod(QStringLiteral("two")));
        auto c = start(fast.invokeMethod(QStringLiteral("three")));
        QTRY_VERIFY(a->finished && b->finished && c->finished);
        QCOMPARE(a->value.toString(), QStringLiteral("slow:one"));
        QCOMPARE(b->value.toString(), QStringLiteral("fast:two"));
        QCOMPARE(c->value.toString(), QStringLiteral("fast:three"));
        QCOMPARE(order, (QStringList{QStringLiteral("fast"), QStringLiteral("fast"),
                                     QStringLiteral("slow")}));

        // A third name on the same messenger has no handler.
        expectThrow<MissingPluginException>(MethodChannel(QStringLiteral("test/none"), &messenger)
                                                .invokeMethod(QStringLiteral("x")));
    }

    // A channel built without a messenger looks up the default messenger each time it is called.
    // Installing one redirects calls to it; once that messenger is destroyed, the channel falls
    // back to the built-in one.
    void defaultMessengerIsUsedAtCallTime() {
        MethodChannel channel(printerChannel);
        QCOMPARE(channel.messenger(), MethodMessenger::defaultMessenger());
        // The built-in default is one object, the same on every call.
        QCOMPARE(MethodMessenger::defaultMessenger(), MethodMessenger::defaultMessenger());

        {
            MethodMessenger mine;
            MethodMessenger::setDefaultMessenger(&mine);
            mine.setMethodCallHandler(printerChannel,
                                      [](MethodCall, MethodResult r) { r.success(42); });
            QCOMPARE(runTask(channel.invokeMethod(QStringLiteral("x"))), QVariant(42));
        }
        // The installed messenger is gone: back to the built-in one, which has no handler.
        QVERIFY(channel.messenger() != nullptr);
        expectThrow<MissingPluginException>(channel.invokeMethod(QStringLiteral("x")));
        // Uninstalls the default messenger so that later tests do not depend on this one.
        MethodMessenger::setDefaultMessenger(nullptr);
    }

    // Conversion rules. Null and nullptr become invalid. Integers that fit in int become int: 7u
    // gives 7, and qlonglong -5 gives -5. 1<<40 = 1099511627776 is above 2147483647 and stays
    // qlonglong. A float widens to double. Bytes stay bytes. A QStringList becomes a QVariantList.
    // A QVariantHash becomes a QVariantMap with its nested values converted too, so 1u becomes int
    // 1.
    void channelValues_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("expectedType");

        QTest::newRow("null") << QVariant() << QVariant() << int(QMetaType::UnknownType);
        QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << QVariant()
                                 << int(QMetaType::UnknownType);
        QTest::newRow("uint fits int") << QVariant(7u) << QVariant(7) << int(QMetaType::Int);
        QTest::newRow("64-bit stays 64-bit")
            << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40)
            << int(QMetaType::LongLong);
        QTest::newRow("small longlong is int")
            << QVariant(qlonglong(-5)) << QVariant(-5) << int(QMetaType::Int);
        QTest::newRow("float") << QVariant(1.5f) << QVariant(1.5) << int(QMetaType::Double);
        QTest::newRow("bytes stay bytes")
            << QVariant(QByteArray("ab")) << QVariant(QByteArray("ab"))
            << int(QMetaType::QByteArray);
        QTest::newRow("string list")
            << QVariant(QStringList{QStringLiteral("a")})
            << QVariant(QVariantList{QStringLiteral("a")}) << int(QMetaType::QVariantList);
        QTest::newRow("hash")
            << QVariant(QVariantHash{{QStringLiteral("k"), QVariantList{1u, QByteArray("x")}}})
            << QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{1, QByteArray("x")}}})
            << int(QMetaType::QVariantMap);
    }

    void channelValues() {
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        QFETCH(int, expectedType);
        const QVariant copy = copyChannelValue(input);
        QCOMPARE(copy.typeId(), expectedType);
        QCOMPARE(copy, expected);
    }

    // Refused inputs: a date, a JSON object, a qulonglong whose maximum is above the qlonglong
    // range, and an unsupported QUrl nested two levels down, which shows the check goes through
    // containers.
    void refusedChannelValues_data() {
        QTest::addColumn<QVariant>("input");
        QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc());
        QTest::newRow("json object") << QVariant(QJsonObject{{QStringLiteral("a"), 1}});
        QTest::newRow("too large unsigned") << QVariant(std::numeric_limits<qulonglong>::max());
        QTest::newRow("nested in a map")
            << QVariant(QVariantMap{{QStringLiteral("a"), QVariantList{QVariant(QUrl())}}});
    }

    void refusedChannelValues() {
        QFETCH(QVariant, input);
        // copyChannelValue refuses the value by throwing ChannelValueError.
        QVERIFY_THROWS_EXCEPTION(ChannelValueError, copyChannelValue(input));

        // Arguments the channel cannot carry never reach the handler.
        MethodMessenger messenger;
        MethodChannel channel(printerChannel, &messenger);
        bool called = false;
        channel.setMethodCallHandler([&](MethodCall, MethodResult r) {
            called = true;
            r.success();
        });
        // invokeMethod refuses the same argument before anything is sent, and the caller gets the
        // same error type.
        expectThrow<ChannelValueError>(channel.invokeMethod(QStringLiteral("x"), input));
        // Gives any wrongly queued delivery a chance to run before the check below.
        QTest::qWait(10);
        QVERIFY(!called);
    }
};

VANDRELL_TEST_MAIN(TestMethodChannel)
#include "tst_method_channel.moc"
