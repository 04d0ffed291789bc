#pragma once

#include "QrScanner.h"
#include "RequestWait.h"
#include "Screen.h"
#include "ServiceAnswer.h"

#include <QtQml/qqml.h>

namespace vigil {

// Joining a panel as a member by scanning the master's invitation, or, for the master, showing
// that invitation as a QR code for new members.
class device_page_2 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicePage2Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(bool master READ master CONSTANT)
    Q_PROPERTY(vigil::QrScanner* scanner READ scanner CONSTANT)
    Q_PROPERTY(QUrl qrPicture READ qrPicture NOTIFY qrPictureChanged)
    // The invitation is being fetched, or a scanned one is being sent: the view says so and the
    // scan button takes no touch.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    static constexpr int kScanDelayMs = 500;
    // The web server makes codes of at most this much text.
    static constexpr int kMaxInvitation = 1024;
    static constexpr int kMaxPictureSide = 2048;
    static inline const QString kTag = QStringLiteral("device_page_2");

    explicit device_page_2(App& app);
    ~device_page_2() override;
    void create() override;

    bool master() const { return m_master; }
    QrScanner* scanner() const;
    // The invitation picture once it has arrived; empty before (and when it cannot be had).
    QUrl qrPicture() const { return m_qrPicture; }
    bool waiting() const { return m_wait.isOn(); }
    // An answer of the service that is an invitation (the panel's identity, then more), not a
    // refusal such as "notMaster".
    static bool isInvitation(const QString& answer);

    Q_INVOKABLE void back();
    Q_INVOKABLE void scan();

Q_SIGNALS:
    void qrPictureChanged();
    void waitingChanged();

private:
    RequestWait m_wait{*this, [this] { Q_EMIT waitingChanged(); }};
    void scanned(const QString& text);
    void join(const QString& text);
    void joined(const QString& text, const ServiceAnswer& answer);
    void showInvitation(const QString& answer);

    bool m_master = false;
    QUrl m_qrPicture;
};

} // namespace vigil
