// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/properties.h"

#include "estimation/constants.h"
#include "estimation/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace talumo::properties {

namespace {

// Compares the bit patterns, so 0.0 and -0.0 count as different and a NaN equals itself when its
// bits match. A plain == would let a reading of -0.0 pass for 0.0.
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// strtod on a copy of [first, last), so that it cannot see past the number. Short texts (all the
// sweep's) stay on the stack.
double convert(std::string_view number)
{
    // Starts as all zeros and takes at most 63 characters, so at least one zero byte is left to
    // end the text for strtod. A number of 64 characters or more goes through the string copy.
    std::array<char, 64> small{};
    if (number.size() < small.size()) {
        std::copy(number.begin(), number.end(), small.begin());
        return std::strtod(small.data(), nullptr);
    }
    const std::string copy(number);
    return std::strtod(copy.c_str(), nullptr);
}

// The number's extent as a state machine over character classes, independent of the core's loop.
enum Class { kBlank, kSign, kDigit, kPoint, kOther, kClassCount };
// The states number the rows of kNext and the classes its columns, so a state added or moved here
// needs its row added or moved there too.
enum State { kStart, kSigned, kWhole, kBarePoint, kFraction, kDead, kStateCount };

// "5." goes from kWhole to kFraction, while "." alone goes to kBarePoint: that split tells a point
// after a digit from one that still needs a digit. No state but kStart takes a blank, so "+ 5"
// stops right after its sign.
constexpr std::array<std::array<State, kClassCount>, kStateCount> kNext{{
    //  blank  sign     digit     point       other
    {{kStart, kSigned, kWhole, kBarePoint, kDead}}, // kStart: blanks so far
    {{kDead, kDead, kWhole, kBarePoint, kDead}},    // kSigned
    {{kDead, kDead, kWhole, kFraction, kDead}},     // kWhole: digits, no point yet
    {{kDead, kDead, kFraction, kDead, kDead}},      // kBarePoint: a point and no digit yet
    {{kDead, kDead, kFraction, kDead, kDead}},      // kFraction: a digit and a point seen
    {{kDead, kDead, kDead, kDead, kDead}},          // kDead
}};

// Both states have at least one digit behind them. Text that stops in any other state, such as
// blanks, "-" or "-.", holds no number.
constexpr bool accepts(State s)
{
    return s == kWhole || s == kFraction;
}

// Letters, the comma and line ends fall to kOther, so "1e5" is the number 1 followed by a
// character that ends it.
Class classOf(char c)
{
    switch (c) {
    case ' ':
    case '\t':
        return kBlank;
    case '+':
    case '-':
        return kSign;
    case '.':
        return kPoint;
    default:
        return isDigit(c) ? kDigit : kOther;
    }
}

// "D+<mark>DD" with no superfluous leading zero, as hundredths; -1 if the text has another form.
long hundredths(std::string_view text, char mark)
{
    const std::size_t at = text.find(mark);
    // The mark must have one to three digits before it and exactly two characters after it, which
    // also bounds the value below to five digits. "12.34" has its mark at 2 and a size of 5, and
    // gives 1234.
    if (at == std::string_view::npos || at == 0 || at > 3 || text.size() != at + 3)
        return -1;
    // A single zero before the mark stays valid: "0.50" gives 50, but "05.00" is refused.
    if (at > 1 && text[0] == '0')
        return -1;
    long value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == at)
            continue;
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The number between the percent sentence's prefix and `suffix`, or an empty view.
std::string_view percentNumber(std::string_view line, std::string_view suffix)
{
    const std::string_view prefix = sentences::kPercentPrefix;
    // The size test comes first and demands at least one character between the two ends, so prefix
    // and suffix cannot overlap in a short line. The empty view returned on a mismatch makes
    // hundredths give -1.
    if (line.size() <= prefix.size() + suffix.size() || !line.starts_with(prefix) ||
        !line.ends_with(suffix))
        return {};
    return line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
}

// Reads back a shown number with the decimal mark made a point. In long double, since the
// general form of the largest doubles rounds up past the double range.
long double readBack(std::string_view text, char decimalMark)
{
    // The extra element stays zero whatever the text's length, since at most kCapacity characters
    // are copied; strtold needs that terminator.
    std::array<char, NumberText::kCapacity + 1> copy{};
    const std::size_t n = std::min(text.size(), NumberText::kCapacity);
    std::replace_copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), copy.begin(),
                      decimalMark, '.');
    return std::strtold(copy.data(), nullptr);
}

