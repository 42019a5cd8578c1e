// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The input's decoding alone, against tables it does not share: every byte of Windows-1252
// against the code page as published, and every code point in UTF-16 and UTF-32 against Qt's
// own UTF-8. The input comes whole and in small pieces, which cut characters at every place.

#include "cli/csv/input_encoding.h"

#include <QtTest>

#include <algorithm>
#include <cstring>

using talumo::batch::DecodingSource;
using talumo::batch::Encoding;

namespace {

class Pieces final : public talumo::batch::Source {
public:
    Pieces(const QByteArray& bytes, qsizetype piece) : bytes_(bytes), piece_(piece) {}
    long read(char* buffer, std::size_t size) override
    {
        const qsizetype n = std::min({static_cast<qsizetype>(size), piece_, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.constData() + at_, static_cast<std::size_t>(n));
        at_ += n;
        return static_cast<long>(n);
    }

private:
    const QByteArray& bytes_;
    qsizetype piece_;
    qsizetype at_ = 0;
};

struct Decoded {
    Encoding encoding = Encoding::Undecided;
    QByteArray bytes;
};

Decoded decode(const QByteArray& input, qsizetype piece)
{
    Pieces source(input, piece);
    DecodingSource in(source, [](std::string_view) {});
    Decoded out;
    char buffer[4096];
    long n;
    while ((n = in.read(buffer, sizeof buffer)) > 0)
        out.bytes.append(buffer, n);
    out.encoding = in.encoding();
    return out;
}

QByteArray units(const QList<char32_t>& codes, int size, bool little)
{
    QByteArray bytes;
    for (const char32_t code : codes) {
        for (int k = 0; k < size; ++k) {
            const int shift = 8 * (little ? k : size - 1 - k);
            bytes += static_cast<char>((code >> shift) & 0xFF);
        }
    }
    return bytes;
}

} // namespace

class TestInputEncoding : public QObject {
    Q_OBJECT

private slots:
    void windows1252EveryByte();
    void everyCodePoint_data();
    void everyCodePoint();
};

void TestInputEncoding::windows1252EveryByte()
{
    // Windows-1252 is Latin-1 but for 0x80 to 0x9F; of those, five bytes (here U+FFFF) are
    // not in the code page, and come through as 0xFF, which is no UTF-8, so that their row
    // says so.
    const QString from80 = QStringLiteral(u"€\uFFFF‚ƒ„…†‡ˆ‰Š‹Œ\uFFFFŽ\uFFFF"
                                          u"\uFFFF‘’“”•–—˜™š›œ\uFFFFžŸ");
    QCOMPARE(from80.size(), 32);
    for (int b = 0; b < 256; ++b) {
        // é first: a file whose first byte past ASCII is no UTF-8 is read as Windows-1252.
        const QByteArray input = QByteArray("\xE9") + static_cast<char>(b) + '\n';
        const QChar c = b >= 0x80 && b < 0xA0 ? from80[b - 0x80] : QChar(static_cast<char16_t>(b));
        const QByteArray expected =
            QStringLiteral(u"é").toUtf8() +
            (c == QChar(0xFFFF) ? QByteArray("\xFF") : QString(c).toUtf8()) + '\n';
        for (const qsizetype piece : {qsizetype{1}, qsizetype{4096}}) {
            const Decoded out = decode(input, piece);
            QCOMPARE(static_cast<int>(out.encoding), static_cast<int>(Encoding::Windows1252));
            QVERIFY2(out.bytes == expected,
                     qPrintable(QStringLiteral("byte %1, pieces of %2: %3")
                                    .arg(b, 2, 16, QLatin1Char('0'))
                                    .arg(piece)
                                    .arg(QString::fromLatin1(out.bytes.toHex(' ')))));
        }
    }
}

void TestInputEncoding::everyCodePoint_data()
{
    QTest::addColumn<int>("size"); // bytes a unit
    QTest::addColumn<bool>("little");
    QTest::addColumn<int>("encoding");
    QTest::newRow("UTF-16LE") << 2 << true << static_cast<int>(Encoding::Utf16LE);
    QTest::newRow("UTF-16BE") << 2 << false << static_cast<int>(Encoding::Utf16BE);
    QTest::newRow("UTF-32LE") << 4 << true << static_cast<int>(Encoding::Utf32LE);
    QTest::newRow("UTF-32BE") << 4 << false << static_cast<int>(Encoding::Utf32BE);
}

void TestInputEncoding::everyCodePoint()
{
    // Every code point but the surrogates, after a byte order mark, each after a LF:
    // pairs above U+FFFF in UTF-16, ASCII runs read in blocks cut at every offset.
    QFETCH(int, size);
    QFETCH(bool, little);
    QFETCH(int, encoding);
    QList<char32_t> codes{0xFEFF};
    QList<char32_t> text;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        text << U'\n' << c;
        codes << U'\n';
        if (size == 2 && c >= 0x10000)
            codes << 0xD800 + ((c - 0x10000) >> 10) << 0xDC00 + ((c - 0x10000) & 0x3FF);
        else
            codes << c;
    }
    const QByteArray input = units(codes, size, little);
    // The mark is kept, as UTF-8's (Qt's decoders would drop it).
    const QByteArray expected =
        "\xEF\xBB\xBF" + QString::fromUcs4(text.constData(), text.size()).toUtf8();
    for (const qsizetype piece : {qsizetype{7}, qsizetype{1} << 20}) {
        const Decoded out = decode(input, piece);
        QCOMPARE(static_cast<int>(out.encoding), encoding);
        QCOMPARE(out.bytes.size(), expected.size());
        QVERIFY2(out.bytes == expected, qPrintable(QStringLiteral("pieces of %1").arg(piece)));
    }
}

QTEST_APPLESS_MAIN(TestInputEncoding)
#include "tst_input_encoding.moc"
