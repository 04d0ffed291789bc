#pragma once

#include <QString>
#include <functional>

namespace vigil {

// The panel's frame codec. A message text is upper-case hex, two digits per byte; a frame is
// "YY", the bytes scrambled with a rolling offset, the offset, a checksum and "ZZ".
namespace codec {

// The frame for a message text with a given starting offset (2..255). Empty when the text is not
// an even number of hex digits or the offset is out of range.
QString encodeFunc(const QString& text, int offset);
// The same with an offset drawn from random(low, high), which returns a whole number in
// [low, high]: one more than a number from 1 to 254.
QString encodeFunc(const QString& text, const std::function<int(int, int)>& random);

// The message text of a frame body (between "YY" and "ZZ"), followed by two meaningless bytes.
// A body that is not an even number of hex digits, or too short to hold offset and checksum,
// decodes to the empty text, which no identity check accepts.
QString decodeFunc(const QString& body);

bool isHex(QStringView text);

} // namespace codec
} // namespace vigil
