#include "codec.h"

namespace vigil::codec {

namespace {
int hexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

void appendByte(QString& out, int b) {
    static const char digits[] = "0123456789ABCDEF";
    out.append(QLatin1Char(digits[(b >> 4) & 0xF]));
    out.append(QLatin1Char(digits[b & 0xF]));
}

int byteAt(const QString& text, qsizetype i) {
    return hexValue(text[i]) * 16 + hexValue(text[i + 1]);
}
} // namespace

bool isHex(QStringView text) {
    for (QChar c : text)
        if (hexValue(c) < 0) return false;
    return true;
}

QString encodeFunc(const QString& text, int offset) {
    if (offset < 2 || offset > 255 || text.size() % 2 != 0 || !isHex(text)) return {};
    QString frame;
    frame.reserve(text.size() + 8);
    frame.append(QLatin1String("YY"));
    int k = offset;
    int sum = offset;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int scrambled = (byteAt(text, i) + k) % 256;
        appendByte(frame, scrambled);
        sum += scrambled;
        k = (k + 1) % 256;
    }
    appendByte(frame, offset);
    appendByte(frame, (256 - sum % 256) % 256);
    frame.append(QLatin1String("ZZ"));
    return frame;
}

QString encodeFunc(const QString& text, const std::function<int(int, int)>& random) {
    return encodeFunc(text, random(1, 254) + 1);
}

QString decodeFunc(const QString& body) {
    const qsizetype length = body.size();
    if (length == 0) return {};
    if (length % 2 != 0 || length < 4 || !isHex(body)) return {};
    const int offset = byteAt(body, length - 4);
    if (offset == 0) return body.toUpper(); // a plain frame: nothing was scrambled
    QString out;
    out.reserve(length);
    int k = offset;
    for (qsizetype i = 0; i < length; i += 2) {
        appendByte(out, (byteAt(body, i) - k + 256) % 256);
        k = (k + 1) % 256;
    }
    return out;
}

} // namespace vigil::codec
