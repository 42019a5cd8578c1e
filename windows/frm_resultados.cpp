// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frm_resultados.h"

#include "estimation/estimate.h"
#include "estimation/format.h"
#include "windows/controls.h"
#include "windows/help_texts.h"
#include "windows/layout.h"
#include "windows/locale_text.h"
#include "windows/navigator.h"

#include <QMenuBar>

namespace talumo::windows {

namespace {

// Shows one estimation result in two steps inside a single window. publish fills the labels and
// shows the measurements and the logistic regression; continuacao then swaps those panels for the
// linear discriminant function and the confidence limits, whose sentences publish has already
// written. The controls come from kLayout, and the constructor keeps pointers to those that change
// later. Panel visibility and the enabled state of buttons and menu entries carry the current
// step. Moves to other windows go through the navigator.
constexpr FontSpec kWindowFont{"MS Serif", 7.8};
// The face of the four panel titles, such as "Medidas" and "Limite de Confiança"; kHeading serves
// the window's own heading above them.
constexpr FontSpec kTitle{"MS Serif", 9.6};
constexpr FontSpec kHeading{"MS Serif", 12};
// The height, in twips, of an auto-sized line of the window's face in the layout.
constexpr int kFittedLine = 195;

// name, kind, parent, left, top, width, height, text, font, fore, back, flags
// One row per control, as the layout is read.
// clang-format off
constexpr ControlSpec kLayout[] = {
    {"Panel3D1", Kind::Panel, nullptr, 120, 120, 9612, 6492, "", {}, kNoColour, kGrey},
    {"cmdSair", Kind::Command, "Panel3D1", 6720, 6000, 1695, 375, "Sai&r", kWindowFont, kNavy},
    {"cmdCalcNov", Kind::Command, "Panel3D1", 4560, 6000, 1695, 375, "&Calcular Novamente", kWindowFont, kNavy},
    {"pnlResult(4)", Kind::Panel, "Panel3D1", 4800, 2520, 8892, 3492, "", {}, kNoColour, kGrey},
    {"lblRot(16)", Kind::Label, "pnlResult(4)", 720, 3120, 1896, 192, shownLimits(4, false), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(9)", Kind::Label, "pnlResult(4)", 240, 960, 576, 192, "Fi-Enp:", kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(7)", Kind::Label, "pnlResult(4)", 840, 360, 1752, 192, shownLimits(1, true), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(8)", Kind::Label, "pnlResult(4)", 840, 600, 1728, 192, shownLimits(1, false), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(6)", Kind::Label, "pnlResult(4)", 240, 120, 1068, 192, "PalmDPalmE:", kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(5)", Kind::Label, "pnlResult(4)", 3360, 0, 1920, 255, "Limite de Confiança", kTitle, kBlue, kGrey, kCentred},
    {"lblResultados(4)", Kind::Label, "pnlResult(4)", 3120, 480, 5172, 252, "", kWindowFont, kNavy, kWhite},
    {"lblResultados(5)", Kind::Label, "pnlResult(4)", 3120, 1320, 5172, 252, "", kWindowFont, kNavy, kWhite},
    {"lblRot(10)", Kind::Label, "pnlResult(4)", 840, 1200, 1752, 192, shownLimits(2, true), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(11)", Kind::Label, "pnlResult(4)", 840, 1440, 1728, 192, shownLimits(2, false), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(12)", Kind::Label, "pnlResult(4)", 240, 1800, 828, 192, "SfzDSfzE:", kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(13)", Kind::Label, "pnlResult(4)", 840, 2040, 1752, 192, shownLimits(3, true), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(14)", Kind::Label, "pnlResult(4)", 840, 2280, 1728, 192, shownLimits(3, false), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(15)", Kind::Label, "pnlResult(4)", 240, 2640, 348, 192, "B-L:", kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(0)", Kind::Label, "pnlResult(4)", 720, 2880, 1920, 192, shownLimits(4, true), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblResultados(6)", Kind::Label, "pnlResult(4)", 3120, 2160, 5172, 252, "", kWindowFont, kNavy, kWhite},
    {"lblResultados(7)", Kind::Label, "pnlResult(4)", 3120, 3000, 5172, 252, "", kWindowFont, kNavy, kWhite},
    {"pnlResult(3)", Kind::Panel, "Panel3D1", 4920, 1080, 8892, 1332, "", {}, kNoColour, kGrey},
    {"lblRot(4)", Kind::Label, "pnlResult(3)", 120, 600, 7935, 195, help::kResultsMale.c_str(), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblRot(3)", Kind::Label, "pnlResult(3)", 120, 360, 7935, 195, help::kResultsFemale.c_str(), kWindowFont, kBlack, kGrey, kAutoSize},
    {"lblResultados(3)", Kind::Label, "pnlResult(3)", 600, 960, 7815, 255, "", kWindowFont, kNavy, kWhite, kCentred},
    {"lblRot(1)", Kind::Label, "pnlResult(3)", 2880, 0, 2760, 255, "Função Linear Discriminante", kTitle, kBlue, kGrey, kCentred},
    {"lblRot(2)", Kind::Label, "pnlResult(3)", 120, 120, 765, 195, "Fórmulas:", kWindowFont, kBlack, kGrey, kAutoSize},
    {"cmdContinuacao", Kind::Command, "Panel3D1", 2400, 6000, 1692, 372, "Contin&uação...", kWindowFont, kNavy},
    {"pnlResult(1)", Kind::Panel, "Panel3D1", 240, 840, 8895, 1575, "", {}, kNoColour, kGrey},
    {"pnlPFSB(4)", Kind::Panel, "pnlResult(1)", 6240, 1080, 1095, 375, "", {}, kNoColour, kGrey},
    {"lblmm(4)", Kind::Label, "pnlPFSB(4)", 720, 120, 255, 240, "mm", kWindowFont, kBlack, kGrey},
    {"lblMostMed(4)", Kind::Label, "pnlPFSB(4)", 15, 120, 600, 195, "", kWindowFont, kBlue, kGrey, kCentred},
    {"pnlPFSB(3)", Kind::Panel, "pnlResult(1)", 6240, 360, 1095, 375, "", {}, kNoColour, kGrey},
    {"lblmm(3)", Kind::Label, "pnlPFSB(3)", 720, 120, 255, 240, "mm", kWindowFont, kBlack, kGrey},
    {"lblMostMed(3)", Kind::Label, "pnlPFSB(3)", 15, 120, 600, 195, "", kWindowFont, kBlue, kGrey, kCentred},
    {"pnlPFSB(2)", Kind::Panel, "pnlResult(1)", 1920, 1080, 1095, 375, "", {}, kNoColour, kGrey},
    {"lblmm(2)", Kind::Label, "pnlPFSB(2)", 720, 120, 255, 240, "mm", kWindowFont, kBlack, kGrey},
    {"lblMostMed(2)", Kind::Label, "pnlPFSB(2)", 15, 120, 615, 195, "", kWindowFont, kBlue, kGrey, kCentred},
    {"pnlPFSB(1)", Kind::Panel, "pnlResult(1)", 1920, 360, 1095, 375, "", {}, kNoColour, kGrey},
    {"lblMostMed(1)", Kind::Label, "pnlPFSB(1)", 15, 120, 600, 195, "", kWindowFont, kBlue, kGrey, kCentred},
    {"lblmm(1)", Kind::Label, "pnlPFSB(1)", 720, 120, 255, 240, "mm", kWindowFont, kBlack, kGrey},
    {"lblPFSB(4)", Kind::Label, "pnlResult(1)", 5640, 1200, 495, 195, "B-L=", kWindowFont, kBlack, kGrey},
    {"lblPFSB(3)", Kind::Label, "pnlResult(1)", 5280, 480, 975, 195, "SfzDSfzE=", kWindowFont, kBlack, kGrey},
    {"Label17", Kind::Label, "pnlResult(1)", 3840, 0, 795, 195, "Medidas ", kTitle, kBlue, kGrey},
    {"lblPFSB(2)", Kind::Label, "pnlResult(1)", 1200, 1200, 735, 195, "Fi-Enp=", kWindowFont, kBlack, kGrey},
    {"lblPFSB(1)", Kind::Label, "pnlResult(1)", 720, 480, 1215, 195, "PalmDPalmE=", kWindowFont, kBlack, kGrey},
    {"pnlResult(2)", Kind::Panel, "Panel3D1", 240, 2880, 8895, 2775, "", {}, kNoColour, kGrey},
    {"Panel3D2", Kind::Panel, "pnlResult(2)", 120, 840, 4695, 720, "", {}, kNoColour, kGrey},
    {"label", Kind::Label, "Panel3D2", 1800, 250, 150, 195, "=", kWindowFont, kBlack, kGrey},
    {"lblResultProb", Kind::Label, "Panel3D2", 1980, 285, 2475, 195, "", kWindowFont, kBlue, kGrey},
    {"Label1", Kind::Label, "Panel3D2", 120, 250, 495, 255, "Prob=", kWindowFont, kBlack, kGrey},
    {"Label2(0)", Kind::Label, "Panel3D2", 720, 130, 135, 195, "e", kWindowFont, kBlack, kGrey},
    {"Label3", Kind::Label, "Panel3D2", 840, 15, 495, 195, "Logito", kWindowFont, kBlack, kGrey},
    {"Line1", Kind::Line, "Panel3D2", 600, 360, 1800, 360, "", {}, kBlack},
    {"Label4", Kind::Label, "Panel3D2", 600, 530, 495, 200, "1 + e", kWindowFont, kBlack, kGrey},
    {"Label5", Kind::Label, "Panel3D2", 960, 360, 615, 195, "Logito", kWindowFont, kBlack, kGrey},
    {"lblResultados(2)", Kind::Label, "pnlResult(2)", 480, 2205, 7815, 255, "", kWindowFont, kNavy, kWhite, kCentred},
    {"lblResultLogito", Kind::Label, "pnlResult(2)", 5640, 480, 2655, 195, "", kWindowFont, kBlue, kGrey},
    {"Label16", Kind::Label, "pnlResult(2)", 120, 480, 5475, 255, help::kResultsLogit.c_str(), kWindowFont, kBlack, kGrey},
    {"Label15", Kind::Label, "pnlResult(2)", 120, 120, 855, 255, "Fórmulas:", kWindowFont, kBlack, kGrey},
    {"lblResultados(1)", Kind::Label, "pnlResult(2)", 480, 1800, 7815, 255, "", kWindowFont, kNavy, kWhite, kCentred},
    {"lblRegLog", Kind::Label, "pnlResult(2)", 3480, 0, 1935, 255, "Regressão Logística", kTitle, kBlue, kGrey},
    {"lblResultados(0)", Kind::Label, "Panel3D1", 2880, 240, 3615, 255, "Resultados de Classificação", kHeading, 0x0000FF, kGrey},
};
// clang-format on

} // namespace

std::span<const ControlSpec> frmResultados::layoutTable()
{
    // The span only refers to kLayout, which has static storage, so it stays valid after the call
    // and needs no window to exist.
    return kLayout;
}

frmResultados::frmResultados(Navigator& navigator) : FormWindow(WindowId::Resultados, navigator)
{
    setObjectName(QStringLiteral("frmResultados"));
    setWindowTitle(QStringLiteral("V E L O T R I N A"));
    setAccessibleName(QStringLiteral("Resultados de Classificação")); // what the window holds
    setFont(fontFor(kWindowFont, kWindowFont));
    setRestoredBounds(1104, 1896, 7368, 7392);

    // Builds the whole control tree at once; the lookups below find controls by the name in the
    // table, an array element by name and index. Renaming or renumbering a row therefore means
    // changing its lookup too.
    const Controls c = buildLayout(interior(), kLayout, kWindowFont);
    // Both arrays are used from index 1, as in the table. The panels share this loop only because
    // there are four of them, as there are measurements: panel k does not belong to measurement k.
    // A different kMeasurementCount would need the two lookups separated.
    for (int k = 1; k <= kMeasurementCount; ++k) {
        pnlResult[static_cast<std::size_t>(k)] = c.get<SSPanel>("pnlResult", k);
        lblMostMed[static_cast<std::size_t>(k)] = c.get<Label>("lblMostMed", k);
    }
    // Element 0 is the fixed heading, which is why the loops over the sentences start at 1.
    // Sentences 1 and 2 sit on panel 2, sentence 3 on panel 3 and 4 to 7 on panel 4, where
    // sentence k + 3 stands beside measurement k: sentence 6 goes with SfzDSfzE, measurement 3.
    for (int k = 0; k <= 7; ++k)
        lblResultados[static_cast<std::size_t>(k)] = c.get<Label>("lblResultados", k);
    // The sentences take the size of their text once published, as tall as the layout's own
    // auto-sized lines of the same face (lblRot(2)).
    for (int line = 1; line <= talumo::kLastLine; ++line)
        lblResultados[static_cast<std::size_t>(line)]->setLineHeight(px(kFittedLine));
    lblResultLogito = c.get<Label>("lblResultLogito");
    lblResultProb = c.get<Label>("lblResultProb");
    cmdContinuacao = c.get<SSCommand>("cmdContinuacao");
    cmdCalcNov = c.get<SSCommand>("cmdCalcNov");
    cmdSair = c.get<SSCommand>("cmdSair");

    // The two calls form one chain, continue, exit, calculate again, so the second has to start
    // from the button where the first ended. The order differs from the left-to-right placement of
    // the buttons.
    setTabOrder(cmdContinuacao, cmdSair);
    setTabOrder(cmdSair, cmdCalcNov);
    // The buttons run the same slots as the entries of the Arquivo menu, so either route has the
    // same effect. Their enabled states are separate, though, and each has to be set on its own.
    connect(cmdContinuacao, &SSCommand::clicked, this, &frmResultados::continuacao);
    connect(cmdCalcNov, &SSCommand::clicked, this, &frmResultados::calcularNovamente);
    connect(cmdSair, &SSCommand::clicked, this, &frmResultados::sair);
    buildMenus();
}

// Each entry is tied to its slot as it is added. The entries that load and continuacao switch on
// and off are kept in fields, so this must have run before either of them.
void frmResultados::buildMenus()
{
    QMenu* arquivo = addMenu("mnuArquivo", "&Arquivo");
    mnuContinuacao =
        addItem(arquivo, "mnuContinuacao", "Contin&uação...", &frmResultados::continuacao);
    mnuCalcNov =
        addItem(arquivo, "mnuCalcNov", "&Calcular Novamente", &frmResultados::calcularNovamente);
    addSeparator(arquivo, "mnuponto1");
    mnuSair = addItem(arquivo, "mnuSair", "Sai&r", &frmResultados::sair);
    QMenu* ajudaMenu = addMenu("mnuOpAjuda", "Aj&uda");
    mnuAjuda = addItem(ajudaMenu, "mnuAjuda", "&Ajuda...", &frmResultados::ajuda);
    addSeparator(ajudaMenu, "mnuponto2");
    mnuSobre = addItem(ajudaMenu, "mnuSobre", "&Sobre...", &frmResultados::sobre);
}

// Puts the menu in the state of the first step, where continuing is the one choice of the three.
// The matching buttons are not touched here; publish sets them.
void frmResultados::load()
{
    mnuCalcNov->setEnabled(false);
    mnuSair->setEnabled(false);
    mnuContinuacao->setEnabled(true);
}

void frmResultados::showInitial()
{
    showMaximized();
}

// Empties only the four measured values. The sentences, the logit and the probability keep their
// text until the next publish overwrites them.
void frmResultados::clearMeasurements()
{
    for (int k = 1; k <= kMeasurementCount; ++k)
        lblMostMed[static_cast<std::size_t>(k)]->setCaption(QString());
}

// Fills both steps at once, including the panels still hidden, since continuacao writes no text.
// It also returns the panels and buttons to the first step, because an earlier calculation may
// have left the window on the second.
void frmResultados::publish(const talumo::EstimationResult& r)
{
    // Read once and passed to every formatting call, so that all numbers of one result carry the
    // same decimal mark.
    const char mark = decimalMark();
    // Line 2 is absent when P is exactly one half; it is emptied then, so that no sentence of
    // an earlier calculation stays on screen.
    const talumo::ResultLines lines = talumo::resultLines(r, mark);
    for (int line = 1; line <= talumo::kLastLine; ++line)
        lblResultados[static_cast<std::size_t>(line)]->setCaption(
            QString::fromUtf8(lines[line].view()));
    pnlResult[1]->setVisible(true);
    pnlResult[2]->setVisible(true);
    pnlResult[3]->setVisible(false);
    pnlResult[4]->setVisible(false);
    // Follows the captions so that the labels are fitted to the new sentences and not to the empty
    // text of the layout.
    for (int line = 1; line <= talumo::kLastLine; ++line)
        lblResultados[static_cast<std::size_t>(line)]->setAutoSize(true);
    for (int k = 1; k <= kMeasurementCount; ++k)
        lblMostMed[static_cast<std::size_t>(k)]->setCaption(
            QString::fromUtf8(talumo::formatGeneral(r.measurements[k], mark).view()));
    // These two values complete formulas printed on panel 2. The logit's formula label ends at 120
    // + 5475 = 5595 twips and its value starts at 5640; the probability follows the second equals
    // sign and is written with four decimals.
    lblResultLogito->setCaption(QString::fromUtf8(talumo::formatGeneral(r.logit, mark).view()));
    lblResultProb->setCaption(
        QString::fromUtf8(talumo::formatPattern(r.probability4, "0.0000", mark).view()));
    cmdContinuacao->setEnabled(true);
    cmdCalcNov->setEnabled(false);
    cmdSair->setEnabled(false);
    // The window is shown once its content is complete, and the focus comes last: Qt gives no
    // focus to a disabled button, so cmdContinuacao had to be enabled first.
    navigator().show(WindowId::Resultados);
    navigator().focus(cmdContinuacao);
}

// Moves to the second step, from the button or the menu. It changes only visibility, position and
// enabled states, so publish must have written the result before.
void frmResultados::continuacao()
{
    mnuCalcNov->setEnabled(true);
    mnuSair->setEnabled(true);
    mnuContinuacao->setEnabled(false);
    pnlResult[1]->setVisible(false);
    pnlResult[2]->setVisible(false);
    pnlResult[3]->setVisible(true);
    // The layout places panels 3 and 4 further right, overlapping the first two. Here they move to
    // the left edge, stacked: panel 3 spans 840 to 2175 twips and panel 4 spans 2280 to 5775,
    // which leaves the buttons at 6000 uncovered.
    pnlResult[3]->setGeometry(pxRect(240, 840, 9135, 1335));
    pnlResult[4]->setVisible(true);
    pnlResult[4]->setGeometry(pxRect(240, 2280, 9135, 3495));
    cmdCalcNov->setEnabled(true);
    cmdSair->setEnabled(true);
    cmdContinuacao->setEnabled(false);
    // Disabling the focused cmdContinuacao makes Qt pass the focus along the tab order, to
    // cmdSair. This call puts it on cmdCalcNov instead, which is enabled by now.
    navigator().focus(cmdCalcNov);
}

// Keeps this window alive, unlike sair, so its own labels can still be cleared after the navigator
// call. The next publish reuses the window and resets its panels.
void frmResultados::calcularNovamente()
{
    navigator().clearEntries();
    clearMeasurements();
    navigator().show(WindowId::Talumo);
}

void frmResultados::sair()
{
    Navigator& n = navigator(); // this window is gone after the first step
    // After this call only the local n may be used; navigator() or a field would read a destroyed
    // object. The close also has to precede clearResultMeasurements, which is meant for the new
    // window.
    n.close(WindowId::Resultados);
    n.clearEntries();
    n.clearResultMeasurements(); // of the results window created afresh, hidden
}

void frmResultados::ajuda()
{
    navigator().show(WindowId::Ajuda);
}

void frmResultados::sobre()
{
    navigator().showAbout();
}

} // namespace talumo::windows
