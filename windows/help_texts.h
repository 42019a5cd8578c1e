// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The long texts of the help window. Their runs of spaces belong to the texts (a run of
// kLineBreakRun or more starts a new line on screen), so the texts with long runs are written as
// parts with the number of spaces before each, joined at compile time; the static_asserts hold
// each text to its known length in characters.

#include "estimation/constants.h"
#include "estimation/measurement.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace talumo::windows::help {

struct Part {
    std::size_t spacesBefore;
    std::string_view text; // UTF-8
};

// Characters, not bytes.
constexpr std::size_t characters(std::string_view utf8)
{
    std::size_t n = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

template <std::size_t P> constexpr std::size_t bytes(const std::array<Part, P>& parts)
{
    std::size_t n = 0;
    for (const Part& p : parts)
        n += p.spacesBefore + p.text.size();
    return n;
}

// A joined text with static storage, so that a layout table can point at it.
template <std::size_t N> struct Text {
    std::array<char, N + 1> chars{};
    constexpr const char* c_str() const { return chars.data(); }
    constexpr std::string_view view() const { return {chars.data(), N}; }
};

template <std::size_t N, std::size_t P> consteval Text<N> join(const std::array<Part, P>& parts)
{
    Text<N> out;
    std::size_t i = 0;
    for (const Part& p : parts) {
        for (std::size_t s = 0; s < p.spacesBefore; ++s)
            out.chars[i++] = ' ';
        for (const char c : p.text)
            out.chars[i++] = c;
    }
    out.chars[i] = '\0';
    return out;
}

// The definitions of the four measurements (topics 1 to 4), quoted whole: their runs are short.
inline constexpr std::array<std::string_view, kMeasurementCount + 1> kDefinitions{
    "",
    "PalMD-PalME é a distância do  forame  Palatino   Maior Direito  ao  forame Palatino Maior "
    "Esquerdo.",
    "Fi-Enp  é  a  distância  da  fosse  incisiva à  Espinha nasal posterior.",
    "SfzD-SfzE é a distância da Sutura  fronto - zigomática Direita à Sutura fronto - zi- "
    "gomática Esquerda.",
    "B-L é a distância do ponto craniométrico  Bregma  ao Lambda.",
};
static_assert(characters(kDefinitions[1]) == 99);
static_assert(characters(kDefinitions[2]) == 72);
static_assert(characters(kDefinitions[3]) == 103);
static_assert(characters(kDefinitions[4]) == 60);

// The formulas' coefficients as the core shows them, and the measurements as the formulas name
// them, so that a formula text shows what the estimate computes with.
constexpr std::string_view shownLogit(int k)
{
    return kReference.logit[static_cast<std::size_t>(k)].shown;
}
enum class Function { Female, Male }; // the discriminant functions
constexpr std::string_view shown(Function f, int k)
{
    const auto& c = f == Function::Female ? kReference.female : kReference.male;
    return c[static_cast<std::size_t>(k)].shown;
}
constexpr std::string_view formulaName(int k)
{
    return kMeasurementNames[static_cast<std::size_t>(k)].formula;
}

// Pieces joined with no spaces between them.
template <std::size_t P> constexpr auto joined(const std::array<std::string_view, P>& pieces)
{
    std::array<Part, P> parts{};
    for (std::size_t i = 0; i < P; ++i)
        parts[i] = Part{0, pieces[i]};
    return parts;
}

// Topic 5, two lines.
inline constexpr auto kLogitLine1Parts = joined(std::to_array<std::string_view>(
    {"Logito= ", shownLogit(0), " - ", shownLogit(2), "x(", formulaName(2), ")"}));
inline constexpr auto kLogitLine1 = join<bytes(kLogitLine1Parts)>(kLogitLine1Parts);
inline constexpr auto kLogitLine2Parts = joined(std::to_array<std::string_view>(
    {"-", shownLogit(3), "x(", formulaName(3), ") - ", shownLogit(4), "x(", formulaName(4), ")"}));
inline constexpr auto kLogitLine2 = join<bytes(kLogitLine2Parts)>(kLogitLine2Parts);
inline constexpr std::array kLogitParts{
    Part{0, kLogitLine1.view()},
    Part{34, kLogitLine2.view()},
};
inline constexpr auto kLogit = join<bytes(kLogitParts)>(kLogitParts);
static_assert(characters(kLogit.view()) == 100);

// Topic 9. The first part breaks off inside a word ("Regressão Lo") and the text goes on with
// the next sentence: the help shows the text as it stands, and the lengths below keep an edit from
// completing it by accident.
inline constexpr std::array kObjectiveParts{
    Part{7, "O objetivo do Programa é iden- tificar o  sexo  através  das  medidas PalMD-PalME,  "
            "Fi-Enp,  SfzD-SfzE e  B-L,  tendo  em  média  82,7%  de acerto na Regressão Lo"},
    Part{86, "Pode  ser  utilizado   no serviço de  Antropologia  e  I.M.L.  com alta "
             "confiabilidade."},
};
inline constexpr auto kObjective = join<bytes(kObjectiveParts)>(kObjectiveParts);
static_assert(characters(kObjectiveParts[0].text) == 162);
static_assert(characters(kObjectiveParts[1].text) == 87);
static_assert(characters(kObjective.view()) == 342);

// Topic 10, the caption of lblUtiliza from its creation.
inline constexpr std::array kHowToParts{
    Part{10, "Para utilizar o programa, o comprimento de PalMD- PalME, Fi-Enp, SfzD-SfzE e B-L que "
             "deverá ser medido."},
    Part{136, "O valor em milímetro será solicitado pelo programa. Em seguida deve-se clicar  no  "
              "botão CALCULAR ou ir no menu ARQUIVO  e  esco- lher a opção CALCULAR para realizar "
              "o cálculo da probabilidade."},
    Part{131, "Aparecerá  a  tela  de RESULTADOS contendo:"},
    Part{165, "1º) Regressão Logística"},
    Part{42, "2º) Função Linear Discriminante"},
    Part{28, "3º) Limite de Confiança"},
};
inline constexpr auto kHowTo = join<bytes(kHowToParts)>(kHowToParts);
static_assert(characters(kHowToParts[0].text) == 103);
static_assert(characters(kHowToParts[1].text) == 193);
static_assert(characters(kHowToParts[2].text) == 43);
static_assert(characters(kHowTo.view()) == 928);

// Topic 7, three lines each. The female constant is shown as 245.31922 (the estimation uses
// 245.1922); each keeps its own value.
// A discriminant function's three lines in the help, from its shown coefficients.
template <Function F> struct FunctionLines {
    static constexpr auto line1Parts = joined(std::to_array<std::string_view>(
        {shown(F, 0), " + ", shown(F, 1), "x(", formulaName(1), ")"}));
    static constexpr auto line1 = join<bytes(line1Parts)>(line1Parts);
    static constexpr auto line2Parts = joined(std::to_array<std::string_view>(
        {"+ ", shown(F, 2), "x(", formulaName(2), ") + ", shown(F, 3), "x(", formulaName(3), ")"}));
    static constexpr auto line2 = join<bytes(line2Parts)>(line2Parts);
    static constexpr auto line3Parts =
        joined(std::to_array<std::string_view>({"+ ", shown(F, 4), "x(", formulaName(4), ")"}));
    static constexpr auto line3 = join<bytes(line3Parts)>(line3Parts);
};

inline constexpr std::array kFemaleFunctionParts{
    Part{0, "  Fem=  - "},
    Part{0, FunctionLines<Function::Female>::line1.view()},
    Part{24, FunctionLines<Function::Female>::line2.view()},
    Part{17, FunctionLines<Function::Female>::line3.view()},
};
inline constexpr auto kFemaleFunction = join<bytes(kFemaleFunctionParts)>(kFemaleFunctionParts);
static_assert(characters(kFemaleFunctionParts[0].text) + characters(kFemaleFunctionParts[1].text) ==
              42);
static_assert(characters(kFemaleFunction.view()) == 137);

inline constexpr std::array kMaleFunctionParts{
    Part{0, "Masc=  - "},
    Part{0, FunctionLines<Function::Male>::line1.view()},
    Part{19, FunctionLines<Function::Male>::line2.view()},
    Part{13, FunctionLines<Function::Male>::line3.view()},
};
inline constexpr auto kMaleFunction = join<bytes(kMaleFunctionParts)>(kMaleFunctionParts);
static_assert(characters(kMaleFunctionParts[0].text) + characters(kMaleFunctionParts[1].text) ==
              41);
static_assert(characters(kMaleFunction.view()) == 127);

// The results window's formulas, one line each.
inline constexpr auto kResultsLogitParts = joined(std::to_array<std::string_view>(
    {"Logito= ", shownLogit(0), " - ", shownLogit(2), "x(", formulaName(2), ") - ", shownLogit(3),
     "x(", formulaName(3), ") - ", shownLogit(4), "x(", formulaName(4), ")="}));
inline constexpr auto kResultsLogit = join<bytes(kResultsLogitParts)>(kResultsLogitParts);

template <Function F> struct FunctionLine {
    static constexpr auto parts = joined(std::to_array<std::string_view>(
        {shown(F, 0), " + ", shown(F, 1), "x(", formulaName(1), ") + ", shown(F, 2), "x(",
         formulaName(2), ") + ", shown(F, 3), "x(", formulaName(3), ") + ", shown(F, 4), "x(",
         formulaName(4), ")"}));
    static constexpr auto text = join<bytes(parts)>(parts);
};
inline constexpr std::array kResultsFemaleParts{
    Part{0, "  Fem= -"}, Part{0, FunctionLine<Function::Female>::text.view()}};
inline constexpr auto kResultsFemale = join<bytes(kResultsFemaleParts)>(kResultsFemaleParts);
inline constexpr std::array kResultsMaleParts{Part{0, "Masc= -"},
                                              Part{0, FunctionLine<Function::Male>::text.view()}};
inline constexpr auto kResultsMale = join<bytes(kResultsMaleParts)>(kResultsMaleParts);

} // namespace talumo::windows::help
