/*
 * Answers requests by path: a version text, the making of a QR picture, and the fetching of one
 * made earlier. Making a picture stores a PNG under a random name and replies with that name
 * alone, without ".png"; a client then fetches it under /qr/temp/ with the extension added. The
 * two steps share nothing but the picture directory, where older files give way to newer ones.
 */
#include "WebServer.h"

#include "SimDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <qrencode.h>

namespace vigil::sim {

namespace {
constexpr int kQuietZone = 4; // modules
} // namespace

QByteArray qrPng(const QByteArray& text, int moduleSize) {
    // Version 0 lets libqrencode pick the smallest symbol that fits, so the picture's size grows
    // with the text.
    QRcode* code = QRcode_encodeData(int(text.size()),
                                     reinterpret_cast<const unsigned char*>(text.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code) return {};
    const int width = code->width;
    // The quiet zone lies on both sides: a 21-module code at 8 pixels a module gives (21 + 8) * 8
    // = 232 pixels.
    const int side = (width + 2 * kQuietZone) * moduleSize;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x) {
            // Only the lowest bit of each byte holds the module's colour, 1 for black; the others
            // are libqrencode's own flags.
            if (!(code->data[y * width + x] & 1)) continue;
            for (int dy = 0; dy < moduleSize; ++dy) {
                uchar* line = image.scanLine((y + kQuietZone) * moduleSize + dy);
                std::fill_n(line + (x + kQuietZone) * moduleSize, moduleSize, uchar(0));
            }
        }
    QRcode_free(code);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return png;
}

WebServer::WebServer(const QString& pictureDir, QObject* parent)
    : HttpServerBase(parent), m_pictureDir(QDir(pictureDir).absolutePath()) {
    QDir().mkpath(m_pictureDir);
}

HttpReply WebServer::errorReply(int status, const QString& message) const {
    return HttpReply::text(message.toUtf8() + '\n', status);
}

HttpReply WebServer::handle(const HttpRequest& request) {
    const QString& path = request.path;
    if (path == QLatin1String("/appVer.php")) {
        if (request.method != "GET" && request.method != "POST")
            return errorReply(405, QStringLiteral("method not allowed."));
        return HttpReply::text(m_version.toUtf8());
    }
    // The app builds this address with two slashes in front of "qr".
    if (path == QLatin1String("/qr/qrcode.php") || path == QLatin1String("//qr/qrcode.php")) {
        if (request.method != "GET" && request.method != "POST")
            return errorReply(405, QStringLiteral("method not allowed."));
        return makePicture(request);
    }
    static const QString tempPrefix = QStringLiteral("/qr/temp/");
    // With one or two leading slashes, the name starts after the first match of the prefix: in
    // "//qr/temp/a.png" that is index 1 + 9, leaving "a.png".
    if (path.startsWith(tempPrefix) || path.startsWith(QLatin1Char('/') + tempPrefix)) {
        if (request.method != "GET" && request.method != "POST")
            return errorReply(405, QStringLiteral("method not allowed."));
        const QString raw = path.mid(path.indexOf(tempPrefix) + tempPrefix.size());
        return picture(QUrl::fromPercentEncoding(raw.toLatin1()));
    }
    return errorReply(404, QStringLiteral("not found."));
}

HttpReply WebServer::makePicture(const HttpRequest& request) {
    const QByteArray data =
        request.query.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8();
    if (data.isEmpty()) return errorReply(400, QStringLiteral("data is missing."));
    if (data.size() > kMaxQrText) return errorReply(400, QStringLiteral("data is too long."));
    const QByteArray png = qrPng(data);
    if (png.isEmpty()) return errorReply(500, QStringLiteral("cannot make the picture."));
    // Random names: a picture carries an invitation, so its name must not be guessable.
    const QString name = randomHex(16).toLower();
    QSaveFile file(m_pictureDir + QLatin1Char('/') + name + QStringLiteral(".png"));
    // QSaveFile puts the file under its final name only on commit, so a failed write leaves no
    // partial picture to be served.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return errorReply(500, QStringLiteral("cannot store the picture."));

    QDir dir(m_pictureDir);
    const QFileInfoList pictures =
        dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    // The list is newest first and includes the picture just stored, so removal from index 200 on
    // drops the oldest.
    for (int i = kPicturesKept; i < pictures.size(); ++i)
        QFile::remove(pictures.at(i).absoluteFilePath());
    return HttpReply::text(name.toLatin1());
}

HttpReply WebServer::picture(const QString& fileName) {
    // Matched after percent-decoding, so an encoded slash or ".." fails here too and the path
    // built below stays inside the picture directory.
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z0-9_-]{1,64})\\.png$"));
    const auto m = plain.match(fileName);
    if (!m.hasMatch()) return errorReply(404, QStringLiteral("not found."));
    QFile file(m_pictureDir + QLatin1Char('/') + m.captured(1) + QStringLiteral(".png"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * 1024 * 1024)
        return errorReply(404, QStringLiteral("not found."));
    return HttpReply::text(file.readAll(), 200, "image/png");
}

} // namespace vigil::sim