// Both ends belong to their ranges. If the female range ended at 10 and the male one began at 12,
// then 10 is Female, 11 Undetermined and 12 Male. The female test comes first, so it would win for
// a value in both ranges.
Verdict expectedLimitVerdict(const ConfidenceLimits& l, double x)
{
    // Female up to the upper end of the female range, male from the lower end of the male range.
    if (!(x > l.femaleUpper.value))
        return Verdict::Female;
    return x >= l.maleLower.value ? Verdict::Male : Verdict::Undetermined;
}

} // namespace

// Walks the text through kNext for as long as a number can go on, then converts that stretch with
// strtod. For "  -12.5x" the number starts at 2 and the walk stops at 7, giving -12.5 with 7
// characters consumed, the leading blanks included.
Reading referenceReading(std::string_view text)
{
    State state = kStart;
    std::size_t numberStart = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const State next = kNext[state][classOf(text[i])];
        // Leaves before the state and the index move on, so state still describes the characters
        // accepted so far and i is their count.
        if (next == kDead)
            break;
        if (state == kStart && next != kStart)
            numberStart = i;
        state = next;
    }
    // Characters walked over without reaching a digit do not count as consumed: "+." gives the
    // default Reading, not one with two characters.
    if (!accepts(state))
        return {};
    return {convert(text.substr(numberStart, i - numberStart)), i};
}

// Returns the first broken rule as a message, or nullptr when all hold. The bound on consumed is
// tested first because the later steps cut and index the text with it.
Violation checkReading(std::string_view text, const Reading& r)
{
    if (r.consumed > text.size())
        return "the reading consumed more characters than the text has";
    // Needed apart from the comparisons below, since sameBits accepts two NaNs with the same bits.
    if (std::isnan(r.value))
        return "the reading gave NaN";
    if (!sameBits(readMeasurement(text), r.value))
        return "readMeasurement differs from readLeadingNumber";

    const Reading reference = referenceReading(text);
    if (r.consumed != reference.consumed)
        return "the reading consumed a different number of characters than the reference";
    if (!sameBits(r.value, reference.value))
        return "the reading gave a different value than the reference (strtod)";

    // The zero must be positive: "-" alone reads 0.0, not -0.0.
    if (r.consumed == 0 && !sameBits(r.value, 0.0))
        return "a text without a number did not read 0";

    // What follows the number must not influence it, so the prefix alone has to give the same
    // count and the same bits.
    const std::string_view prefix = text.substr(0, r.consumed);
    const Reading again = readLeadingNumber(prefix);
    if (again.consumed != r.consumed || !sameBits(again.value, r.value))
        return "the consumed prefix, read again, gives another reading";

    // The reading must also be as long as it can be. In "1.2.3" it may stop before the second
    // point, because the prefix "1.2" already holds one.
    if (r.consumed > 0 && r.consumed < text.size()) {
        const char next = text[r.consumed];
        if (isDigit(next))
            return "the reading stopped before a digit";
        if (next == '.' && prefix.find('.') == std::string_view::npos)
            return "the reading stopped before the number's first point";
    }

    // An entry box takes six characters: no such text may give a value the estimate cannot take.
    if (r.consumed <= 6 && !isComputable(r.value))
        return "a number of at most six characters read as a value that cannot be estimated";
    return nullptr;
}

