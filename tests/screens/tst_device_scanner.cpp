#include <QTest>

#include "DeviceLibrary.h"
#include "QrPictures.h"
#include "QrScanner.h"
#include "QrScannerCamera.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoFrameFormat>

using namespace vigil;
using vigil::test::qrPicture;

namespace {

const QByteArray kInvitation = "01D1B2C3D4E5F604:9F3A0C17D2B845E6A1C09B7F3E2D4A58";

// A picture of the label on a bigger sheet: the code somewhere off the middle.
QImage onSheet(const QImage& code, int side) {
    QImage sheet(side, side, QImage::Format_RGB32);
    sheet.fill(QColor(230, 230, 225));
    QPainter p(&sheet);
    p.drawImage(side / 5, side / 3, code);
    return sheet;
}

// White made transparent, as a PNG label with no background.
QImage transparentWhite(const QImage& code) {
    QImage out = code.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == qRgb(255, 255, 255)) out.setPixel(x, y, qRgba(0, 0, 0, 0));
    return out;
}

QVideoFrame frameOf(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(argb.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int y = 0; y < argb.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), argb.constScanLine(y),
               size_t(argb.width()) * 4);
    frame.unmap();
    return frame;
}

struct Reports {
    QStringList texts;
    QrScanner::Done done() {
        return [this](const QString& t) { texts << t; };
    }
};

} // namespace

class TestDeviceScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The QR finder (and the camera and keychain beside it) is loaded with the first picture,
    // not with the program.
    void deviceLibraryLoadsOnFirstUse() {
        const auto mapped = [](const char* name) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
        };
        if (deviceLibrary::isLoaded()) QSKIP("an earlier test function loaded it");
        QVERIFY(!mapped("libZXing"));
        QVERIFY(!mapped("keychain"));
        CameraQrScanner scanner;
        QVERIFY(!deviceLibrary::isLoaded());
        QCOMPARE(QrDecoder::decode(qrPicture("01A1B2C3D4E5F601")).value_or("(none)"),
                 "01A1B2C3D4E5F601");
        QVERIFY(deviceLibrary::isLoaded());
        QVERIFY(mapped("libZXing"));
    }

    void decodesWhatALabelShows_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("text");
        const QImage plain = qrPicture(kInvitation);
        QTest::newRow("label") << plain << QString::fromLatin1(kInvitation);
        QTest::newRow("small modules")
            << qrPicture(kInvitation, 2) << QString::fromLatin1(kInvitation);
        QTest::newRow("photo-sized sheet")
            << onSheet(qrPicture(kInvitation, 12), 4000) << QString::fromLatin1(kInvitation);
        QTest::newRow("transparent background")
            << transparentWhite(plain) << QString::fromLatin1(kInvitation);
        QTest::newRow("held sideways")
            << plain.transformed(QTransform().rotate(90)) << QString::fromLatin1(kInvitation);
        QTest::newRow("panel identity") << qrPicture("01A1B2C3D4E5F601") << "01A1B2C3D4E5F601";
        QTest::newRow("markup stays text")
            << qrPicture("<b>x</b><img src=http://x/>") << "<b>x</b><img src=http://x/>";
    }
    void decodesWhatALabelShows() {
        QFETCH(QImage, picture);
        QFETCH(QString, text);
        QCOMPARE(QrDecoder::decode(picture).value_or("(none)"), text);
        // The same from a file, as the scanner reads a picture the user picked.
        QTemporaryDir dir;
        const QString path = dir.filePath("label.png");
        QVERIFY(picture.save(path));
        QrDecoder::Failure why = QrDecoder::Failure::Unreadable;
        QCOMPARE(QrScanner::decodePicture(path, &why).value_or("(none)"), text);
        QCOMPARE(why, QrDecoder::Failure::None);
    }

    void refusesWhatIsNoCodeOrTooMuch_data() {
        QTest::addColumn<QByteArray>("content"); // written as is when not empty
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("failure");
        QImage blank(400, 400, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QImage wide(QrDecoder::kMaxSide + 1, 8, QImage::Format_Grayscale8);
        wide.fill(Qt::white);
        QTest::newRow("no code") << QByteArray() << blank << int(QrDecoder::Failure::NoCode);
        QTest::newRow("not a picture")
            << QByteArray("just some text\n") << QImage() << int(QrDecoder::Failure::Unreadable);
        QTest::newRow("damaged picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xff", 18)
                                         << QImage() << int(QrDecoder::Failure::Unreadable);
        QTest::newRow("wider than allowed")
            << QByteArray() << wide << int(QrDecoder::Failure::TooLarge);
    }
    void refusesWhatIsNoCodeOrTooMuch() {
        QFETCH(QByteArray, content);
        QFETCH(QImage, picture);
        QFETCH(int, failure);
        QTemporaryDir dir;
        const QString path = dir.filePath("picked.png");
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else {
            QVERIFY(picture.save(path));
        }
        QrDecoder::Failure why = QrDecoder::Failure::None;
        QVERIFY(!QrScanner::decodePicture(path, &why));
        QCOMPARE(int(why), failure);
    }

    void checksAPictureBeforeDecodingIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath("qr.png");
        QVERIFY(qrPicture(kInvitation).save(path));
        const qint64 bytes = QFileInfo(path).size();
        QCOMPARE(QrDecoder::checkPicture(path, bytes, 2048), QrDecoder::Failure::None);
        QCOMPARE(QrDecoder::checkPicture(path, bytes - 1, 2048), QrDecoder::Failure::TooLarge);
        QCOMPARE(QrDecoder::checkPicture(path, bytes, 100), QrDecoder::Failure::TooLarge);
        QCOMPARE(QrDecoder::checkPicture(dir.filePath("gone.png"), bytes, 2048),
                 QrDecoder::Failure::Unreadable);
    }

    void reportsOnceThenCloses() {
        QrScanner scanner;
        QObject screen;
        Reports got;
        QVERIFY(!scanner.report("early")); // not open: nothing to report to
        scanner.scan(got.done(), &screen);
        QVERIFY(scanner.isOpen());
        QVERIFY(!scanner.cameraActive());
        QVERIFY(scanner.report("01A1B2C3D4E5F601"));
        QVERIFY(!scanner.isOpen());
        QVERIFY(!scanner.report("again"));
        scanner.cancel();
        QCOMPARE(got.texts, QStringList{"01A1B2C3D4E5F601"});
    }

    void closingWithoutACodeReportsNone() {
        QrScanner scanner;
        QObject screen;
        Reports first, second;
        scanner.scan(first.done(), &screen);
        // A second scan takes the scanner over; the first learns it got nothing.
        scanner.scan(second.done(), &screen);
        QCOMPARE(first.texts, QStringList{QString()});
        scanner.cancel();
        QCOMPARE(second.texts, QStringList{QString()});
        QVERIFY(!scanner.isOpen());
    }

    void closesWhenItsScreenGoes() {
        QrScanner scanner;
        Reports got;
        {
            QObject screen;
            scanner.scan(got.done(), &screen);
            QVERIFY(scanner.isOpen());
        }
        QVERIFY(!scanner.isOpen());
        QVERIFY(!scanner.report("late"));
        QVERIFY(got.texts.isEmpty());
    }

    void refusesTextsNoCodeHolds() {
        QrScanner scanner;
        QObject screen;
        Reports got;
        scanner.scan(got.done(), &screen);
        QVERIFY(!scanner.report(QString(QrScanner::kMaxText + 1, 'A')));
        QVERIFY(scanner.isOpen());
        QVERIFY(scanner.report(QString(QrScanner::kMaxText, 'A')));
        QCOMPARE(got.texts.value(0).size(), QrScanner::kMaxText);
    }

    void aPickedPictureStandsInForTheCamera() {
        QTemporaryDir dir;
        const QString good = dir.filePath("label.png");
        const QString blank = dir.filePath("blank.png");
        QVERIFY(qrPicture(kInvitation).save(good));
        QImage white(200, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(blank));

        QrScanner scanner;
        QObject screen;
        Reports got;
        scanner.scan(got.done(), &screen);
        QVERIFY(!scanner.readPicture(QUrl::fromLocalFile(blank)));
        QVERIFY(scanner.isOpen());
        QVERIFY(scanner.pictureFailed());
        QVERIFY(got.texts.isEmpty());
        QVERIFY(scanner.readPicture(QUrl::fromLocalFile(good)));
        QVERIFY(!scanner.isOpen());
        QVERIFY(!scanner.pictureFailed());
        QCOMPARE(got.texts, QStringList{QString::fromLatin1(kInvitation)});
    }

    void cameraFramesAreDecodedInTurn() {
        CameraQrScanner scanner;
        QObject screen;
        Reports got;
        scanner.scan(got.done(), &screen);
        QImage empty(640, 480, QImage::Format_RGB32);
        empty.fill(Qt::darkGray);
        const QVideoFrame nothing = frameOf(empty);
        const QVideoFrame code = frameOf(onSheet(qrPicture(kInvitation, 6), 1600));
        QVERIFY(code.isValid());
        // The camera hands frames whose pictures are made only when asked for.
        int made = 0;
        const auto frame = [&made](const QVideoFrame& f) {
            return [&made, f] {
                ++made;
                return f.toImage();
            };
        };
        // Frame 0 is decoded and holds nothing; frames in between only feed the preview.
        scanner.onFrame(frame(nothing));
        for (int i = 1; i < CameraQrScanner::kFrameStride; ++i)
            scanner.onFrame(frame(code));
        QVERIFY(got.texts.isEmpty());
        QCOMPARE(made, 1);
        scanner.onFrame(frame(code));
        QCOMPARE(got.texts, QStringList{QString::fromLatin1(kInvitation)});
        QVERIFY(!scanner.isOpen());
        // A closed scanner decodes nothing more.
        for (int i = 0; i < 2 * CameraQrScanner::kFrameStride; ++i)
            scanner.onFrame(frame(code));
        QCOMPARE(got.texts.size(), 1);
        QCOMPARE(made, 2);
    }
};

QTEST_MAIN(TestDeviceScanner)
#include "tst_device_scanner.moc"
