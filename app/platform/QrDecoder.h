#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace vigil {

// Finds the QR code in a picture (with the device library's finder, loaded on first use). Pictures
// come from outside (a camera, a file the user picked, a server), so their size is checked before
// anything is decoded, a file that ends early is refused, and the finder never sees more than
// kDecodeSide pixels a side. Every function here may run on any thread.
class QrDecoder {
public:
    // A phone photo is a few megabytes; a QR code needs no more than this.
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;
    // The most memory a picture may take while it is read, before it is scaled down (Qt's own
    // limit for the image reader). A reader that scales as it reads (JPEG) needs far less.
    static constexpr qint64 kMaxReadBytes = 128LL * 1024 * 1024;
    // Larger pictures are scaled down to this before the finder sees them: a code that can be
    // read at all has modules of several pixels here, and the finder's work grows with the area.
    static constexpr int kDecodeSide = 2048;
    // Larger pictures are tried at this size first: a code fills much of a photo, and the
    // smaller picture decodes many times faster.
    static constexpr int kQuickSide = 1280;

    enum class Failure { None, Unreadable, TooLarge, NoCode };

    // What decoding a picture file came to: the text found, or why there is none.
    struct Outcome {
        std::optional<QString> text;
        Failure failure = Failure::None;
    };

    // The text of the first QR code in the image.
    static std::optional<QString> decode(const QImage& image);
    // Reads a picture file (any format Qt reads) within the limits above and decodes it.
    static std::optional<QString> decodeFile(const QString& path, Failure* why = nullptr);
    static Outcome decodeFileOutcome(const QString& path);
    // Checks a picture file without decoding its pixels: readable, at most maxBytes long and
    // maxSide pixels in either direction.
    static Failure checkPicture(const QString& path, qint64 maxBytes, int maxSide);
    // Reads a picture file within the given limits, scaled down to fit fitSide x fitSide when
    // fitSide is given; a null image (and why) when it cannot. A file that ends before its
    // picture does is unreadable: Qt's readers hand back what they got of it without a word.
    static QImage readPicture(const QString& path, qint64 maxBytes, int maxSide,
                              Failure* why = nullptr, int fitSide = 0);
};

} // namespace vigil
