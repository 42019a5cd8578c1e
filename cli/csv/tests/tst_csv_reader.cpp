// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV reader on inputs as spreadsheets and hand editing produce them. Every input is read
// whole and again in pieces of 1, 2, 3 and 7 bytes: a record must not depend on where the
// pieces happen to split the bytes (a BOM, a CRLF, a doubled quote or a UTF-8 character cut in
// two).

#include "cli/csv/csv_reader.h"

#include <QtTest>

using talumo::csv::Limits;
using talumo::csv::Reader;
using talumo::csv::Record;

namespace {

// One record as text: "line[field|field]ENDING" with the marks the record carries (!q: it had a
// quote character); a record
// spanning several lines shows "first-last". Line endings inside fields show as \n and \r.
QByteArray render(const Record& r)
{
    // Appending the marks in a fixed order matters, because the expected strings are compared byte
    // for byte: blank, q, open, stray, cut, quote, utf8.
    QByteArray out = QByteArray::number(r.line);
    if (r.lastLine != r.line)
        out += '-' + QByteArray::number(r.lastLine);
    out += '[';
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
        // The bar goes between fields, so an empty last field still shows: "a," gives [a|], while
        // an empty line gives [].
        if (i)
            out += '|';
        // Built with an explicit length, this is a copy, so the escaping below leaves the record's
        // own bytes alone.
        QByteArray field(r.fields[i].data(), static_cast<qsizetype>(r.fields[i].size()));
        field.replace("\n", "\\n").replace("\r", "\\r");
        out += field;
    }
    out += ']';
    // A record that the end of the input closed has none of these endings and gets no suffix, as
    // in "2[1|2]".
    if (r.lineEnding == "\n")
        out += "LF";
    else if (r.lineEnding == "\r\n")
        out += "CRLF";
    else if (r.lineEnding == "\r")
        out += "CR";
    if (r.blank)
        out += "!blank";
    if (r.quotes)
        out += "!q";
    if (r.unterminatedQuote)
        out += "!open";
    if (r.quoteRecovered)
        out += "!stray";
    if (r.truncated)
        out += "!cut";
    // The field's index counts from 0, and kNone stands for no such field, so a bad first field
    // shows as "!quote0".
    if (r.badQuoteField != talumo::csv::kNone)
        out += "!quote" + QByteArray::number(static_cast<qulonglong>(r.badQuoteField));
    if (r.invalidUtf8Field != talumo::csv::kNone)
        out += "!utf8:" + QByteArray::number(static_cast<qulonglong>(r.invalidUtf8Field));
    return out;
}

// Feeds the input piece by piece and takes out every record that is ready after each piece, then
// finishes the reader and takes out the rest. Each record is rendered at once because the same
// Record object is filled again by the next call. An empty input skips the feeding loop and only
// reaches finish().
QByteArray readAll(const QByteArray& input, char delimiter, qsizetype piece, Limits limits)
{
    Reader reader(delimiter, limits);
    Record record;
    QList<QByteArray> records;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        // The last piece may be shorter: ten bytes in pieces of 3 go in as 3, 3, 3 and 1.
        const qsizetype n = std::min(piece, input.size() - at);
        reader.feed(std::string_view(input.constData() + at, static_cast<std::size_t>(n)));
        while (reader.next(record))
            records << render(record);
    }
    // A last line without an ending is known to be complete only now, so the loop is repeated
    // after this call.
    reader.finish();
    while (reader.next(record))
        records << render(record);
    // With no records after it the prefix keeps its space, which is why a lone mark is expected as
    // "BOM ".
    QByteArray out = reader.hadByteOrderMark() ? "BOM " : "";
    return out + records.join(' ');
}

} // namespace

// Qt Test runs each private slot as a test; a slot named with _data fills the table first, and its
// partner then runs once for each row.
class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void utf8Validity_data();
    void utf8Validity();
    void replacementOfInvalidUtf8();
    void firstLine_data();
    void firstLine();
};

