#include "QrDecoder.h"

#include "DeviceLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace vigil {

namespace {

// The finder itself is in the device library, loaded on the first picture.
std::optional<QString> decodeGrey(const QImage& grey) {
    QString text;
    if (!deviceLibrary::findQr(grey, &text)) return std::nullopt;
    return text;
}

// Grey levels as printed: a transparent background counts as white paper, not as black.
QImage toGrey(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

bool tooLarge(const QSize& size, int maxSide) {
    return size.width() > maxSide || size.height() > maxSide ||
           qint64(size.width()) * size.height() > QrDecoder::kMaxPixels;
}

QImage fitInto(const QImage& image, int side) {
    if (std::max(image.width(), image.height()) <= side) return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The memory a picture of this size takes as the reader holds it (32 bits a pixel when the
// reader does not say).
qint64 bytesFor(const QSize& size, QImage::Format format) {
    const qint64 depth =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * depth + 31) / 32 * 4 * size.height();
}

// The picture file's bytes as the image reader reads them, marking where the reader wanted bytes
// the file does not have. Unbuffered, so that every read is the reader's own request.
class WatchedBytes final : public QIODevice {
public:
    explicit WatchedBytes(const QByteArray& bytes) : m_bytes(bytes) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

    // A read asked for more with nothing left: the picture goes on past the end of the file.
    bool ranOut() const { return m_ranOut; }
    // A read got less than it asked for: normal for a reader that reads ahead in blocks (JPEG,
    // GIF, SVG), and the only sign of a cut file from one that reads row by row (BMP).
    bool cameShort() const { return m_short; }
    void rewind() {
        seek(0);
        m_ranOut = m_short = false;
    }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 at = pos();
        const qint64 n = std::clamp<qint64>(m_bytes.size() - at, 0, max);
        if (max > 0 && n == 0)
            m_ranOut = true;
        else if (n < max)
            m_short = true;
        if (n > 0) memcpy(data, m_bytes.constData() + at, size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    bool m_ranOut = false;
    bool m_short = false;
};

// Whether two readings of one picture agree on every pixel (padding bits and the undefined alpha
// of RGB32 left out). Raw bytes, not colours: a pixel the file never set may index past the
// colour table.
bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        return false;
    const qint64 bits = qint64(a.width()) * a.depth();
    const qsizetype whole = qsizetype(bits / 8);
    const int rest = int(bits % 8);
    const uchar restMask =
        a.format() == QImage::Format_MonoLSB ? uchar((1u << rest) - 1) : uchar(0xFFu << (8 - rest));
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        if (a.format() == QImage::Format_RGB32) {
            const auto* pp = reinterpret_cast<const quint32*>(p);
            const auto* qq = reinterpret_cast<const quint32*>(q);
            for (int x = 0; x < a.width(); ++x)
                if ((pp[x] ^ qq[x]) & 0x00FFFFFFu) return false;
            continue;
        }
        if (memcmp(p, q, size_t(whole)) != 0) return false;
        if (rest && ((p[whole] ^ q[whole]) & restMask)) return false;
    }
    return true;
}

} // namespace

std::optional<QString> QrDecoder::decode(const QImage& image) {
    if (image.isNull() || tooLarge(image.size(), kMaxSide)) return std::nullopt;
    const QImage bounded = fitInto(image, kDecodeSide);
    if (std::max(bounded.width(), bounded.height()) > kQuickSide) {
        if (auto text = decodeGrey(toGrey(fitInto(bounded, kQuickSide)))) return text;
    }
    return decodeGrey(toGrey(bounded));
}

QrDecoder::Failure QrDecoder::checkPicture(const QString& path, qint64 maxBytes, int maxSide) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return Failure::Unreadable;
    if (info.size() > maxBytes) return Failure::TooLarge;
    QImageReader reader(path);
    if (!reader.canRead()) return Failure::Unreadable;
    const QSize size = reader.size();
    if (size.isValid() && tooLarge(size, maxSide)) return Failure::TooLarge;
    return Failure::None;
}

QImage QrDecoder::readPicture(const QString& path, qint64 maxBytes, int maxSide, Failure* why,
                              int fitSide) {
    auto fail = [why](Failure f) {
        if (why) *why = f;
        return QImage();
    };
    if (const Failure f = checkPicture(path, maxBytes, maxSide); f != Failure::None) return fail(f);
    // The bytes once, within the bound, however the file changes after the check.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(Failure::Unreadable);
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return fail(Failure::TooLarge);
    WatchedBytes device(bytes);

    // Nothing is read whose size is not known and checked first: the reader would allocate it.
    QImageReader probe(&device);
    const QSize full = probe.size();
    if (!full.isValid() || full.isEmpty()) return fail(Failure::Unreadable);
    if (tooLarge(full, maxSide)) return fail(Failure::TooLarge);
    QSize wanted = full;
    if (fitSide > 0 && std::max(full.width(), full.height()) > fitSide)
        wanted = full.scaled(fitSide, fitSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A reader that scales as it reads (JPEG) never holds the full picture; the others read it
    // whole and it is scaled after.
    const bool scalesAsItReads =
        wanted != full && probe.supportsOption(QImageIOHandler::ScaledSize);
    const QImage::Format format = probe.imageFormat();
    if (bytesFor(scalesAsItReads ? wanted : full, format) > kMaxReadBytes)
        return fail(Failure::TooLarge);

    // Qt's readers read into a picture of the right size and format when they are given one, so
    // the rows a cut file lacks keep the bytes laid down here instead of whatever memory held.
    auto read = [&](uchar fill) {
        device.rewind();
        QImageReader reader(&device);
        reader.setAutoTransform(true);
        if (wanted != full) reader.setScaledSize(wanted);
        QImage image;
        if (!scalesAsItReads && format != QImage::Format_Invalid) {
            image = QImage(full, format);
            if (!image.isNull()) memset(image.bits(), fill, size_t(image.sizeInBytes()));
        }
        if (!reader.read(&image)) return QImage();
        return image;
    };
    QImage image = read(0xFF);
    if (image.isNull() || device.ranOut()) return fail(Failure::Unreadable);
    // A short read is either a reader reading ahead or one that stopped where the file did and
    // left the rest of the picture as it found it: a second reading over other bytes tells.
    if (device.cameShort() && !samePixels(image, read(0x00))) return fail(Failure::Unreadable);
    // A reader may read another picture of the file than the one it announced.
    if (tooLarge(image.size(), maxSide)) return fail(Failure::TooLarge);
    if (why) *why = Failure::None;
    return image;
}

QrDecoder::Outcome QrDecoder::decodeFileOutcome(const QString& path) {
    Outcome outcome;
    const QImage image = readPicture(path, kMaxFileBytes, kMaxSide, &outcome.failure, kDecodeSide);
    if (image.isNull()) return outcome;
    outcome.text = decode(image);
    outcome.failure = outcome.text ? Failure::None : Failure::NoCode;
    return outcome;
}

std::optional<QString> QrDecoder::decodeFile(const QString& path, Failure* why) {
    Outcome outcome = decodeFileOutcome(path);
    if (why) *why = outcome.failure;
    return std::move(outcome.text);
}

} // namespace vigil
