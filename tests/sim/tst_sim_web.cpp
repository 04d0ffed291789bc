// The relay web server: the version text and the QR pictures of member invitations.

#include "WebServer.h"
#include "tst_sim_account_client.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

// Makes ZXing return the decoded text as UTF-8 in a std::string, which scan() passes to
// QString::fromStdString(). It has to stand before the include to have an effect.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

using namespace vigil::sim;
using namespace simtest;

namespace {

// What a phone's scanner would read from the picture.
QString scan(const QByteArray& png) {
    QImage image;
    // Data that is no PNG gives an empty text, the same as a picture without a readable code, so
    // the caller's comparison fails in both cases.
    if (!image.loadFromData(png, "PNG")) return {};
    // One byte of brightness per pixel, the layout that ImageFormat::Lum describes below.
    image = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so image must stay alive and unchanged until the code is
    // read. The row length is passed because QImage pads rows to multiples of 4 bytes: 30 pixels
    // take 32 bytes.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

// Puts the target into the request line exactly as given. Nothing here encodes it or resolves dots
// and double slashes, which the paths in refusedPictures() depend on. The method can be POST
// despite the function's name.
QByteArray get(quint16 port, const QByteArray& target, const QByteArray& method = "GET") {
    return rawExchange(port,
                       method + ' ' + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
}

} // namespace

// One simulator, started in initTestCase(), serves nearly all the tests, so pictures pile up in
// its folder from test to test and a fault that is switched on must be switched off again. An
// invitation picture takes two requests: the first makes it and answers with its name, the second
// downloads it under that name. Only keepsAFewPicturesOnly() runs a server of its own, because it
// counts files.
class TstSimWeb : public QObject {
    Q_OBJECT

    SeededData m_seed;
    // A pointer, so that the simulator starts only after the seed data is made and stops in
    // cleanupTestCase(), before m_seed is destroyed.
    std::unique_ptr<Fixture> m_f;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_seed.make());
        m_f = std::make_unique<Fixture>();
        QVERIFY(m_f->start(m_seed));
    }
    void cleanupTestCase() { m_f.reset(); }

    void latestVersion() {
        Client c(m_f->web());
        const Reply r = c.get("/appVer.php");
        QCOMPARE(r.status, 200);
        QVERIFY(QRegularExpression("^v\\d\\.\\d\\d").match(QString::fromLatin1(r.body)).hasMatch());
        QCOMPARE(r.body.left(5), QByteArray("v1.06"));
    }

