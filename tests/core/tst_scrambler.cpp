/*
 * Checks the byte scrambler and the code page. ScrambleByte must be a map that undoes itself,
 * never leaves a byte as it is and sends low codes high and high codes low. EnOrDeCode reverses a
 * text and maps each byte, so applying it twice gives the text back at every length. Decode must
 * turn all 256 bytes into characters, and Encode must give them back and refuse any character
 * without a byte.
 */
#include "common/Codepage.h"
#include "store/Scrambler.h"

#include <QTest>

using modCommon::EnOrDeCode;
using modCommon::ScrambleByte;

class tst_Scrambler : public QObject {
    Q_OBJECT
private slots:
    void characterMapPropertiesForAllCodes() {
        int lowToHigh = 0;
        for (int c = 0; c < 256; ++c) {
            const auto code = static_cast<unsigned char>(c);
            const unsigned char mapped = ScrambleByte(code);
            QVERIFY2(mapped != code, qPrintable(QString::number(c)));
            QCOMPARE(ScrambleByte(mapped), code);
            // Codes below 128 must land at 128 or above, and codes from 128 up must land below
            // 128, so the map swaps the two halves.
            QCOMPARE(c < 128, mapped >= 128);
            lowToHigh += c < 128 ? 1 : 0;
        }
        QCOMPARE(lowToHigh, 128);
    }

    void bandsAreContiguousWithOneOffsetEach() {
        // Twenty bands: walking 0..255, the offset c -> map(c) changes exactly 19 times.
        int changes = 0;
        for (int c = 1; c < 256; ++c) {
            // Offsets are signed ints, so a band that maps upward and its neighbour that maps
            // downward count as different.
            const int before = ScrambleByte(static_cast<unsigned char>(c - 1)) - (c - 1);
            const int here = ScrambleByte(static_cast<unsigned char>(c)) - c;
            changes += before != here ? 1 : 0;
        }
        QCOMPARE(changes, 19);
    }

    void textIsReversedAndMapped() {
        QCOMPARE(EnOrDeCode(QByteArray()), QByteArray());
        const QByteArray single("A");
        QCOMPARE(EnOrDeCode(single), QByteArray(1, char(ScrambleByte('A'))));
        const QByteArray text("[ParameterName=Draft]");
        const QByteArray scrambled = EnOrDeCode(text);
        QCOMPARE(scrambled.size(), text.size());
        // The text is reversed before mapping, so the first scrambled byte comes from the closing
        // bracket.
        QCOMPARE(static_cast<unsigned char>(scrambled.front()), ScrambleByte(']'));
        QCOMPARE(static_cast<unsigned char>(scrambled.back()), ScrambleByte('['));
        // The text is plain ASCII, all below 128, so every scrambled byte is 128 or above and
        // cannot be CR or LF. This is why scrambled lines can end in "\r\n".
        QVERIFY(!scrambled.contains('\r') && !scrambled.contains('\n'));
        QCOMPARE(EnOrDeCode(scrambled), text);
    }

    void everyByteRoundTrips() {
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all += char(c);
        QCOMPARE(EnOrDeCode(EnOrDeCode(all)), all);
    }

    void longTextsAreReversedAndMappedByteForByte() {
        // Long texts go sixteen bytes at a time: lengths around those blocks, and at the full
        // length every code in every place of a block.
        QByteArray all;
        for (int i = 0; i < 16 * 256; ++i)
            all += char((17 * (i / 16) + i % 16) % 256);
        for (qsizetype n : {15, 16, 17, 31, 32, 33, 47, 100, 255, 257, 16 * 256 - 1, 16 * 256}) {
            const QByteArray text = all.left(n);
            const QByteArray scrambled = EnOrDeCode(text);
            QCOMPARE(scrambled.size(), n);
            // Byte k comes from byte n-1-k. With n = 17 and k = 0, this checks the one byte past
            // the first block.
            for (qsizetype k = 0; k < n; ++k)
                QVERIFY2(static_cast<unsigned char>(scrambled[k]) ==
                             ScrambleByte(static_cast<unsigned char>(text[n - 1 - k])),
                         qPrintable(QStringLiteral("length %1, byte %2").arg(n).arg(k)));
        }
    }

    void codepageDecodesEveryByteAndRefusesForeignCharacters() {
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all += char(c);
        const QString text = modCodepage::Decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text[0x80], QChar(0x20AC));
        QCOMPARE(text[0x81], QChar(0x0081));
        QCOMPARE(text[0xE9], QChar(0x00E9));
        QCOMPARE(*modCodepage::Encode(text), all);
        QVERIFY(!modCodepage::Encode(QStringLiteral("caf\u00e9 \u4e2d")).has_value());
        // Byte 0x80 decodes to U+20AC, so U+0080 has no byte to encode to.
        QVERIFY(!modCodepage::CanEncode(QString(QChar(0x0080))));
    }
};

QTEST_GUILESS_MAIN(tst_Scrambler)
#include "tst_scrambler.moc"
