// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The estimation core on its own: reading rule, formatting and the seven result lines.
#include "estimation/constants.h"
#include "estimation/estimate.h"
#include "estimation/format.h"
#include "estimation/reading.h"

#include <QTest>

#include <cmath>
#include <string>

using namespace talumo;

namespace {

// Turns texts into measurements by the same reading rule the tests check on its own. The
// measurements are numbered from 1 and the list from 0, hence k - 1; the list must hold at least
// kMeasurementCount texts.
MeasurementSet read(const QStringList& texts)
{
    MeasurementSet m;
    for (int k = 1; k <= kMeasurementCount; ++k)
        m[k] = readMeasurement(texts.at(k - 1).toStdString());
    return m;
}

// The two words as they stand in the result sentences. The helpers below build the expected
// sentences on their own instead of taking them from the tables under test.
const QString F = QStringLiteral("FEMININO");
const QString M = QStringLiteral("MASCULINO");

QString percentLine(const QString& number, const QString& sex)
{
    // The second percent sign is followed by a blank and not a digit, so arg() leaves it as it is:
    // "74.59" gives "74.59% de que". The number must already carry the wanted decimal mark.
    return QStringLiteral("Há uma probabilidade de %1% de que seja um crânio do sexo %2")
        .arg(number, sex);
}

QString discriminantLine(const QString& sex)
{
    return QStringLiteral("Há uma probabilidade de se tratar de um crânio do sexo %1").arg(sex);
}

// The expected lines for the four measurements in order. An empty string stands for no verdict,
// and the sentence is then the general one, without the name of the measurement.
QStringList limitLines(const QString& s1, const QString& s2, const QString& s3, const QString& s4)
{
    auto line = [](const char* name, const char* prep, const QString& sex) {
        return sex.isEmpty() ? QStringLiteral("Sexo indefinido")
                             : QStringLiteral("%1 pertence %2 um crânio do sexo %3")
                                   .arg(QString::fromUtf8(name), QString::fromUtf8(prep), sex);
    };
    // The first sentence takes "a" and the others "à", exactly as the program words them.
    return {line("PalMD-PalME", "a", s1), line("Fi-Enp", "à", s2), line("SfzD-SfzE", "à", s3),
            line("B-L", "à", s4)};
}

} // namespace

// Follows the estimation from typed text to finished sentences, first piece by piece and then as a
// whole. The class holds no data and each test builds its own measurements, so the tests do not
// depend on their order. A slot with a matching _data slot runs once for each row of that table.
class EstimationTest : public QObject {
    Q_OBJECT

private slots:
    void readingRule_data();
    void readingRule();
    void blankTexts_data();
    void blankTexts();
    void formatting_data();
    void formatting();
    void estimateLines_data();
    void estimateLines();
    void decimalMarkOfSetting();
    void scoresByHand_data();
    void scoresByHand();
    void limitBoundaries_data();
    void limitBoundaries();
    void percentsFromSteps_data();
    void percentsFromSteps();
    void constantsAsShown();
};

void EstimationTest::readingRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // How many characters the number took up, counting leading blanks and the sign. It is 0 when
    // no number was found, whatever was skipped in the attempt.
    QTest::addColumn<int>("consumed");

    // clang-format off
    QTest::newRow("point decimal") << "33.5" << 33.5 << 4;
    // The comma never acts as a decimal mark when reading, even though results can be written with
    // one: "33,5" is read as 33 and the rest is left.
    QTest::newRow("comma ends the number") << "33,5" << 33.0 << 2;
    QTest::newRow("trailing letters ignored") << "12abc" << 12.0 << 2;
    QTest::newRow("no number reads zero") << "abc" << 0.0 << 0;
    QTest::newRow("leading point") << ".5" << 0.5 << 2;
    QTest::newRow("negative") << "-3" << -3.0 << 2;
    QTest::newRow("explicit plus") << "+5" << 5.0 << 2;
    QTest::newRow("leading blanks skipped") << "  42" << 42.0 << 4;
    // A point after the digits belongs to the number although nothing follows it, so two
    // characters are used up.
    QTest::newRow("trailing point") << "5." << 5.0 << 2;
    QTest::newRow("second point ends") << "1.2.3" << 1.2 << 3;
    QTest::newRow("double sign") << "--5" << 0.0 << 0;
    QTest::newRow("blank after sign") << "- 5" << 0.0 << 0;
    QTest::newRow("sign alone") << "-" << 0.0 << 0;
    QTest::newRow("point alone") << "." << 0.0 << 0;
    // Exponents are not part of the rule: reading stops at the letter, so "1e5" is 1 and not
    // 100000.
    QTest::newRow("no exponent") << "1e5" << 1.0 << 1;
    QTest::newRow("trailing zeros") << "34.50" << 34.5 << 5;
    QTest::newRow("blank inside ends") << "12 3" << 12.0 << 2;
    // Four hundred nines lie far above the largest double, about 1.8e308, so the value becomes
    // infinity while all the digits are still consumed.
    QTest::newRow("overflow saturates") << QString(400, QLatin1Char('9')) << qInf() << 400;
    // The value is 1e-401, below the smallest double above zero, so it reads as 0. The length is 2
    // + 400 + 1 = 403 characters, all consumed; that tells it apart from a text with no number.
    QTest::newRow("underflow reads zero")
        << (QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")) << 0.0 << 403;
    // clang-format on
}

