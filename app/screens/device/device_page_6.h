#pragma once

#include "QrScanner.h"
#include "Screen.h"
#include "ServiceAnswer.h"

#include <QtQml/qqml.h>

namespace vigil {

// Binding a panel as its master, by its typed identity or by scanning the panel's QR label.
// While the request is out, the screen dims under its own busy overlay and takes every touch.
class device_page_6 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicePage6Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(vigil::QrScanner* scanner READ scanner CONSTANT)
    Q_PROPERTY(bool binding READ binding NOTIFY bindingChanged)
    Q_PROPERTY(int turn READ turn NOTIFY turnStarted)
public:
    static constexpr int kScanDelayMs = 500;
    // The service gives no answer when the network fails: the overlay ends after this.
    static constexpr int kBindTimeoutMs = 8000;
    static constexpr int kTurnMs = 1000;
    static inline const QString kTag = QStringLiteral("device_page_6");
    static inline const QString kTimeoutTag = QStringLiteral("device_page_6_bind");
    static inline const QString kTurnTag = QStringLiteral("device_page_6_turn");

    explicit device_page_6(App& app);
    ~device_page_6() override;
    void create() override;

    QrScanner* scanner() const;
    bool binding() const { return m_binding; }
    int turn() const { return m_turn; }

    Q_INVOKABLE void back();
    // "OK" with the typed identity.
    Q_INVOKABLE void ok(const QString& deviceId);
    Q_INVOKABLE void scan();

Q_SIGNALS:
    void bindingChanged();
    void turnStarted();

private:
    void bind(const QString& deviceId);
    void bound(const QString& deviceId, const ServiceAnswer& answer);
    void setBinding(bool on);

    bool m_binding = false;
    int m_turn = 0;
    Scheduler::Id m_timeout = 0;
    Scheduler::Id m_turning = 0;
};

} // namespace vigil
