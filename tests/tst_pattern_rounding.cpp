// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern form must give, character for character, the text of fixed notation from
// to_chars, padded to the pattern, rounding halves as the exact binary value says.
#include "estimation/format.h"

#include <QTest>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

using namespace talumo;

namespace {

// The patterns ask for zero to four decimals and for one to three whole digits, so padding and
// rounding are tried both apart and together.
constexpr const char* kPatterns[] = {"0", "0.0", "0.00", "00.00", "0.000", "0.0000", "000.0000"};

// Fixed notation as to_chars writes it, the whole part padded with zeros to the pattern.
std::string reference(double value, std::string_view pattern, char mark)
{
    // A pattern without a point counts as whole digits throughout and asks for no decimals;
    // "00.00" gives a whole width of 2 and 2 decimals.
    const std::size_t point = pattern.find('.');
    const auto whole =
        static_cast<std::ptrdiff_t>(point == std::string_view::npos ? pattern.size() : point);
    const int decimals =
        point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
    // The largest double has 309 whole digits; with a sign, the point and four decimals that is
    // 315 characters, so 400 hold every value.
    char buffer[400];
    const auto [last, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc{})
        return {};
    std::string text(buffer, last);
    // Zeros go in behind the minus sign: -0.5 under "00.00" is first "-0.50", has one whole digit
    // of two, and becomes "-00.50".
    const std::size_t start = text[0] == '-' ? 1 : 0;
    // Without decimals there is no point and find() gives npos; min() then takes the end of the
    // text as the end of the whole part.
    const std::ptrdiff_t have =
        static_cast<std::ptrdiff_t>(std::min(text.find('.'), text.size()) - start);
    if (have < whole)
        text.insert(start, static_cast<std::size_t>(whole - have), '0');
    // The mark is swapped last, because the count of whole digits above looks for '.'.
    std::replace(text.begin(), text.end(), '.', mark);
    return text;
}

// A family of values, each handed to the check.
using Values = std::function<void(const std::function<void(double)>&)>;

} // namespace

// Lets a std::function travel as a column of test data. The macro has to stand at global scope, so
// it follows the end of the unnamed namespace.
Q_DECLARE_METATYPE(Values)

class PatternRoundingTest : public QObject {
    Q_OBJECT
private slots:
    void agreesWithFixedNotation_data();
    void agreesWithFixedNotation();
};

void PatternRoundingTest::agreesWithFixedNotation_data()
{
    QTest::addColumn<Values>("values");

    QTest::newRow("hundredths to 100 and their neighbours") << Values([](auto check) {
        for (int q = 0; q <= 10'000; ++q) {
            const double v = q / 100.0; // the percentages
            // nextafter() gives the closest doubles above and below, where a rounding that is off
            // by one bit would show.
            for (const double x : {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300)}) {
                check(x);
                check(-x);
            }
        }
    });
    QTest::newRow("ten-thousandths to 1 and their neighbours") << Values([](auto check) {
        for (int q = 0; q <= 10'000; ++q) {
            const double v = q / 10000.0; // the probabilities
            for (const double x : {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300)})
                check(x);
        }
    });
    QTest::newRow("exact binary halves of every step") << Values([](auto check) {
        for (int q = 0; q <= 40'000; ++q) {
            // 2048 is a power of two, so each quotient is exact: 256 / 2048 is 0.125, a true tie
            // at two decimals.
            check(q / 2048.0); // 0.125, 2.5, 0.0625 ...: exact ties for some patterns
            check(-q / 2048.0);
        }
    });
    QTest::newRow("decimal half steps and their neighbours") << Values([](auto check) {
        for (int q = 0; q <= 20'000; ++q) {
            const double v = (q + 0.5) / 10000.0; // 1.005 and the like, just off a tie
            for (const double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)})
                check(x);
        }
    });
    QTest::newRow("where the short way ends, for each scale") << Values([](auto check) {
        for (const double scale : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
            // From 2^52 on, doubles are at least 1 apart, so a value times its scale can no longer
            // carry a fraction. The walk goes 500 doubles to each side of that border.
            double up = 0x1p52 / scale;
            double down = up;
            for (int i = 0; i < 500; ++i) {
                check(up);
                check(-down);
                up = std::nextafter(up, 1e300);
                down = std::nextafter(down, 0.0);
            }
        }
    });
    QTest::newRow("magnitudes from 1e-12 to 1e17") << Values([](auto check) {
        std::mt19937_64 random(20260101);
        // The exponent is drawn evenly, not the value; otherwise nearly every number would lie
        // close to the upper limit.
        std::uniform_real_distribution<double> exponent(-12.0, 17.0);
        for (int i = 0; i < 50'000; ++i)
            check(std::copysign(std::pow(10.0, exponent(random)), (random() & 1) ? 1.0 : -1.0));
    });
    QTest::newRow("arbitrary bit patterns") << Values([](auto check) {
        std::mt19937_64 random(7);
        for (int i = 0; i < 50'000; ++i) {
            const std::uint64_t bits = random();
            double x;
            std::memcpy(&x, &bits, sizeof x);
            // Bit patterns that stand for infinity or NaN are left out; they have no fixed
            // notation to compare.
            if (std::isfinite(x))
                check(x);
        }
    });
    QTest::newRow("zeros, subnormals, largest") << Values([](auto check) {
        for (const double x : {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 0.5, -0.5, 1.5,
                               2.5, -0.004, 0.005, 99.995, 1.7976931348623157e308})
            check(x);
    });
}

void PatternRoundingTest::agreesWithFixedNotation()
{
    QFETCH(Values, values);
    long checked = 0;
    std::string mismatch;
    // A QCOMPARE in here would leave only the lambda, so the first mismatch is kept as text, later
    // values are passed over, and the verdict falls after the call.
    values([&](double x) {
        if (!mismatch.empty())
            return;
        for (const char* pattern : kPatterns) {
            for (const char mark : {'.', ','}) {
                const std::string want = reference(x, pattern, mark);
                if (want.empty() || want.size() > NumberText::kCapacity)
                    continue; // too long for the text: the general form stands in
                const NumberText text = formatPattern(x, pattern, mark);
                const std::string_view got = text.view();
                ++checked;
                if (got != want) {
                    char value[40];
                    // Seventeen significant digits identify a double uniquely, so a reported value
                    // can be fed back exactly.
                    std::snprintf(value, sizeof value, "%.17g", x);
                    mismatch = std::string(value) + " as " + pattern + ": " + std::string(got) +
                               ", not " + want;
                    return;
                }
            }
        }
    });
    QVERIFY2(mismatch.empty(), mismatch.c_str());
    // Fails a row whose values were all skipped as too long, which would otherwise pass without
    // comparing anything.
    QVERIFY(checked > 0);
}

QTEST_APPLESS_MAIN(PatternRoundingTest)
#include "tst_pattern_rounding.moc"