void EstimationTest::readingRule()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, consumed);
    const Reading r = readLeadingNumber(text.toStdString());
    QCOMPARE(r.value, value);
    // The cast brings the count to the type of the column, as QCOMPARE wants both sides alike.
    QCOMPARE(static_cast<int>(r.consumed), consumed);
}

void EstimationTest::blankTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("spaces only") << "      " << true;
    QTest::newRow("zero") << "0" << false;
    // Not blank although it reads as zero: being blank concerns the characters of the text and not
    // its value.
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("spaced number") << "  3  " << false;
}

void EstimationTest::blankTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QCOMPARE(isBlank(text.toStdString()), blank);
}

void EstimationTest::formatting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern"); // empty: the general form
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("comma");

    QTest::newRow("percent") << 74.59 << "0.00"
                             << "74.59"
                             << "74,59";
    // The value lies just below 25.41, and the pattern must round it up instead of cutting it to
    // 25.40.
    QTest::newRow("percent rounds") << 25.409999999999997 << "00.00"
                                    << "25.41"
                                    << "25,41";
    // The zeros before the point set the least number of whole digits: 5.5 with "00.00" gets a
    // leading zero. They set no upper limit, as the next row shows with 100 and "0.00".
    QTest::newRow("two whole digits pad") << 5.5 << "00.00"
                                          << "05.50"
                                          << "05,50";
    QTest::newRow("hundred") << 100.0 << "0.00"
                             << "100.00"
                             << "100,00";
    QTest::newRow("zero percent") << 0.0 << "0.00"
                                  << "0.00"
                                  << "0,00";
    QTest::newRow("four decimals") << 0.0001 << "0.0000"
                                   << "0.0001"
                                   << "0,0001";
    QTest::newRow("general drops zeros") << 34.5 << ""
                                         << "34.5"
                                         << "34,5";
    QTest::newRow("general whole") << 122.0 << ""
                                   << "122"
                                   << "122";
    // The general form keeps up to 15 significant digits, so the small error of binary arithmetic
    // stays visible. The same number is the logit of the typical male case further down.
    QTest::newRow("general 15 digits") << -0.785599999999997 << ""
                                       << "-0.785599999999997"
                                       << "-0,785599999999997";
    // The sign of a negative zero is dropped.
    QTest::newRow("general negative zero") << -0.0 << ""
                                           << "0"
                                           << "0";
    QTest::newRow("general large") << 1e20 << ""
                                   << "1e+20"
                                   << "1e+20";
}

void EstimationTest::formatting()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, point);
    QFETCH(QString, comma);
    // An empty pattern cell selects the general form. The value is formatted once with each mark,
    // so the two expected texts differ in nothing but the mark.
    const auto format = [&](char mark) {
        return pattern.isEmpty() ? formatGeneral(value, mark)
                                 : formatPattern(value, pattern.toStdString(), mark);
    };
    // The text is copied into the QString within the same expression, while the object that
    // format() returned is still alive.
    QCOMPARE(QString::fromUtf8(format('.').view()), point);
    QCOMPARE(QString::fromUtf8(format(',').view()), comma);
}

