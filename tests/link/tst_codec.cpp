/*
 * Pins down the hex frame format in both directions. Each message byte is sent raised by the
 * offset plus its position, modulo 256; the offset byte and a checksum follow, between YY and ZZ.
 * decodeFunc takes the body without those markers and returns the two trailing bytes as well, also
 * shifted back, so round trips compare just the leading part.
 */
#include <QTest>

#include "codec.h"

using namespace vigil::codec;

class TestCodec : public QObject {
    Q_OBJECT
    const QString login = QStringLiteral("0000000000000000") + QStringLiteral("0000000000000000") +
                          QStringLiteral("770100");
private Q_SLOTS:
    // With offset 0x10, the byte 77 at position 16 becomes 0x77 + 0x10 + 16 = 0x97. With 0xFE the
    // same byte wraps: 0x77 + 0xFE + 16 = 0x185, sent as 85.
    void workedExamples_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("frame");
        QTest::newRow("10") << 0x10 << "YY101112131415161718191A1B1C1D1E1F972222109DZZ";
        QTest::newRow("FE wraps") << 0xFE << "YYFEFF000102030405060708090A0B0C0D851010FE05ZZ";
    }
    void workedExamples() {
        QFETCH(int, offset);
        QFETCH(QString, frame);
        QCOMPARE(encodeFunc(login, offset), frame);
        const QString body = frame.mid(2, frame.size() - 4);
        const QString decoded = decodeFunc(body);
        QCOMPARE(decoded.left(login.size()), login);
        QCOMPARE(decoded.size(), login.size() + 4);
        // The first trailing byte is always (256 - n) mod 256 for n message bytes.
        QCOMPARE(decoded.mid(login.size(), 2), QStringLiteral("ED"));
        // The trailing bytes are shifted by position too: for 19 message bytes, 0x10 - (0x10 + 19)
        // gives ED, and the checksum 0x9D - (0x10 + 20) gives 79.
        if (offset == 0x10) QCOMPARE(decoded, login + "ED79");
    }

    void everyOffsetRoundTripsAndSumsToZero() {
        const QString text = QStringLiteral("00A1B2C3D4E5F60101A1B2C3D4E5F601310103");
        for (int k0 = 2; k0 <= 255; ++k0) {
            const QString f = encodeFunc(text, k0);
            // The 8 extra characters are YY, two digits of offset, two of checksum, and ZZ.
            QCOMPARE(f.size(), text.size() + 8);
            int sum = 0;
            for (int i = 2; i < f.size() - 2; i += 2)
                sum += f.mid(i, 2).toInt(nullptr, 16);
            QCOMPARE(sum % 256, 0);
            QCOMPARE(decodeFunc(f.mid(2, f.size() - 4)).left(text.size()), text);
        }
    }

    // The generator is asked for 1 to 254 and the offset is the draw plus one, so the extremes
    // give 2 and 255, the ends of the range encodeFunc accepts.
    void randomOffsetStaysInRange() {
        QSet<int> seen;
        for (int low : {1, 254}) {
            const QString f = encodeFunc(login, [low](int a, int b) {
                Q_ASSERT(a == 1 && b == 254);
                return low;
            });
            // The offset byte sits just before the checksum and ZZ, six characters from the end.
            seen.insert(f.mid(f.size() - 6, 2).toInt(nullptr, 16));
        }
        QCOMPARE(seen, (QSet<int>{2, 255}));
    }

    void emptyText() {
        // Without a message only the offset and checksum remain: 0x40 + 0xC0 = 0x100, which is
        // zero modulo 256.
        const QString f = encodeFunc(QString(), 0x40);
        QCOMPARE(f, QStringLiteral("YY40C0ZZ"));
        QCOMPARE(decodeFunc(QString()), QString());
    }

    void decodeEdgeCases_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // The second to last byte, where the offset sits, is 00 here, and such a body comes back
        // as it is, with no positions subtracted.
        QTest::newRow("plain frame unchanged") << "0102030400AB"
                                               << "0102030400AB";
        // The checksum isn't verified: FF in place of 9D changes just the last decoded byte, 0xFF
        // - 0x24 = DB.
        QTest::newRow("wrong checksum decodes")
            << "101112131415161718191A1B1C1D1E1F97222210FF" << login + "EDDB";
        QTest::newRow("lower case")
            << "101112131415161718191a1b1c1d1e1f972222109d" << login + "ED79";
        QTest::newRow("odd length") << "1011121"
                                    << "";
        QTest::newRow("two digits") << "10"
                                    << "";
        QTest::newRow("not hex") << "10111213141516171819GG1B1C1D1E1F972222109D"
                                 << "";
        QTest::newRow("blank inside") << "1011 2131"
                                      << "";
    }
    void decodeEdgeCases() {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(decodeFunc(body), expected);
    }

    // Refusal shows as an empty string, which no valid call returns, since even an empty text
    // yields a frame.
    void encodeRefusesBadText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::newRow("odd") << "ABC" << 5;
        QTest::newRow("not hex") << "ZZ" << 5;
        QTest::newRow("offset 1") << "AB" << 1;
        QTest::newRow("offset 256") << "AB" << 256;
    }
    void encodeRefusesBadText() {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QVERIFY(encodeFunc(text, offset).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
