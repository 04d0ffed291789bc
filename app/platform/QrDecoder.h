#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace vigil {

// Finds the QR code in a picture (with the device library's finder, loaded on first use). Pictures
// come from outside (a camera, a file the user picked, a server), so their size is checked before
// anything is decoded.
class QrDecoder {
public:
    // A phone photo is a few megabytes; a QR code needs no more than this.
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;
    // Larger pictures are tried scaled down first: a code fills much of a photo, and the
    // smaller picture decodes many times faster.
    static constexpr int kQuickSide = 1280;

    enum class Failure { None, Unreadable, TooLarge, NoCode };

    // The text of the first QR code in the image.
    static std::optional<QString> decode(const QImage& image);
    // Reads a picture file (any format Qt reads) within the limits above and decodes it.
    static std::optional<QString> decodeFile(const QString& path, Failure* why = nullptr);
    // Checks a picture file without decoding its pixels: readable, at most maxBytes long and
    // maxSide pixels in either direction.
    static Failure checkPicture(const QString& path, qint64 maxBytes, int maxSide);
    // Reads a picture file within the given limits; a null image (and why) when it cannot.
    static QImage readPicture(const QString& path, qint64 maxBytes, int maxSide,
                              Failure* why = nullptr);
};

} // namespace vigil