void EstimationTest::estimateLines_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("logit");
    QTest::addColumn<QString>("probability");
    QTest::addColumn<QStringList>("lines"); // lines 1 to 7; "" for an absent line 2

    const QStringList allF = limitLines(F, F, F, F);
    const QStringList allM = limitLines(M, M, M, M);
    // Adds each case twice, once for each decimal mark. The expected numbers are written with a
    // point and converted by m(), which takes its text by value because replace() changes it in
    // place: "1.077" becomes "1,077".
    const auto rows = [&](const char* name, const QStringList& entries, const QString& logitPoint,
                          const QString& probPoint, const QString& pf, const QString& pm,
                          const QString& disc, const QStringList& limits) {
        for (const QString& mark : {QStringLiteral("."), QStringLiteral(",")}) {
            const auto m = [&](QString s) { return s.replace(QLatin1Char('.'), mark); };
            QStringList lines{percentLine(m(pf), F), percentLine(m(pm), M), discriminantLine(disc)};
            lines += limits;
            QTest::newRow(
                qPrintable(QStringLiteral("%1, mark %2").arg(QString::fromUtf8(name), mark)))
                << entries << mark << m(logitPoint) << m(probPoint) << lines;
        }
    };
    rows("typical female", {"34", "41", "93", "122"}, "1.077", "0.7459", "74.59", "25.41", F, allF);
    rows("typical male, discriminant still female", {"36", "44", "98", "128"}, "-0.785599999999997",
         "0.3131", "31.31", "68.69", F, allM);
    rows("tiny P floored to 0.0001", {"0", "60", "120", "160"}, "-9.67599999999999", "0.0001",
         "0.01", "99.99", F, limitLines(F, M, M, M));
    // The logit 33.968 leaves P about 2e-15 short of 1. The four decimals are cut and not rounded,
    // so it shows as 0.9999. In the next row the gap is too small for a double, P is exactly 1,
    // and 1.0000 appears.
    rows("all zero: P just below 1", {"0", "0", "0", "0"}, "33.968", "0.9999", "99.99", "0.01", F,
         allF);
    rows("P rounds to exactly 1", {"-20", "-20", "-20", "-20"}, "42.444", "1.0000", "100.00",
         "0.00", F, allF);
    // The logit is 33.968 + 99999 x 0.4238 = 42413.5442, far beyond the range of exp() for
    // doubles, which ends near 709.
    rows("exp overflow takes P = 1", {"-99999", "-99999", "-99999", "-99999"}, "42413.5442",
         "1.0000", "100.00", "0.00", F, allF);
    // Even with P at 0 the shown probability stays at its lowest step, 0.0001, so the female
    // percentage reads 0.01 and not 0.00.
    rows("exp underflow, P = 0", {"99999", "99999", "99999", "99999"}, "-42345.6082", "0.0001",
         "0.01", "99.99", M, allM);
    // Here 0.048 x 707.66 = 33.96768, which leaves a logit of 0.00032 and P just above one half.
    // The shown 0.5000 is the same as for a logit of zero, but both percent lines appear, so the
    // choice cannot rest on the four-decimal value.
    rows("P above one half, T = 0.5", {"0", "0", "0", "707.66"}, "0.000320000000002096", "0.5000",
         "50.00", "50.00", F, limitLines(F, F, F, M));
    // The same results as the first case: "34,9" reads as 34, and letters, blanks and a decimal
    // zero change nothing.
    rows("text reads by the leading number", {"34,9", "41abc", " 93", "122.0"}, "1.077", "0.7459",
         "74.59", "25.41", F, allF);

    // A logit of exactly zero: line 1 undetermined and no line 2.
    for (const QString& mark : {QStringLiteral("."), QStringLiteral(",")}) {
        QStringList lines{QStringLiteral("Sexo indefinido"), QString(), discriminantLine(F)};
        lines += limitLines(F, F, F, M);
        QTest::newRow(qPrintable(QStringLiteral("logit exactly zero, mark %1").arg(mark)))
            << QStringList{"0", "0", "2", "698.35"} << mark << "0"
            << QStringLiteral("0.5000").replace(QLatin1Char('.'), mark) << lines;
    }
}