// Shows that the reading depends on a character's class and not on which character it is: a tab
// becomes a space and anything that ends a number becomes a comma. "\t7x" turns into " 7," and
// both must give 7 with two characters consumed. Each character is replaced by exactly one, so the
// counts stay comparable.
Violation checkAlphabetReduction(std::string_view text, const Reading& r)
{
    std::string reduced(text);
    for (char& c : reduced) {
        if (c == '\t')
            c = ' ';
        else if (classOf(c) == kOther)
            c = ',';
    }
    const Reading same = readLeadingNumber(reduced);
    if (same.consumed != r.consumed || !sameBits(same.value, r.value))
        return "replacing characters that end a number by ',' changed the reading";
    return nullptr;
}

// Derives the verdicts again from the measurements and the result's own numbers, then holds both
// the result's fields and the sentences in `lines` to them. `decimalMark` must be the one the
// lines were written with, or the percent sentences fail to parse.
Violation checkEstimate(const MeasurementSet& m, char decimalMark, const EstimationResult& r,
                        const ResultLines& lines)
{
    namespace s = sentences;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (!sameBits(r.measurements[k], m[k]))
            return "the result does not carry the measurements it was computed from";
    }
    // Comes before the range checks and lround, which need finite numbers to mean anything.
    for (const double v : {r.logit, r.probability, r.probability4, r.femalePercent, r.malePercent,
                           r.femaleScore, r.maleScore}) {
        if (!std::isfinite(v))
            return "a result number is not finite";
    }

    const double p = r.probability;
    const double t = r.probability4;
    if (!(p >= 0.0 && p <= 1.0))
        return "P is outside [0, 1]";
    // The floor of 0.0001 keeps T from being zero however small P is, so the female percentage
    // never falls below 0.01.
    if (!(t >= 0.0001 && t <= 1.0))
        return "T is outside [0.0001, 1]";
    // T is P cut to four decimals: never above P (beyond the floor's own rounding), less than
    // 0.0001 below it.
    constexpr double kSlack = 1e-12;
    // With P = 0.98765, T = 0.9876 passes and 0.9875 fails, being 0.00015 below. With P = 0.00003
    // the floor makes T = 0.0001 larger than P, which the max allows. The slack covers decimals
    // that binary cannot hold exactly.
    if (t > std::max(p, 0.0001) + kSlack || p - t >= 0.0001 + kSlack)
        return "T is not P cut to four decimals";
    // T times 10000 may land a hair beside a whole number in binary, so it is rounded to the
    // nearest rather than truncated.
    if (r.femaleSteps != std::lround(t * 10000.0))
        return "k is not 10000 T";

    const Verdict logistic = p > 0.5   ? Verdict::Female
                             : p < 0.5 ? Verdict::Male
                                       : Verdict::Undetermined;
    if (r.logistic != logistic)
        return "the logistic verdict does not follow P";

    const std::string_view line1 = lines[kLineFemalePercent].view();
    const std::string_view line2 = lines[kLineMalePercent].view();
    // This is exact equality: a P that merely shows as 50.00 percent still needs both percent
    // sentences.
    if (p == 0.5) {
        if (line1 != s::kUndetermined || !line2.empty())
            return "P = 0.5 must give 'Sexo indefinido' and no line 2";
    } else {
        // Both percentages are compared as whole hundredths, so their sum is exact. T = 0.9876 is
        // shown as 98.76 and 1.24, that is 9876 and 124, which make 10000.
        const long female = hundredths(percentNumber(line1, s::kFemalePercentSuffix), decimalMark);
        const long male = hundredths(percentNumber(line2, s::kMalePercentSuffix), decimalMark);
        if (female < 0)
            return "line 1 is not the female percent sentence with the decimal mark in force";
        if (male < 0)
            return "line 2 is not the male percent sentence with the decimal mark in force";
        if (female < 1 || female > 10000 || female != std::lround(t * 10000.0))
            return "the female percentage is not 100 T";
        if (female + male != 10000)
            return "the two percentages do not add up to 100";
        // Cutting instead of rounding keeps the two in step: P = 0.50003 shows 50.00 and is
        // female, P = 0.49999 shows 49.99 and is male.
        if ((female >= 5000) != (p > 0.5))
            return "the female percentage contradicts the logistic verdict";
    }

    // Equal scores count as Male; unlike the other verdicts, this one has no undetermined case.
    const Verdict discriminant = r.femaleScore > r.maleScore ? Verdict::Female : Verdict::Male;
    if (r.discriminant != discriminant)
        return "the discriminant verdict does not follow Fem and Masc";
    if (lines[kLineDiscriminant].view() !=
        (discriminant == Verdict::Female ? s::kDiscriminantFemale : s::kDiscriminantMale))
        return "line 3 does not state the discriminant verdict";

    // Measurements, limits and limit sentences are all indexed from 1 here, while the limit lines
    // follow one another from kLineFirstLimit, hence the k - 1 below.
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const Verdict v = expectedLimitVerdict(kReference.limits[i], m[k]);
        if (r.limits[i] != v)
            return "a confidence-limit verdict is wrong";
        const std::string_view expected = v == Verdict::Female ? s::kLimitFemale[i]
                                          : v == Verdict::Male ? s::kLimitMale[i]
                                                               : s::kUndetermined;
        if (lines[kLineFirstLimit + k - 1].view() != expected)
            return "a confidence-limit line does not state its verdict";
    }
    return nullptr;
}

