#pragma once

#include "HttpServerBase.h"
#include "SimDatabase.h"
#include "panel/EventSink.h"

#include <QJsonObject>
#include <functional>
#include <optional>

namespace vigil::sim {

// The account service: accounts, sign-in sessions, bindings of users to panels, invitations,
// nicknames, push settings and the panels' event notifications, as JSON over HTTP. Answers are
// judged by their `code` member; the HTTP status follows it where one fits.
class AccountService : public HttpServerBase, public EventSink {
    Q_OBJECT
public:
    explicit AccountService(SimDatabase& db, QObject* parent = nullptr);

    // Where the confirmation links in mails point, e.g. "http://127.0.0.1:3000".
    void setPublicBaseUrl(const QString& url) { m_baseUrl = url; }
    QString publicBaseUrl() const { return m_baseUrl; }

    // Panel events become notifications of every user bound to the panel.
    void panelEvent(const QString& panelId, const QString& text) override;

    static constexpr int kPageSize = 20;
    static constexpr int kPasswordMin = 4;
    static constexpr int kPasswordMax = 64;
    static constexpr int kTokenMax = 512; // push tokens
    static constexpr const char* kCookieName = "vsid";

Q_SIGNALS:
    // A notification was stored for an account (a push channel delivers it by the account's token).
    void notificationStored(qint64 accountId, const QString& message);
    // A mail went to the outbox.
    void mailSent(const QString& recipient, const QString& subject, const QString& body);

protected:
    HttpReply handle(const HttpRequest& request) override;
    HttpReply errorReply(int status, const QString& message) const override;

private:
    struct Call;

    HttpReply route(const HttpRequest& request);

    HttpReply login(Call& call);
    HttpReply registerAccount(Call& call);
    HttpReply confirm(Call& call);
    HttpReply verificationCode(Call& call);
    HttpReply password(Call& call);
    HttpReply checkLogin(Call& call);
    HttpReply pushNotes(Call& call);
    HttpReply unread(Call& call);
    HttpReply qrCode(Call& call);
    HttpReply registerMaster(Call& call);
    HttpReply registerMember(Call& call);
    HttpReply unbindSelf(Call& call);
    HttpReply unbindMember(Call& call, const QString& email);
    HttpReply members(Call& call);
    HttpReply sensorList(Call& call);
    HttpReply updateNickname(Call& call);
    HttpReply pushConfig(Call& call);
    HttpReply updateDevice(Call& call);

    HttpReply signedIn(const Account& account, const QString& token);
    void sendMail(const QString& to, const QString& subject, const QString& body);

    SimDatabase& m_db;
    QString m_baseUrl;
};

} // namespace vigil::sim