void EstimationTest::estimateLines()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, mark);
    QFETCH(QString, logit);
    QFETCH(QString, probability);
    QFETCH(QStringList, lines);

    const char decimalMark = mark.at(0).toLatin1();
    const EstimationResult r = estimate(read(entries));
    const ResultLines shown = resultLines(r, decimalMark);
    QCOMPARE(QString::fromUtf8(formatGeneral(r.logit, decimalMark).view()), logit);
    QCOMPARE(QString::fromUtf8(formatPattern(r.probability4, "0.0000", decimalMark).view()),
             probability);
    for (int line = 1; line <= kLastLine; ++line)
        QCOMPARE(QString::fromUtf8(shown[line].view()), lines.at(line - 1));

    // Also holds for the rows with entries of 99999 and -99999, where the exponential itself
    // leaves the range of a double.
    for (const double v : {r.logit, r.probability, r.probability4, r.femalePercent, r.malePercent,
                           r.femaleScore, r.maleScore})
        QVERIFY(std::isfinite(v));
    // The result object and the finished lines have to agree on whether there is a male
    // percentage.
    QCOMPARE(r.hasMalePercentLine(), !lines.at(1).isEmpty());
}

void EstimationTest::decimalMarkOfSetting()
{
    // The regional setting's mark, as both the windows and the batch tool take it.
    QCOMPARE(decimalMarkOf(u","), ',');
    QCOMPARE(decimalMarkOf(u"."), '.');
    QCOMPARE(decimalMarkOf(u"\u066B"), '.'); // the Arabic decimal separator: not one byte
    // More than one character, or none at all, falls back to the point, so a caller gets a usable
    // mark for these settings too.
    QCOMPARE(decimalMarkOf(u",,"), '.');
    QCOMPARE(decimalMarkOf(u""), '.');
}

void EstimationTest::scoresByHand_data()
{
    // Each score from its formula by hand: L = 33.968 - 0.1522 m2 - 0.2236 m3 - 0.048 m4,
    // Fem = -245.1922 + 2.19388 m1 + 2.5227 m2 + 2.1209 m3 + 1.02936 m4,
    // Masc = -274.0098 + 2.37371 m1 + 2.4074 m2 + 2.23445 m3 + 1.06889 m4. One measurement at
    // a time shows each coefficient with its own measurement.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<double>("logit");
    QTest::addColumn<double>("femaleScore");
    QTest::addColumn<double>("maleScore");
    // The first measurement has no term in the logit, which stays at the constant 33.968, while
    // the female score moves by its coefficient: -245.1922 + 2.19388 = -242.99832.
    QTest::newRow("PalMD-PalME alone")
        << QStringList{"1", "0", "0", "0"} << 33.968 << -242.99832 << -271.63609;
    QTest::newRow("Fi-Enp alone") << QStringList{"0", "1", "0", "0"} << 33.8158 << -242.6695
                                  << -271.6024;
    QTest::newRow("SfzD-SfzE alone")
        << QStringList{"0", "0", "1", "0"} << 33.7444 << -243.0713 << -271.77535;
    QTest::newRow("B-L alone") << QStringList{"0", "0", "0", "1"} << 33.92 << -244.16284
                               << -272.94091;
    QTest::newRow("typical female")
        << QStringList{"34", "41", "93", "122"} << 1.077 << 255.65604 << 243.60817;
    QTest::newRow("typical male") << QStringList{"36", "44", "98", "128"} << -0.7856 << 284.39256
                                  << 273.16338;
}

void EstimationTest::scoresByHand()
{
    QFETCH(QStringList, entries);
    QFETCH(double, logit);
    QFETCH(double, femaleScore);
    QFETCH(double, maleScore);
    const EstimationResult r = estimate(read(entries));
    // QCOMPARE allows doubles a small relative difference, about one part in 10^12. The hand value
    // -0.7856 therefore matches a computed -0.785599999999997.
    QCOMPARE(r.logit, logit);
    QCOMPARE(r.femaleScore, femaleScore);
    QCOMPARE(r.maleScore, maleScore);
}