// The column names and types here must match the QFETCH lines in records(), since Qt looks the
// values up by name and checks the type at run time.
void TestCsvReader::records_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<int>("maxBytes"); // 0: the default limits
    QTest::addColumn<int>("maxFields");
    QTest::addColumn<QByteArray>("expected");

    // The limits come last here so that most rows can omit them, but the values must be streamed
    // in the order of the columns, with the expected text at the end.
    const auto row = [](const char* name, const QByteArray& input, char d,
                        const QByteArray& expected, int maxBytes = 0, int maxFields = 0) {
        QTest::newRow(name) << input << d << maxBytes << maxFields << expected;
    };

    row("comma, LF", "a,b\n1,2\n", ',', "1[a|b]LF 2[1|2]LF");
    row("semicolon with decimal comma", "id;PalMD-PalME\nx;34,5\n", ';',
        "1[id|PalMD-PalME]LF 2[x|34,5]LF");
    row("tab, no final line ending", "a\tb\n1\t2", '\t', "1[a|b]LF 2[1|2]");
    // The literal is split after \xBF because a hexadecimal escape takes every hex digit that
    // follows, and the "a" would become part of it.
    row("byte order mark",
        "\xEF\xBB\xBF"
        "a,b\n1,2\n",
        ',', "BOM 1[a|b]LF 2[1|2]LF");
    row("byte order mark only", "\xEF\xBB\xBF", ',', "BOM ");
    // Two of the mark's three bytes are no mark once the input ends, so they come back as text,
    // and as invalid UTF-8 in field 0.
    row("start of a mark is text", "\xEF\xBB", ',', "1[\xEF\xBB]!utf8:0");
    row("mark not at the start is text",
        "a\n\xEF\xBB\xBF"
        "b\n",
        ',',
        "1[a]LF 2[\xEF\xBB\xBF"
        "b]LF");
    row("CRLF", "a,b\r\n1,2\r\n", ',', "1[a|b]CRLF 2[1|2]CRLF");
    row("lone CR", "a\rb\r", ',', "1[a]CR 2[b]CR");
    row("CRLF then an empty line", "a\r\n\nb", ',', "1[a]CRLF 2[]LF!blank 3[b]");
    row("delimiter inside quotes", "\"a,b\",c\n", ',', "1[a,b|c]LF!q");
    row("doubled quotes", "\"say \"\"hi\"\"\",x\n", ',', "1[say \"hi\"|x]LF!q");
    // Of the four quotes the first opens the field, the middle two stand for one quote character,
    // and the last closes it.
    row("only a doubled quote", "\"\"\"\"\n", ',', "1[\"]LF!q");
    row("newline inside quotes", "id,obs\n1,\"two\nlines\"\n2,x\n", ',',
        "1[id|obs]LF 2-3[1|two\\nlines]LF!q 4[2|x]LF");
    row("CRLF inside quotes counts one line", "\"a\r\nb\",c\r\nd,e\r\n", ',',
        "1-2[a\\r\\nb|c]CRLF!q 3[d|e]CRLF");
    row("quoted field ends the input", "a,\"b\"", ',', "1[a|b]!q");
    row("empty input", "", ',', "");
    row("header only", "PalMD-PalME,Fi-Enp,SfzD-SfzE,B-L", ',',
        "1[PalMD-PalME|Fi-Enp|SfzD-SfzE|B-L]");
    row("header only with line ending", "a,b\r\n", ',', "1[a|b]CRLF");
    row("empty line is blank", "a\n\nb\n", ',', "1[a]LF 2[]LF!blank 3[b]LF");
    // The field is as empty as that of an empty line, but the quotes show that something was
    // written, so the record is not marked blank.
    row("empty quoted field is not blank", "\"\"\n", ',', "1[]LF!q");
    row("trailing delimiter", "a,\n", ',', "1[a|]LF");
    row("only delimiters", ",,\n", ',', "1[||]LF");
    row("other delimiters are data", "a;b,c\tb\n", ',', "1[a;b|c\tb]LF");
    row("invalid UTF-8 in a middle field", "a,b\xFF,c\n", ',', "1[a|b\xFF|c]LF!utf8:1");
    // Fields 0 and 2 are both invalid; the record names the lower index.
    row("first invalid field is named", "\xC3,ok,\xFE\n", ',', "1[\xC3|ok|\xFE]LF!utf8:0");
    row("valid multibyte text", "ação,€,\xF0\x9F\x98\x80\n", ',', "1[ação|€|\xF0\x9F\x98\x80]LF");
    // With no later line to give back, the record is marked open rather than stray.
    row("unterminated quote on one line", "a,b\n1,\"2", ',', "1[a|b]LF 2[1|2]!q!open");
    // A quote that opens a field over several lines and never closes properly opened nothing:
    // the lines after its first are read again, each on its own.
    row("unclosed quote gives back the lines after it", "a,b\n1,2\n\"x,3\n4,5\n", ',',
        "1[a|b]LF 2[1|2]LF 3[x,3]LF!q!stray 4[4|5]LF");
    row("unclosed quote after CRLF", "a,\"x\r\nb,c\r\n", ',', "1[a|x]CRLF!q!stray 2[b|c]CRLF");
    row("unclosed quote after a lone CR", "a,\"x\rb,c\r", ',', "1[a|x]CR!q!stray 2[b|c]CR");
    row("stray quote closed with text after it", "1,\"frag\n3,x\n4,col\"ado\n5,y\n", ',',
        "1[1|frag]LF!q!stray 2[3|x]LF 3[4|col\"ado]LF!q 4[5|y]LF");
    row("a read-again line with its own stray quote", "\"a\n\"b\nc\n", ',',
        "1[a]LF!q!stray 2[b]LF!q!stray 3[c]LF");
    // Taken as one field, the text after the open quote would pass the six-byte limit; the lines
    // are still given back in full, and none is marked cut.
    row("stray quote past the record limit", "a,\"x\nb,c\nd,e\nf,g\n", ',',
        "1[a|x]LF!q!stray 2[b|c]LF 3[d|e]LF 4[f|g]LF", 6, 0);
    row("quote closed on a later line is one field", "1,\"frag\n3,x\n4,col\"\n5,y\n", ',',
        "1-3[1|frag\\n3,x\\n4,col]LF!q 4[5|y]LF");
    row("text after closing quote", "\"34\"5,x\n", ',', "1[345|x]LF!q!quote0");
    row("quote inside unquoted field", "ab\"c,d\n", ',', "1[ab\"c|d]LF!q");
    row("blanks around quotes keep them", " \"a\" ,b\n", ',', "1[ \"a\" |b]LF!q");
    // Eight bytes are kept, "a" to "h". The comma still starts a second field, but its "k" is
    // dropped, and the next record begins with a fresh allowance.
    row("bytes beyond the limit are cut", "abcdefghij,k\nok\n", ',', "1[abcdefgh|]LF!cut 2[ok]LF",
        8, 0);
    // The fourth field is dropped and the record marked cut; the 0 before the 3 leaves the byte
    // limit at its default.
    row("fields beyond the limit are cut", "1,2,3,4\nok\n", ',', "1[1|2|3]LF!cut 2[ok]LF", 0, 3);
}

