/*
 * Turns message text into link frames and frame bodies back into text, keeping no state between
 * calls. Encoding adds a key that starts at the offset and grows by one per byte, then appends
 * offset and checksum. Decoding reads the offset near the body's end first and subtracts the same
 * key. Unusable input gives an empty string either way.
 */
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

// Needs two checked hex digits at i; hexValue's -1 would otherwise slip into the result.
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
    // Brings scrambled bytes, offset and checksum to 0 modulo 256: text 10 with offset 2 scrambles
    // to 12, the sum is 2 + 18 = 20, the checksum 236, the frame YY1202ECZZ.
    appendByte(frame, (256 - sum % 256) % 256);
    frame.append(QLatin1String("ZZ"));
    return frame;
}

QString encodeFunc(const QString& text, const std::function<int(int, int)>& random) {
    return encodeFunc(text, random(1, 254) + 1);
}

QString decodeFunc(const QString& body) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    const qsizetype length = body.size();
    if (length == 0 || length % 2 != 0 || length < 4) return {};
    const QChar* in = body.constData();
    QString out(length, Qt::Uninitialized);
    QChar* o = out.data();
    // First pass: the clear bytes of a scrambled body, written while the digits are checked.
    int values[2];
    for (qsizetype i = length - 4, j = 0; j < 2; ++j) {
        values[j] = hexValue(in[i + j]);
        if (values[j] < 0) return {};
    }
    const int offset = values[0] * 16 + values[1];
    int k = offset;
    // Offset and checksum pass through the loop too: body 1202EC gives 10FFE8, where only 10 is
    // message.
    for (qsizetype i = 0; i < length; i += 2) {
        const int hi = hexValue(in[i]);
        const int lo = hexValue(in[i + 1]);
        if (hi < 0 || lo < 0) return {};
        // Adding 256 keeps the difference positive: byte 01 with k = 3 gives 254.
        const int b = offset == 0 ? hi * 16 + lo : (hi * 16 + lo - k + 256) & 0xFF;
        o[i] = QChar(digits[b >> 4]);
        o[i + 1] = QChar(digits[b & 0xF]);
        k = (k + 1) & 0xFF;
    }
    return out; // a plain frame (offset 0) comes back unchanged, in upper case
}

} // namespace vigil::codec