void EstimationTest::limitBoundaries_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("verdict");

    // Values below the female range still count as female, so the lower end does not decide
    // anything. Likewise a value above the male range is still male.
    QTest::newRow("PalMD-PalME below the female range") << 1 << "20"
                                                        << "F";
    QTest::newRow("PalMD-PalME female lower end") << 1 << "33.22"
                                                  << "F";
    // The upper female end belongs to the range: 34.47 is female and 34.48 is not. From there up
    // to 35.37 the sex is undetermined, and 35.38 is already male.
    QTest::newRow("PalMD-PalME female upper end") << 1 << "34.47"
                                                  << "F";
    QTest::newRow("PalMD-PalME just past the female range") << 1 << "34.48"
                                                            << "I";
    QTest::newRow("PalMD-PalME just below the male range") << 1 << "35.37"
                                                           << "I";
    QTest::newRow("PalMD-PalME male lower end") << 1 << "35.38"
                                                << "M";
    QTest::newRow("PalMD-PalME male upper end") << 1 << "36.51"
                                                << "M";
    QTest::newRow("PalMD-PalME above the male range") << 1 << "50"
                                                      << "M";
    QTest::newRow("Fi-Enp gap") << 2 << "42.5"
                                << "I";
    QTest::newRow("Fi-Enp female upper end") << 2 << "42.1"
                                             << "F";
    QTest::newRow("Fi-Enp male lower end") << 2 << "43.09"
                                           << "M";
    QTest::newRow("SfzD-SfzE gap") << 3 << "95"
                                   << "I";
    QTest::newRow("SfzD-SfzE male lower end") << 3 << "97.3"
                                              << "M";
    QTest::newRow("B-L female lower end") << 4 << "120"
                                          << "F";
    QTest::newRow("B-L just below the female range") << 4 << "119.99"
                                                     << "F";
    QTest::newRow("B-L female upper end") << 4 << "125.07"
                                          << "F";
    QTest::newRow("B-L gap") << 4 << "125.1"
                             << "I";
    QTest::newRow("B-L male lower end") << 4 << "125.67"
                                        << "M";
    // Zero and negative numbers follow the same rule as other low values and are not turned away.
    QTest::newRow("B-L zero is female") << 4 << "0"
                                        << "F";
    QTest::newRow("B-L negative is female") << 4 << "-5"
                                            << "F";
}

void EstimationTest::limitBoundaries()
{
    QFETCH(int, k);
    QFETCH(QString, text);
    QFETCH(QString, verdict);

    // Starts from the typical female case and replaces only measurement k, so the verdict checked
    // is the one that the row's text decides.
    MeasurementSet m = read({"34", "41", "93", "122"});
    m[k] = readMeasurement(text.toStdString());
    const EstimationResult r = estimate(m);
    const auto i = static_cast<std::size_t>(k);
    QCOMPARE(QString(QLatin1Char(static_cast<char>(r.limits[i]))), verdict);
    // Each measurement has its own female and male sentence, while the undetermined one is shared
    // by all four.
    const std::string_view expected = verdict == QLatin1String("F")   ? sentences::kLimitFemale[i]
                                      : verdict == QLatin1String("M") ? sentences::kLimitMale[i]
                                                                      : sentences::kUndetermined;
    QCOMPARE(QString::fromUtf8(resultLines(r, '.')[kLineFirstLimit + k - 1].view()),
             QString::fromUtf8(expected));
}

void EstimationTest::percentsFromSteps_data()
{
    QTest::addColumn<char>("mark");
    QTest::newRow("point") << '.';
    QTest::newRow("comma") << ',';
}

