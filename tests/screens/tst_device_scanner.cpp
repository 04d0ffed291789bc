#include <QTest>

#include "DeviceLibrary.h"
#include "QrPictures.h"
#include "QrScanner.h"
#include "QrScannerCamera.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtEndian>

using namespace vigil;
using vigil::test::qrPicture;

namespace {

const QByteArray kInvitation = "01D1B2C3D4E5F604:9F3A0C17D2B845E6A1C09B7F3E2D4A58";

// A picture of the label on a bigger sheet: the code somewhere off the middle.
QImage onSheet(const QImage& code, int side, int height = 0) {
    QImage sheet(side, height ? height : side, QImage::Format_RGB32);
    sheet.fill(QColor(230, 230, 225));
    QPainter p(&sheet);
    p.drawImage(side / 5, sheet.height() / 3, code);
    return sheet;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The label as a 1-bit BMP, and where its rows start and how long each is.
struct MonoBmp {
    QByteArray bytes;
    qsizetype rowsAt = 0;
    qsizetype row = 0;
};
MonoBmp monoBmp(const QImage& label) {
    MonoBmp bmp;
    bmp.bytes = encoded(label.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), "bmp");
    bmp.rowsAt = qFromLittleEndian<quint32>(bmp.bytes.constData() + 10);
    bmp.row = (label.width() + 31) / 32 * 4;
    return bmp;
}

bool idle(const QrScanner& scanner) {
    return QTest::qWaitFor([&] { return !scanner.isDecoding(); });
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

// A picture of an invitation and one with no code at all, in a folder of their own.
struct Pictures {
    QTemporaryDir dir;
    const QString good = dir.filePath("label.png");
    const QString blank = dir.filePath("blank.png");
    bool made() const {
        QImage white(200, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        return qrPicture(kInvitation).save(good) && white.save(blank);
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
        // Within the sides and the pixel count, but more memory than a reading may take.
        QTest::newRow("too much to hold while read")
            << QByteArray("P6\n6400 6000\n255\n") << QImage() << int(QrDecoder::Failure::TooLarge);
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

    // A file that ends before its picture does is unreadable, whatever its reader makes of the
    // missing part (Qt's BMP reader hands back the rows it got and leaves the rest as memory held
    // them); the same file whole decodes.
    void readsAPictureWholeOrNotAtAll_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("failure");
        const QImage label = qrPicture(kInvitation);
        const MonoBmp bmp = monoBmp(label);
        const QList<std::pair<const char*, QByteArray>> files = {
            {"1-bit bmp", bmp.bytes},
            {"bmp", encoded(label, "bmp")},
            {"png", encoded(label, "png")},
            {"jpeg", encoded(label, "jpg")},
            {"pgm", encoded(label.convertToFormat(QImage::Format_Grayscale8), "pgm")},
        };
        for (const auto& [name, bytes] : files) {
            QTest::addRow("%s whole", name) << bytes << int(QrDecoder::Failure::None);
            QTest::addRow("%s cut in half", name)
                << bytes.left(bytes.size() / 2) << int(QrDecoder::Failure::Unreadable);
        }
        QTest::newRow("1-bit bmp cut after a row")
            << bmp.bytes.left(bmp.rowsAt + 10 * bmp.row) << int(QrDecoder::Failure::Unreadable);
        QTest::newRow("1-bit bmp cut inside a row")
            << bmp.bytes.left(bmp.rowsAt + 10 * bmp.row + 3) << int(QrDecoder::Failure::Unreadable);
        // Every pixel is there: only the padding of the last row is missing.
        QTest::newRow("1-bit bmp short of its last padding byte")
            << bmp.bytes.chopped(1) << int(QrDecoder::Failure::None);
        QTest::newRow("jpeg without its end marker")
            << encoded(label, "jpg").chopped(2) << int(QrDecoder::Failure::Unreadable);
    }
    void readsAPictureWholeOrNotAtAll() {
        QFETCH(QByteArray, file);
        QFETCH(int, failure);
        QTemporaryDir dir;
        const QString path = dir.filePath("picked");
        QVERIFY(writeFile(path, file));
        QrDecoder::Failure why = QrDecoder::Failure::NoCode;
        const std::optional<QString> text = QrScanner::decodePicture(path, &why);
        QCOMPARE(int(why), failure);
        QCOMPARE(text.value_or("(none)"),
                 failure ? QString("(none)") : QString::fromLatin1(kInvitation));
    }

    // Cut 1-bit BMPs from the fuzz corpus whose missing rows, left as whatever memory held,
    // once kept the finder busy for seconds. The time is printed, not judged.
    void refusesTheCutPicturesOfTheFuzzCorpus() {
        const QDir corpus(QStringLiteral(VIGIL_QR_CORPUS));
        const QStringList cut = corpus.entryList({"slow-bmp-*"}, QDir::Files);
        QVERIFY(cut.size() >= 3);
        for (const QString& name : cut) {
            QElapsedTimer timer;
            timer.start();
            QrDecoder::Failure why = QrDecoder::Failure::None;
            QVERIFY(!QrScanner::decodePicture(corpus.filePath(name), &why));
            QCOMPARE(why, QrDecoder::Failure::Unreadable);
            qInfo("%s refused in %lld ms", qPrintable(name), qint64(timer.elapsed()));
        }
    }

    // A photo-sized picture reaches the finder scaled down: read so by a reader that can (JPEG),
    // scaled after reading by the others.
    void readsALargePictureScaledDown_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("jpeg photo") << QByteArray("jpg") << QSize(6000, 4500);
        QTest::newRow("png") << QByteArray("png") << QSize(4000, 5000);
    }
    void readsALargePictureScaledDown() {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo." + format);
        QVERIFY(writeFile(path,
                          encoded(onSheet(qrPicture(kInvitation, 24), size.width(), size.height()),
                                  format.constData())));
        QrDecoder::Failure why = QrDecoder::Failure::NoCode;
        const QImage read = QrDecoder::readPicture(
            path, QrDecoder::kMaxFileBytes, QrDecoder::kMaxSide, &why, QrDecoder::kDecodeSide);
        QCOMPARE(why, QrDecoder::Failure::None);
        QCOMPARE(read.size(),
                 size.scaled(QrDecoder::kDecodeSide, QrDecoder::kDecodeSide, Qt::KeepAspectRatio));
        QCOMPARE(QrScanner::decodePicture(path, &why).value_or("(none)"),
                 QString::fromLatin1(kInvitation));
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
        Pictures pictures;
        QVERIFY(pictures.made());
        const QString& good = pictures.good;
        const QString& blank = pictures.blank;
        const QString cut = pictures.dir.filePath("cut.bmp");
        const MonoBmp bmp = monoBmp(qrPicture(kInvitation));
        QVERIFY(writeFile(cut, bmp.bytes.left(bmp.rowsAt + 40 * bmp.row + 5)));

        QrScanner scanner;
        QObject screen;
        Reports got;
        QVERIFY(!scanner.readPicture(QUrl::fromLocalFile(good))); // not open
        scanner.scan(got.done(), &screen);
        // No code, or a picture that is not all there: the scanner stays open and says so.
        for (const QString& picture : {blank, cut}) {
            QVERIFY(scanner.readPicture(QUrl::fromLocalFile(picture)));
            QVERIFY(!scanner.pictureFailed()); // until this picture is decoded
            QVERIFY(QTest::qWaitFor([&] { return scanner.pictureFailed(); }));
            QVERIFY(scanner.isOpen());
            QVERIFY(got.texts.isEmpty());
        }
        QVERIFY(scanner.readPicture(QUrl::fromLocalFile(good)));
        // Decoded on the scanner's thread: the report comes back through the event loop.
        QVERIFY(scanner.isOpen());
        QVERIFY(QTest::qWaitFor([&] { return !scanner.isOpen(); }));
        QVERIFY(!scanner.pictureFailed());
        QCOMPARE(got.texts, QStringList{QString::fromLatin1(kInvitation)});
    }

    // Whatever comes back after the scan it was started for has closed goes nowhere: not to that
    // scan, not to the next one, not to a caller or a scanner that is gone.
    void aLateResultIsDropped() {
        Pictures pictures;
        QVERIFY(pictures.made());
        const QString& good = pictures.good;
        const QString& blank = pictures.blank;

        QrScanner scanner;
        QObject screen;
        Reports first, second;
        scanner.scan(first.done(), &screen);
        QVERIFY(scanner.readPicture(QUrl::fromLocalFile(good)));
        scanner.cancel();
        scanner.scan(second.done(), &screen);
        QVERIFY(idle(scanner));
        QCOMPARE(first.texts, QStringList{QString()});
        QVERIFY(second.texts.isEmpty());
        QVERIFY(scanner.isOpen());
        QVERIFY(!scanner.pictureFailed());

        // A picture picked later takes over from one still being decoded.
        QVERIFY(scanner.readPicture(QUrl::fromLocalFile(good)));
        QVERIFY(scanner.readPicture(QUrl::fromLocalFile(blank)));
        QVERIFY(idle(scanner));
        QVERIFY(second.texts.isEmpty());
        QVERIFY(scanner.pictureFailed());

        // The screen goes while its picture is decoded.
        {
            QObject going;
            Reports third;
            scanner.scan(third.done(), &going);
            QVERIFY(scanner.readPicture(QUrl::fromLocalFile(good)));
        }
        QVERIFY(!scanner.isOpen());
        QVERIFY(idle(scanner));
        QVERIFY(!scanner.isOpen());

        bool answered = false;
        {
            QObject caller;
            scanner.decodePictureLater(good, &caller,
                                       [&](const QrDecoder::Outcome&) { answered = true; });
        }
        QVERIFY(idle(scanner));
        QVERIFY(!answered);

        // A scanner that goes waits for the finder; nothing of it comes back.
        auto going = std::make_unique<QrScanner>();
        Reports fourth;
        going->scan(fourth.done(), &screen);
        QVERIFY(going->readPicture(QUrl::fromLocalFile(good)));
        going->decodePictureLater(good, &screen,
                                  [&](const QrDecoder::Outcome&) { answered = true; });
        going.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(fourth.texts.isEmpty());
        QVERIFY(!answered);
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
        QVERIFY(idle(scanner));
        for (int i = 1; i < CameraQrScanner::kFrameStride; ++i)
            scanner.onFrame(frame(code));
        QVERIFY(got.texts.isEmpty());
        QCOMPARE(made, 1);
        scanner.onFrame(frame(code));
        // While that frame is with the finder, the next one whose turn comes is not decoded.
        for (int i = 1; i <= CameraQrScanner::kFrameStride; ++i)
            scanner.onFrame(frame(code));
        QCOMPARE(made, 2);
        QVERIFY(QTest::qWaitFor([&] { return !got.texts.isEmpty(); }));
        QCOMPARE(got.texts, QStringList{QString::fromLatin1(kInvitation)});
        QVERIFY(!scanner.isOpen());
        // A closed scanner decodes nothing more.
        QVERIFY(idle(scanner));
        for (int i = 0; i < 2 * CameraQrScanner::kFrameStride; ++i)
            scanner.onFrame(frame(code));
        QCOMPARE(got.texts.size(), 1);
        QCOMPARE(made, 2);
    }
};

QTEST_MAIN(TestDeviceScanner)
#include "tst_device_scanner.moc"