void TestCsvReader::records()
{
    QFETCH(QByteArray, input);
    QFETCH(char, delimiter);
    QFETCH(int, maxBytes);
    QFETCH(int, maxFields);
    QFETCH(QByteArray, expected);

    Limits limits;
    if (maxBytes)
        limits.maxRecordBytes = static_cast<std::size_t>(maxBytes);
    if (maxFields)
        limits.maxFields = static_cast<std::size_t>(maxFields);
    // The first size, 1048576 bytes, is larger than every input in the table, so that pass feeds
    // each one whole.
    for (const qsizetype piece :
         {qsizetype{1} << 20, qsizetype{1}, qsizetype{2}, qsizetype{3}, qsizetype{7}}) {
        const QByteArray got = readAll(input, delimiter, piece, limits);
        // The warning must come before QCOMPARE, which leaves the function on a mismatch and would
        // not say which piece size failed.
        if (got != expected)
            qWarning("read in pieces of %lld bytes", static_cast<long long>(piece));
        QCOMPARE(got, expected);
    }
}

void TestCsvReader::utf8Validity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("PalMD-PalME 34.5") << true;
    QTest::newRow("two-byte") << QByteArray("crânio") << true;
    QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
    // The bits add up to 0x100000 + 0xF000 + 0xFC0 + 0x3F = 0x10FFFF, the last code point; F4 90
    // 80 80 below is one past it.
    QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("latin-1 byte") << QByteArray("cr\xE2nio") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    // These bits decode to 0x2F, a slash that fits in one byte; UTF-8 forbids the longer form,
    // here and in three bytes below.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << false;
    // ED A0 80 decodes to 0xD000 + 0x800 = U+D800, a surrogate, which UTF-8 may not encode.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut at the end") << QByteArray("abc\xE2\x82") << false;
    // The bad byte is the ninth, so a check that stopped after one block of eight ASCII bytes
    // would miss it.
    QTest::newRow("invalid after eight ascii bytes") << QByteArray("abcdefgh\xFF") << false;
}