// The percent sentences are written from k = 10000 T; for every k they must read as the two
// percentages rounded from the doubles 100 T and 100 - 100 T by their patterns. Each k is
// reached through estimate() itself, with B-L chosen so that P falls inside step k.
void EstimationTest::percentsFromSteps()
{
    QFETCH(char, mark);
    const auto& b = kReference.logit;
    MeasurementSet m = read({"34", "41", "93", "122"});
    // The part of the logit that stays fixed: 33.968 - 0.1522 x 41 - 0.2236 x 93 = 6.933. There is
    // no b[1] in it because the first measurement does not enter the logit.
    const double rest = b[0].value + b[2].value * m[2] + b[3].value * m[3];
    const auto sentence = [](std::string_view number, std::string_view suffix) {
        return std::string(sentences::kPercentPrefix) + std::string(number) + std::string(suffix);
    };
    for (int k = 1; k <= 10000; ++k) {
        // Aims at the middle of a step, so rounding errors cannot push P into a neighbouring one:
        // k = 1 uses 0.00015. P is never exactly one half, so both percent lines exist for each k.
        // The last step is P = 1 itself and has no middle.
        const double p = k < 10000 ? (k + 0.5) / 10000.0 : 1.0;
        // The inverse of the logistic function. For the last step a logit of 50 is enough, as P
        // then differs from 1 by less than a double can hold.
        const double logit = k < 10000 ? std::log(p / (1.0 - p)) : 50.0;
        // Solves the logit formula for the fourth measurement. For k = 5000 the logit is 0.0002
        // and the measurement about 144.43; for the last step it is about -897, which is fine
        // because it is set as a number and not read from text.
        m[4] = (logit - rest) / b[4].value;
        const EstimationResult r = estimate(m);
        // Confirms that the intended step was reached; otherwise the sentences below could agree
        // while some steps were never tried.
        QCOMPARE(r.femaleSteps, k);
        const ResultLines lines = resultLines(r, mark);
        const std::string female = sentence(formatPattern(r.femalePercent, "0.00", mark).view(),
                                            sentences::kFemalePercentSuffix);
        // Below 10 the number has one whole digit, as "00.00" would put a zero before it: 0.5 has
        // to read "0.50" and not "00.50".
        const std::string male = sentence(
            formatPattern(r.malePercent, r.malePercent < 10.0 ? "0.00" : "00.00", mark).view(),
            sentences::kMalePercentSuffix);
        // A plain test keeps the message from being built for each of the 10000 steps; it is put
        // together only on failure and names the step.
        if (lines[kLineFemalePercent].view() != female || lines[kLineMalePercent].view() != male)
            QFAIL(qPrintable(QStringLiteral("k = %1: \"%2\" / \"%3\"")
                                 .arg(k)
                                 .arg(QString::fromUtf8(lines[kLineFemalePercent].view()),
                                      QString::fromUtf8(lines[kLineMalePercent].view()))));
    }
}

void EstimationTest::constantsAsShown()
{
    // The shown texts are what the windows print; each must name the value computed with,
    // except the female constant, which is shown as 245.31922 and computed as 245.1922.
    QCOMPARE(kReference.female[0].value, -245.1922);
    QCOMPARE(QString::fromUtf8(kReference.female[0].shown), QStringLiteral("245.31922"));
    // Compares a shown text with the value used in the calculation. The text has a decimal comma
    // and no sign, hence the replacement and the absolute value. Exact equality works because the
    // same decimal number always gives the same double.
    const auto sameNumber = [](const Constant& c) {
        const double shown = QString(QString::fromUtf8(c.shown))
                                 .replace(QLatin1Char(','), QLatin1Char('.'))
                                 .toDouble();
        return shown == std::abs(c.value);
    };
    // Index 0 is the constant term of each formula, and 1 to 4 are the coefficients of the
    // measurements.
    for (int k = 0; k <= kMeasurementCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // The logit has no term for the first measurement, so there is no pair to compare.
        if (k != 1)
            QVERIFY2(sameNumber(kReference.logit[i]),
                     qPrintable(QString::fromUtf8(kReference.logit[i].shown)));
        // The female constant is the one exception and was checked separately above.
        if (k != 0)
            QVERIFY(sameNumber(kReference.female[i]));
        QVERIFY(sameNumber(kReference.male[i]));
        // The limits belong to measurements, so index 0 has none.
        if (k == 0)
            continue;
        const ConfidenceLimits& l = kReference.limits[i];
        for (const Constant* c : {&l.femaleLower, &l.femaleUpper, &l.maleLower, &l.maleUpper})
            QVERIFY(sameNumber(*c));
        // The ranges must not touch or overlap, or a value could count as both female and male;
        // for the first measurement 34.47 lies below 35.38.
        QVERIFY(l.femaleUpper.value < l.maleLower.value);
        // The line as shown is stored whole, next to its two limits. Building it again from the
        // limits catches a change made in only one of the places, and the two leading blanks are
        // part of the text.
        QCOMPARE(QString::fromUtf8(l.femaleShown),
                 QStringLiteral("  Fem: %1 à %2 mm")
                     .arg(QString::fromUtf8(l.femaleLower.shown),
                          QString::fromUtf8(l.femaleUpper.shown)));
        QCOMPARE(QString::fromUtf8(l.maleShown), QStringLiteral("Masc: %1 à %2 mm")
                                                     .arg(QString::fromUtf8(l.maleLower.shown),
                                                          QString::fromUtf8(l.maleUpper.shown)));
    }
}

// Runs without an application object: the core under test uses neither windows nor an event loop.
QTEST_APPLESS_MAIN(EstimationTest)
#include "tst_estimation.moc"
