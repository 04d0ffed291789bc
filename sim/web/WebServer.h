#pragma once

#include "HttpServerBase.h"

#include <QString>

namespace vigil::sim {

// The relay host's small web server: the latest app version and the QR pictures of member
// invitations.
class WebServer : public HttpServerBase {
    Q_OBJECT
public:
    // Pictures are made in, and only ever served from, pictureDir.
    explicit WebServer(const QString& pictureDir, QObject* parent = nullptr);

    void setLatestVersion(const QString& text) { m_version = text; }
    QString pictureDir() const { return m_pictureDir; }

    static constexpr int kMaxQrText = 1024; // bytes of UTF-8
    static constexpr int kPicturesKept = 200;

protected:
    HttpReply handle(const HttpRequest& request) override;
    HttpReply errorReply(int status, const QString& message) const override;

private:
    HttpReply makePicture(const HttpRequest& request);
    HttpReply picture(const QString& fileName);

    QString m_pictureDir;
    QString m_version = QStringLiteral("v1.06");
};

// A QR code of text as a PNG picture, black modules on white with a quiet zone; empty on failure.
QByteArray qrPng(const QByteArray& text, int moduleSize = 8);

} // namespace vigil::sim