void TestCsvReader::utf8Validity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(talumo::csv::isValidUtf8(
                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
             valid);
}

void TestCsvReader::replacementOfInvalidUtf8()
{
    // Each ill-formed sequence becomes one U+FFFD; the valid text around it stays.
    std::string out;
    // E3 is followed by "o" and gives one replacement; E2 82 is the cut start of a single
    // character, so its two bytes give one together, not two.
    talumo::csv::appendReplacingInvalidUtf8(out, "Jo\xE3o \xE2\x82 ok \xC3\xA9");
    QCOMPARE(QByteArray::fromStdString(out), QByteArray("Jo\xEF\xBF\xBDo \xEF\xBF\xBD ok é"));
}

// The "complete" column says whether the input ends with these bytes; without it, a line that has
// no ending yet could still grow.
void TestCsvReader::firstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("first of several") << QByteArray("a;b\r\nc;d\n") << false << QByteArray("a;b");
    // The mark and the empty lines before the text are skipped, and the ending is not part of the
    // result.
    QTest::newRow("after a mark and empty lines")
        << QByteArray("\xEF\xBB\xBF\r\n\na,b\nc") << false << QByteArray("a,b");
    QTest::newRow("line ending inside quotes")
        << QByteArray("\"a\nb\",c\nd") << false << QByteArray("\"a\nb\",c");
    QTest::newRow("needs more bytes") << QByteArray("a,b,c") << false << QByteArray();
    QTest::newRow("whole input is the line") << QByteArray("a,b,c") << true << QByteArray("a,b,c");
    QTest::newRow("nothing but line endings") << QByteArray("\n\r\n") << true << QByteArray();
    QTest::newRow("the start of a mark, then text")
        << QByteArray("\xEF\xBB;x\nc") << false << QByteArray("\xEF\xBB;x");
    QTest::newRow("a lone start of a mark") << QByteArray("\xEF") << true << QByteArray("\xEF");
}

void TestCsvReader::firstLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QFETCH(QByteArray, expected);
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::string_view line = talumo::csv::firstLine(all, complete);
    QCOMPARE(QByteArray(line.data(), static_cast<qsizetype>(line.size())), expected);

    // The same line when the bytes come one at a time: nothing until the line ending after it
    // came (or the input ended), the line from then on.
    const std::size_t end = line.empty()
                                ? all.size()
                                : static_cast<std::size_t>(line.data() - all.data()) + line.size();
    // One finder serves the whole loop, and each call gets all the bytes so far from the start,
    // not just the new one.
    talumo::csv::FirstLineFinder finder;
    for (std::size_t n = 0; n <= all.size(); ++n) {
        const bool last = n == all.size() && complete;
        const std::string_view found = finder.find(all.substr(0, n), last);
        // For "a;b\r\nc;d\n" the line ends at offset 3, so it is expected from n = 4, when the CR
        // has come. An empty line is never expected, whatever n is.
        const bool whole = !line.empty() && (n > end || last);
        QCOMPARE(QByteArray(found.data(), static_cast<qsizetype>(found.size())),
                 whole ? expected : QByteArray());
    }
}

// Runs the slots without creating an application object. The moc output is included after it
// because the Q_OBJECT class is defined in this .cpp.
QTEST_APPLESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"
