/*
 * Gives an applier two ways to change a setting, one towards the panel and one towards the account
 * service, each reporting its outcome through a callback. A panel write ends with the answer's
 * text or, on timeout, with no value. A service change runs as a chain of requests in which each
 * step starts from the previous one's reply, and a failure at any step ends it with false. The
 * closures hold the app by reference, so it must outlive the port.
 */
#include "AppPort.h"

#include "App.h"

#include <QPointer>

namespace vigil::sheet {

namespace {
constexpr int kTurns = 3;
constexpr int kTimeoutMs = 3000;

// The service took a change: a JSON object whose code, when it gives one, is 200.
bool took(const ServiceAnswer& a) {
    // A reply without a code passes: {} counts as taken, {"code": 500} does not.
    return a.isObject() && (!a.hasCode() || a.code() == 200);
}
} // namespace

Port appPort(App& app, QObject* context) {
    Port port;
    const QPointer<QObject> guard(context);
    port.askPanel = [&app, guard](const QString& codeAndData, const QStringList& answers,
                                  const std::function<void(std::optional<QString>)>& done) {
        if (!guard) return;
        const App::Asked asked =
            app.askPanel(codeAndData, answers, kTurns, kTimeoutMs, [&app, guard, done] {
                // An empty optional means timed out, which differs from an answer that is an empty
                // string.
                if (!guard) return;
                app.manageTime();
                done(std::nullopt);
            });
        // The answer first reaches its screen and the store; the next write goes after that.
        auto answer = std::make_shared<QString>();
        // Two callbacks share this string: the first fills it, the second reads it once the answer
        // is drawn.
        app.waits().whenAnswered(asked.wait, [answer](const QString& m) { *answer = m; });
        app.waits().whenDrawn(asked.wait, [guard, answer, done] {
            if (!guard) return;
            // Queued, so done runs from the event loop and may start the next write outside the
            // current dispatch.
            QMetaObject::invokeMethod(
                guard.data(), [answer, done] { done(*answer); }, Qt::QueuedConnection);
        });
    };
    port.setService = [&app, guard](const QString& name, const QJsonValue& value,
                                    const std::function<void(bool)>& done) {
        if (!guard) return;
        auto failed = [done](const ExchangeFailure&) { done(false); };
        // Read back after the change: confirmed only by what the service then holds.
        auto check = [&app, guard, name, value, done, failed] {
            app.cloud().getPushNotificationConfig(
                [name, value, done](const ServiceAnswer& a) {
                    // Any name other than the first two is treated as the interval.
                    const char* member =
                        name == QLatin1String("push.repeat")  ? "isPushNotificationRepeat"
                        : name == QLatin1String("push.count") ? "pushNotificationTimes"
                                                              : "pushNotificationInterval";
                    const QJsonValue held = a.isObject() ? a.value(member) : QJsonValue();
                    // The type is checked before the value because toInt() gives 0 for a missing
                    // member, which would otherwise confirm a wanted 0.
                    done(value.isBool() ? held.isBool() && held.toBool() == value.toBool()
                                        : held.isDouble() && held.toInt() == value.toInt());
                },
                guard.data(), failed);
        };
        if (name == QLatin1String("push.repeat")) {
            app.cloud().updateDeviceRepeat(
                value.toBool(),
                [check, done](const ServiceAnswer& a) { took(a) ? check() : done(false); },
                guard.data(), failed);
            return;
        }
        // Count and interval go together: the one not changed as the service holds it.
        app.cloud().getPushNotificationConfig(
            [&app, guard, name, value, done, failed, check](const ServiceAnswer& a) {
                const QJsonValue times =
                    a.isObject() ? a.value("pushNotificationTimes") : QJsonValue();
                const QJsonValue interval =
                    a.isObject() ? a.value("pushNotificationInterval") : QJsonValue();
                // Without both numbers the unchanged one would be sent as 0, so nothing is sent.
                if (!times.isDouble() || !interval.isDouble()) {
                    done(false);
                    return;
                }
                const bool count = name == QLatin1String("push.count");
                // With 3 and 10 held, a count of 5 sends (5, 10) and an interval of 20 sends (3,
                // 20).
                app.cloud().updateDeviceTimes(
                    count ? value.toInt() : times.toInt(), count ? interval.toInt() : value.toInt(),
                    [check, done](const ServiceAnswer& a) { took(a) ? check() : done(false); },
                    guard.data(), failed);
            },
            guard.data(), failed);
    };
    return port;
}

} // namespace vigil::sheet