// Expects finite measurements, since checkGeneralForm reports any other value as a violation.
Violation checkShownNumbers(const EstimationResult& r, char decimalMark)
{
    if (const Violation v = checkShownProbabilityAndLogit(r, decimalMark))
        return v;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const double x = r.measurements[k];
        if (const Violation v =
                checkGeneralForm(x, decimalMark, formatGeneral(x, decimalMark).view()))
            return v;
    }
    return nullptr;
}

// Formats T and the logit itself and checks each text against its form; T then has to meet the
// narrower range of its own as well.
Violation checkShownProbabilityAndLogit(const EstimationResult& r, char decimalMark)
{
    const NumberText shownT = formatPattern(r.probability4, "0.0000", decimalMark);
    if (const Violation v = checkPatternForm(r.probability4, "0.0000", decimalMark, shownT.view()))
        return v;
    const std::string_view t = shownT.view();
    if (t.size() != 6 || t[1] != decimalMark || (t[0] != '0' && t[0] != '1'))
        return "T is not shown as 0.0001 to 1.0000";
    // After a leading 1 only zeros may follow, and after a leading 0 not all may be zeros, which
    // refuses both 1.0001 and 0.0000.
    if (t[0] == '1' ? t.substr(2) != "0000" : t.substr(2) == "0000")
        return "T is shown outside 0.0001 to 1.0000";

    return checkGeneralForm(r.logit, decimalMark, formatGeneral(r.logit, decimalMark).view());
}

// Expects the same result written twice, first with the point and then with the comma. Lines other
// than the two percent sentences must match exactly.
Violation checkMarksAgree(const ResultLines& point, const ResultLines& comma)
{
    for (int line = 1; line <= kLastLine; ++line) {
        const std::string_view a = point[line].view();
        const std::string_view b = comma[line].view();
        if (line != kLineFemalePercent && line != kLineMalePercent) {
            if (a != b)
                return "the decimal mark changed a line without a number";
            continue;
        }
        const auto same = [](char x, char y) { return x == (y == ',' ? '.' : y); };
        // The sizes are compared first because this form of std::equal reads as many characters
        // from b as a has.
        if (a.size() != b.size() || !std::equal(a.begin(), a.end(), b.begin(), same))
            return "the decimal mark changed more than the mark in a percent line";
    }
    return nullptr;
}

