// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frm_entrada.h"

#include "windows/controls.h"
#include "windows/credits.h"
#include "windows/layout.h"
#include "windows/navigator.h"

namespace talumo::windows {

namespace {

constexpr FontSpec kDialogFont{"MS Sans Serif", 7.8, false};
constexpr FontSpec kCreditName{"Times New Roman", 10.8};
constexpr FontSpec kCreditRole{"MS Sans Serif", 7.8, true, true};
constexpr FontSpec kHeading{"MS Sans Serif", 10.8, true, true};
constexpr FontSpec kThesis{"Courier New", 10.8, true, true};

// One row per control, as the layout is read.
// clang-format off
constexpr ControlSpec kLayout[] = {
    {"cmdEntra", Kind::Command, nullptr, 6600, 5160, 1575, 375, "", kDialogFont, kNavy},
    // The panel's caption takes the grey of its surroundings, so none shows.
    {"pnlInforProg", Kind::Panel, nullptr, 600, 1200, 6972, 1932, "", {}, kGrey, kGrey},
    {"lblInforProg(1)", Kind::Label, "pnlInforProg", 2832, 120, 2580, 360, kCredits.advisor, kCreditName, kNavy, kGrey, kCentred},
    {"lblInforProg(0)", Kind::Label, "pnlInforProg", 840, 120, 1968, 192, "ORIENTADOR.............:", kCreditRole, kBlack, kGrey},
    {"lblInforProg(5)", Kind::Label, "pnlInforProg", 2880, 600, 2892, 240, kCredits.coauthor, kCreditName, kNavy, kGrey, kCentred},
    {"lblInforProg(2)", Kind::Label, "pnlInforProg", 360, 600, 2436, 192, "Desenvolvido por.................:", kCreditRole, kBlack, kGrey},
    {"lblInforProg(4)", Kind::Label, "pnlInforProg", 2880, 840, 3852, 972, kCredits.developer, kCreditName, kNavy, kGrey, kCentred | kWordWrap},
    {"Label1", Kind::Label, nullptr, 2880, 120, 2916, 288, "TESE DE DOUTORADO:", kHeading, kNavy, kGrey},
    {"imgPFSB(4)", Kind::Image, nullptr, 6360, 3360, 1812, 1692},
    {"imgPFSB(3)", Kind::Image, nullptr, 4320, 3360, 1812, 1692},
    {"imgPFSB(2)", Kind::Image, nullptr, 2280, 3360, 1812, 1692},
    {"imgPFSB(1)", Kind::Image, nullptr, 240, 3360, 1812, 1692},
    {"lblInforProg(8)", Kind::Label, nullptr, 1800, 600, 4812, 492, kCredits.thesisTitle, kThesis, kNavy, kGrey, kWordWrap},
};
// clang-format on

// The four figures, drawn at these pixel sizes and stretched by every box that shows them.
const auto kFigures = std::to_array<Picture>({
    {},
    {QStringLiteral(":/figures/figure1.svg"), {342, 249}},
    {QStringLiteral(":/figures/figure2.svg"), {291, 242}},
    {QStringLiteral(":/figures/figure3.svg"), {250, 233}},
    {QStringLiteral(":/figures/figure4.svg"), {284, 250}},
});
static_assert(std::tuple_size_v<decltype(kFigures)> == kMeasurementCount + 1,
              "one per measurement");

} // namespace

std::span<const ControlSpec> frmEntrada::layoutTable()
{
    return kLayout;
}

frmEntrada::frmEntrada(Navigator& navigator) : FormWindow(WindowId::Entrada, navigator)
{
    setObjectName(QStringLiteral("frmEntrada"));
    setWindowTitle(QStringLiteral("T A L U M O "));
    setAccessibleName(QStringLiteral("TALUMO")); // read as a word, not letter by letter
    const Controls c = buildLayout(interior(), kLayout, kDialogFont);
    cmdEntra = c.get<SSCommand>("cmdEntra");
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        imgPFSB[i] = c.get<ImageBox>("imgPFSB", k);
        imgPFSB[i]->setPicture(kFigures[i]);
    }
    for (const int k : {0, 1, 2, 4, 5, 8})
        lblInforProg[static_cast<std::size_t>(k)] = c.get<Label>("lblInforProg", k);
    connect(cmdEntra, &SSCommand::clicked, this, &frmEntrada::cmdEntraClick);

    // The interior is fixed by the layout; the frame comes on top of it.
    move(px(1452), px(1740));
    resize(px(8388), px(5592));
}

void frmEntrada::load()
{
    setMode(Mode::Enter);
}

void frmEntrada::showInitial()
{
    showNormal();
}

Picture frmEntrada::figure(int k) const
{
    return imgPFSB[static_cast<std::size_t>(k)]->picture();
}

void frmEntrada::setMode(Mode mode)
{
    mode_ = mode;
    cmdEntra->setText(mode == Mode::Enter ? QStringLiteral("&Click para Entrar")
                                          : QStringLiteral("&OK"));
}

void frmEntrada::cmdEntraClick()
{
    Navigator& n = navigator(); // this window is gone after the first step
    const bool entering = mode_ == Mode::Enter;
    n.close(WindowId::Entrada);
    if (entering)
        n.showMainWindow();
}

} // namespace talumo::windows