    // The app asks for the picture with two slashes in front of "qr" and fetches it by POST.
    void invitationPicture_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("as the app builds it") << "//qr/qrcode.php"
                                              << "01A1B2C3D4E5F601:0123ABCD";
        QTest::newRow("one slash") << "/qr/qrcode.php"
                                   << "01A1B2C3D4E5F601:0123ABCD";
        // Characters such as & = # + and % have a meaning of their own in a URL, and the last one
        // lies outside Latin-1, so this row shows that the text is decoded once and as UTF-8.
        QTest::newRow("characters to encode") << "//qr/qrcode.php"
                                              << "a b&c=d/e?f#g+h%i 門";
    }
    void invitationPicture() {
        QFETCH(QString, path);
        QFETCH(QString, text);
        Client c(m_f->web());
        c.cookie = "vsid=whatever"; // the app's client sends its cookie here too
        // Encodes everything that could end or split the parameter: "a b&c" becomes "a%20b%26c".
        // The result is plain ASCII, so the conversion from Latin-1 loses nothing.
        const QString query = QString::fromLatin1(QUrl::toPercentEncoding(text));
        const Reply named = c.get(path + "?data=" + query);
        QCOMPARE(named.status, 200);
        const QString name = QString::fromLatin1(named.body);
        QVERIFY2(QRegularExpression("^[a-z0-9]{32}$").match(name).hasMatch(),
                 named.body.constData());

        // A new client without the cookie: the name alone is enough to fetch the picture.
        Client download(m_f->web());
        const Reply picture = download.send("POST", "/qr/temp/" + name + ".png", {}, false);
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.header("Content-Type"), QByteArray("image/png"));
        // Reads the code back instead of comparing bytes, so the test holds whatever size or
        // module pattern the picture has.
        QCOMPARE(scan(picture.body), text);
        QVERIFY(QFile::exists(m_f->dir.path() + "/qr/" + name + ".png"));

        // Each request makes a picture of its own name.
        QVERIFY(c.get(path + "?data=" + query).body != named.body);
    }

    // An encoded slash or dot becomes a real one after decoding, so paths that lead out of the
    // folder are listed both plain and encoded. Bad picture names give 404, missing or oversized
    // QR text gives 400.
    void refusedPictures_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("unknown name")
            << QByteArray("/qr/temp/0123456789abcdef.png") << QByteArray("404");
        QTest::newRow("escape, encoded")
            << QByteArray("/qr/temp/..%2F..%2Fetc%2Fpasswd.png") << QByteArray("404");
        QTest::newRow("escape, plain")
            << QByteArray("/qr/temp/../../etc/passwd.png") << QByteArray("404");
        QTest::newRow("escape to the database")
            << QByteArray("/qr/temp/..%2Fvigil-sim.sqlite") << QByteArray("404");
        QTest::newRow("the data folder's own file")
            << QByteArray("/qr/temp/..%2Fsecret.png") << QByteArray("404");
        QTest::newRow("dots encoded")
            << QByteArray("/qr/temp/%2e%2e%2fsecret.png") << QByteArray("404");
        QTest::newRow("backslash") << QByteArray("/qr/temp/..%5Csecret.png") << QByteArray("404");
        QTest::newRow("absolute") << QByteArray("/qr/temp/%2Fetc%2Fpasswd.png")
                                  << QByteArray("404");
        QTest::newRow("name too long")
            << QByteArray("/qr/temp/" + QByteArray(65, 'a') + ".png") << QByteArray("404");
        QTest::newRow("not a picture") << QByteArray("/qr/temp/secret.txt") << QByteArray("404");
        QTest::newRow("nul byte") << QByteArray("/qr/temp/secret%00.png") << QByteArray("404");
        QTest::newRow("no data") << QByteArray("/qr/qrcode.php") << QByteArray("400");
        QTest::newRow("empty data") << QByteArray("//qr/qrcode.php?data=") << QByteArray("400");
        // One character over the limit. Each x is a single byte, so characters and bytes agree.
        QTest::newRow("data too long")
            << QByteArray("//qr/qrcode.php?data=" + QByteArray(WebServer::kMaxQrText + 1, 'x'))
            << QByteArray("400");
        QTest::newRow("unknown page") << QByteArray("/index.php") << QByteArray("404");
    }
    void refusedPictures() {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, status);
        // A file beside the picture folder that no request may reach.
        QFile secret(m_f->dir.path() + "/secret.png");
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET");
        secret.close();
        const QByteArray got = get(m_f->sim.webPort(), target, "POST");
        QVERIFY2(got.startsWith("HTTP/1.1 " + status), got.left(80).constData());
        QVERIFY(!got.contains("SECRET"));
        // What the start of a Unix password file would show; the next check does the same for the
        // header of an SQLite file.
        QVERIFY(!got.contains("root:"));
        QVERIFY(!got.contains("SQLite"));
        const int pictures = QDir(m_f->dir.path() + "/qr").entryList(QDir::Files).size();
        QVERIFY(pictures <= WebServer::kPicturesKept);
    }

    void keepsAFewPicturesOnly() {
        // A folder of its own, so that pictures made by the other tests do not enter the count.
        WebServer web(m_f->dir.path() + "/many");
        // Port 0 lets the system choose a free port, which web.port() then reports.
        QVERIFY(web.listen(QHostAddress::LocalHost, 0));
        Client c(QStringLiteral("http://127.0.0.1:%1").arg(web.port()));
        for (int i = 0; i < WebServer::kPicturesKept + 5; ++i)
            QCOMPARE(c.get(QStringLiteral("//qr/qrcode.php?data=%1").arg(i)).status, 200);
        // Exactly the limit: the surplus of 5 is deleted, but no more than that.
        QCOMPARE(QDir(web.pictureDir()).entryList(QDir::Files).size(), WebServer::kPicturesKept);
    }

    void faults() {
        Client c(m_f->web());
        SimFaults f;
        f.httpDown = true;
        m_f->sim.setFaults(f);
        QVERIFY(!c.get("/appVer.php").answered);
        // Default faults mean none. Without this the shared simulator would stay silent for the
        // checks that follow.
        m_f->sim.setFaults({});
        QCOMPARE(c.get("/appVer.php").status, 200);
        // The web server's junk handling is the account service's (shared code): one check here.
        QVERIFY(rawExchange(m_f->sim.webPort(), "junk\r\n\r\n").startsWith("HTTP/1.1 400"));
    }
};

// QImage works without a GUI application, so the pictures can be read under a QCoreApplication.
QTEST_GUILESS_MAIN(TstSimWeb)
#include "tst_sim_web.moc"