// Moves one index through the text: an optional minus, digits, an optional mark with digits, an
// optional signed exponent. Anything left over is a violation. After the form is settled, the text
// is read back and compared with the value.
Violation checkGeneralForm(double value, char decimalMark, std::string_view text)
{
    if (!std::isfinite(value))
        return "the general form was asked for a value that is not finite";
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // Negative zero is not below 0.0, so it has to be shown without a sign.
    if (negative != (value < 0.0))
        return "the general form has the wrong sign";
    int significant = 0;
    bool leading = true;
    // Steps over a run of digits and returns its length. In the mantissa it also counts
    // significant digits, and `leading` carries over from the whole part to the fraction: "0.0012"
    // counts 2. Exponent digits are not counted.
    const auto digits = [&](bool mantissa) {
        const std::size_t start = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (mantissa && !(leading && text[i] == '0')) {
                leading = false;
                ++significant;
            }
        }
        return i - start;
    };
    if (digits(true) == 0)
        return "the general form has no digits before the mark";
    if (i < text.size() && text[i] == decimalMark) {
        ++i;
        if (digits(true) == 0)
            return "the general form ends with its decimal mark";
        if (text[i - 1] == '0')
            return "the general form keeps a trailing zero after the mark";
    }
    if (i < text.size() && text[i] == 'e') {
        ++i;
        if (i == text.size() || (text[i] != '+' && text[i] != '-'))
            return "the general form's exponent has no sign";
        ++i;
        if (digits(false) == 0)
            return "the general form's exponent has no digits";
    }
    if (i != text.size())
        return "the general form holds a character it should not";
    if (significant > 15)
        return "the general form has more than 15 significant digits";
    if (text == "-0")
        return "the general form shows negative zero";
    const long double back = readBack(text, decimalMark);
    // Fifteen significant digits leave a relative error of at most 5e-15, within the 1e-14
    // allowed. For zero the allowance is zero, so the text must read back as exactly 0. The
    // negated test also fails on a NaN.
    if (!(std::fabs(back - value) <= std::fabs(static_cast<long double>(value)) * 1e-14L))
        return "the general form does not read back as its value";
    return nullptr;
}

// Takes from the pattern only how many characters stand on each side of its point: "00.00" asks
// for at least two whole digits and exactly two decimals.
Violation checkPatternForm(double value, std::string_view pattern, char decimalMark,
                           std::string_view text)
{
    if (!std::isfinite(value))
        return "the pattern form was asked for a value that is not finite";
    const std::size_t point = pattern.find('.');
    const std::size_t whole = point == std::string_view::npos ? pattern.size() : point;
    const std::size_t decimals = point == std::string_view::npos ? 0 : pattern.size() - point - 1;

    // Too long for the text: the general form stands in. A value below 1e20 always fits.
    if (std::fabs(value) >= 1e20 && text.find('e') != std::string_view::npos)
        return checkGeneralForm(value, decimalMark, text);

    // The sign is merely stepped over here; the comparison at the end is what ties it to the
    // value.
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t wholeStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::size_t have = i - wholeStart;
    // Whole digits are padded up to the pattern's count but never cut: under "00.00", 7.5 is
    // "07.50" and 123.4 is "123.40". Zeros in front are accepted only as that padding.
    if (have < std::max<std::size_t>(whole, 1))
        return "the pattern form has fewer whole digits than the pattern";
    if (have > std::max<std::size_t>(whole, 1) && text[wholeStart] == '0')
        return "the pattern form has a superfluous leading zero";
    if (decimals > 0) {
        if (i == text.size() || text[i] != decimalMark)
            return "the pattern form lacks the decimal mark in force";
        ++i;
        const std::size_t fractionStart = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i - fractionStart != decimals)
            return "the pattern form has another number of decimals than the pattern";
    }
    if (i != text.size())
        return "the pattern form holds a character it should not";
    const long double back = readBack(text, decimalMark);
    // Half a unit of the last decimal shown: 0.005 for two decimals, 0.5 for none.
    long double halfStep = 0.5L;
    for (std::size_t d = 0; d < decimals; ++d)
        halfStep /= 10.0L;
    // The factor just above 1 lets a tie go either way, so 2.345 may show as 2.34 or 2.35. The
    // last term grows with the value and, for large numbers, outweighs the half step.
    if (!(std::fabs(back - value) <= halfStep * (1.0L + 1e-9L) + std::fabs(value) * 1e-15L))
        return "the pattern form is not the value rounded to the pattern's decimals";
    return nullptr;
}

} // namespace talumo::properties
