// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frm_talumo.h"

#include "estimation/estimate.h"
#include "estimation/reading.h"
#include "windows/classic_style.h"
#include "windows/controls.h"
#include "windows/layout.h"
#include "windows/locale_text.h"
#include "windows/navigator.h"
#include "windows/operations.h"
#include "windows/option_group.h"
#include "windows/paste_filter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>

namespace talumo::windows {

namespace {

// Takes four lengths typed in millimetres and turns them into one estimate. The constructor builds
// the widgets from the table below and keeps pointers to them by entry number, 1 to 4. The entry
// boxes themselves hold the values: calcular reads their text, passes the numbers to the
// estimation core and hands the outcome to the navigator, which is also the way to other windows,
// the figures and the focus. Key presses and pasted rows move the caret along the entries towards
// Calcular. load() relies on the pointers and connections the constructor has made.
constexpr FontSpec kWindowFont{"MS Serif", 7.8};
constexpr FontSpec kSerif96{"MS Serif", 9.6};
constexpr FontSpec kFrameFont{"MS Sans Serif", 13.8};

// name, kind, parent, left, top, width, height, text, font, fore, back, flags, max length
// One row per control, as the layout is read.
// clang-format off
constexpr ControlSpec kLayout[] = {
    {"frmFotos", Kind::Frame, nullptr, 6120, 240, 5532, 6492, "Vizualização das figuras", kFrameFont, kNavy, kGrey},
    {"optPFSB(4)", Kind::Option, "frmFotos", 3000, 1320, 732, 288, "B-L", kSerif96, kNavy, kGrey},
    {"optPFSB(3)", Kind::Option, "frmFotos", 3000, 720, 1212, 288, "SfzD-SfzE", kSerif96, kNavy, kGrey},
    {"optPFSB(2)", Kind::Option, "frmFotos", 720, 1320, 852, 288, "Fi-Enp", kSerif96, kNavy, kGrey},
    {"optPFSB(1)", Kind::Option, "frmFotos", 720, 720, 1692, 288, "PalMD-PalME", kSerif96, kNavy, kGrey},
    {"imgPFSB", Kind::Image, "frmFotos", 2640, 3360, 252, 372},
    {"Image2", Kind::Image, "frmFotos", 3480, 2760, 15, 15, ":/figures/white.svg"},
    {"FraFotos", Kind::Frame, nullptr, 240, 240, 5532, 6492, "Digite o comprimento (em mm)", kFrameFont, kNavy, kGrey},
    {"pnlPFSB(4)", Kind::Panel, "FraFotos", 3720, 5040, 1095, 375, "Panel3D1", {}, kWhite, kGrey},
    {"txtPFSB(4)", Kind::Text, "pnlPFSB(4)", 60, 120, 615, 240, "", kWindowFont, kNoColour, kWhite, kNone, 6},
    {"lblmm(4)", Kind::Label, "pnlPFSB(4)", 720, 120, 255, 240, "mm", kWindowFont, kNavy, kWhite},
    {"pnlPFSB(3)", Kind::Panel, "FraFotos", 3720, 3600, 1095, 375, "Panel3D1", {}, kWhite, kGrey},
    {"txtPFSB(3)", Kind::Text, "pnlPFSB(3)", 60, 120, 615, 240, "", kWindowFont, kNoColour, kWhite, kNone, 6},
    {"lblmm(3)", Kind::Label, "pnlPFSB(3)", 720, 120, 255, 240, "mm", kWindowFont, kNavy, kWhite},
    {"pnlPFSB(2)", Kind::Panel, "FraFotos", 3720, 2280, 1095, 375, "Panel3D1", {}, kWhite, kGrey},
    {"txtPFSB(2)", Kind::Text, "pnlPFSB(2)", 60, 120, 615, 240, "", kWindowFont, kNoColour, kWhite, kNone, 6},
    {"lblmm(2)", Kind::Label, "pnlPFSB(2)", 720, 120, 255, 240, "mm", kWindowFont, kNavy, kWhite},
    {"pnlPFSB(1)", Kind::Panel, "FraFotos", 3720, 840, 1095, 375, "Panel3D1", {}, kWhite, kGrey},
    {"txtPFSB(1)", Kind::Text, "pnlPFSB(1)", 60, 120, 615, 240, "", kWindowFont, kNoColour, kWhite, kNone, 6},
    {"lblmm(1)", Kind::Label, "pnlPFSB(1)", 720, 120, 255, 240, "mm", kWindowFont, kNavy, kWhite},
    {"lblPFSB(4)", Kind::Label, "FraFotos", 240, 5160, 3384, 240, "B-L.................................................:", kSerif96, kNavy, kGrey, kAutoSize},
    {"lblPFSB(3)", Kind::Label, "FraFotos", 240, 3720, 3408, 240, "SfzD-SfzE.......................................:", kSerif96, kNavy, kGrey, kAutoSize},
    {"Image1", Kind::Image, "FraFotos", 3480, 2760, 15, 15, ":/figures/white.svg"},
    {"lblPFSB(1)", Kind::Label, "FraFotos", 240, 960, 3408, 240, "PalMD-PalME.................................:", kSerif96, kNavy, kGrey, kAutoSize},
    {"lblPFSB(2)", Kind::Label, "FraFotos", 240, 2400, 3360, 240, "Fi-Enp............................................:", kSerif96, kNavy, kGrey, kAutoSize},
    {"cmdCalcular", Kind::Command, nullptr, 3360, 7440, 1935, 375, "&Calcular", kWindowFont, kNavy},
    {"cmdSair", Kind::Command, nullptr, 7680, 7440, 1695, 375, "Sai&r", kWindowFont, kNavy},
    {"cmdLimpar", Kind::Command, nullptr, 5640, 7440, 1695, 375, "&Limpar", kWindowFont, kNavy},
};
// clang-format on

// Where the figure viewer shows its picture, whatever the layout row of the box says.
constexpr QRect kFigureBox = pxRect(720, 2160, 4212, 3852);

} // namespace

std::span<const ControlSpec> frmTalumo::layoutTable()
{
    // The table has static storage, so the returned span stays valid for the whole run.
    return kLayout;
}

frmTalumo::frmTalumo(Navigator& navigator) : FormWindow(WindowId::Talumo, navigator)
{
    setObjectName(QStringLiteral("frmTalumo"));
    setWindowTitle(QStringLiteral("T A L U M O"));
    setAccessibleName(QStringLiteral("TALUMO")); // read as a word, not letter by letter
    setFont(fontFor(kWindowFont, kWindowFont));
    setRestoredBounds(432, 960, 11988, 8136);

    // The builder looks each parent up among the controls already made and throws std::logic_error
    // if it is absent, so in kLayout a container's row must come before its children: "FraFotos",
    // then "pnlPFSB(4)", then "txtPFSB(4)".
    const Controls c = buildLayout(interior(), kLayout, kWindowFont);
    // Entries count from 1, as in the control names, so slot 0 of each array stays null and loops
    // must start at 1. A lookup that fails throws, so slots 1 to 4 hold real widgets once this
    // loop ends.
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        txtPFSB[i] = c.get<QLineEdit>("txtPFSB", k);
        optPFSB[i] = c.get<QRadioButton>("optPFSB", k);
        lblPFSB[i] = c.get<Label>("lblPFSB", k);
        pnlPFSB[i] = c.get<SSPanel>("pnlPFSB", k);
        txtPFSB[i]->installEventFilter(this);
        // The signal carries only the fields, so the lambda captures k by value to tell which
        // entry received the paste. The builder gives each text row a PasteFilter for findChild to
        // return.
        connect(txtPFSB[i]->findChild<PasteFilter*>(), &PasteFilter::followingFields, this,
                [this, k](const QStringList& fields) { pasteFollowing(k, fields); });
        txtPFSB[i]->setAccessibleName(measurementAccessibleName(k));
        classic::alignWithEntry(c.get<Label>("lblmm", k), txtPFSB[i]);
        // Selected by code or the keyboard, or clicked even when already selected.
        connect(optPFSB[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                mostrarFigura();
        });
        connect(optPFSB[i], &QRadioButton::clicked, this, &frmTalumo::mostrarFigura);
    }
    // mostrarFigura uses this pointer without a null test. No option is checked during
    // construction, so the toggled connections above cannot reach it before it is set.
    imgPFSB = c.get<ImageBox>("imgPFSB");
    fraFiguras = c.get<SSFrame>("frmFotos");
    fraMedidas = c.get<SSFrame>("FraFotos");
    cmdCalcular = c.get<SSCommand>("cmdCalcular");
    cmdLimpar = c.get<SSCommand>("cmdLimpar");
    cmdSair = c.get<SSCommand>("cmdSair");

    // setTabOrder links one pair at a time, so the chain is given from front to back. Without it
    // Tab would follow creation order, and the table creates entry 4 first and entry 1 last.
    setTabOrder(txtPFSB[1], txtPFSB[2]);
    setTabOrder(txtPFSB[2], txtPFSB[3]);
    setTabOrder(txtPFSB[3], txtPFSB[4]);
    setTabOrder(txtPFSB[4], optPFSB[1]);
    setTabOrder(optPFSB[1], optPFSB[2]);
    setTabOrder(optPFSB[2], optPFSB[3]);
    setTabOrder(optPFSB[3], optPFSB[4]);
    setTabOrder(optPFSB[4], cmdCalcular);
    setTabOrder(cmdCalcular, cmdLimpar);
    setTabOrder(cmdLimpar, cmdSair);
    // subspan(1) leaves out the null slot 0, so the group gets just the four buttons.
    new OptionGroup(std::span(optPFSB).subspan(1), this);

    connect(cmdCalcular, &SSCommand::clicked, this, &frmTalumo::calcular);
    connect(cmdLimpar, &SSCommand::clicked, this, &frmTalumo::limpar);
    connect(cmdSair, &SSCommand::clicked, this, &frmTalumo::sair);
    buildMenus();
}

void frmTalumo::buildMenus()
{
    QMenu* arquivo = addMenu("mnuArquivo", "&Arquivo");
    mnuCalcular = addItem(arquivo, "mnuCalcular", "&Calcular", &frmTalumo::calcular);
    mnuLimpar = addItem(arquivo, "mnuLimpar", "&Limpar", &frmTalumo::limpar);
    addSeparator(arquivo, "mnuponto");
    mnuSair = addItem(arquivo, "mnuSair", "Sai&r", &frmTalumo::sair);
    QMenu* ajudaMenu = addMenu("mnuOpAjuda", "Aj&uda");
    mnuAjuda = addItem(ajudaMenu, "mnuAjuda", "&Ajuda...", &frmTalumo::ajuda);
    addSeparator(ajudaMenu, "mnuponto1");
    mnuSobre = addItem(ajudaMenu, "mnuSobre", "&Sobre...", &frmTalumo::sobre);
}

void frmTalumo::load()
{
    // Only entry 1 is emptied here; the others keep their text, which is empty after construction.
    // clearEntries empties all four.
    txtPFSB[1]->setText(QString());
    optPFSB[1]->setChecked(true); // runs the figure display, as a click does
}

void frmTalumo::showInitial()
{
    showMaximized();
}

void frmTalumo::mostrarFigura()
{
    // In pixels the box is 281 by 257 at (48, 144) inside the viewer frame, while the layout row
    // gives 17 by 25. It must be set here, or the picture would keep the row's tiny size.
    imgPFSB->setGeometry(kFigureBox);
    for (int k = 1; k <= kMeasurementCount; ++k) {
        // With no option checked, the loop ends without touching the picture and the previous one
        // stays.
        if (optPFSB[static_cast<std::size_t>(k)]->isChecked()) {
            imgPFSB->setPicture(navigator().figure(k));
            break;
        }
    }
    imgPFSB->setVisible(true);
}

bool frmTalumo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the keypad's. Tab counts only without
        // modifiers, so other combinations keep their usual effect.
        const bool advance = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                             (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier);
        if (advance) {
            for (int k = 1; k <= kMeasurementCount; ++k) {
                if (watched == txtPFSB[static_cast<std::size_t>(k)]) {
                    entryKey(k);
                    // Returning true stops the key here; otherwise Qt would also act on Tab and
                    // move the focus a second time.
                    return true;
                }
            }
        }
    }
    return FormWindow::eventFilter(watched, event);
}

// With entries 2 and 4 blank this gives 2. Since entries start at 1, 0 is free to mean none, and
// callers can use the result as a condition.
int frmTalumo::firstBlankEntry() const
{
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (talumo::isBlank(txtPFSB[static_cast<std::size_t>(k)]->text().toStdString()))
            return k;
    }
    return 0;
}

void frmTalumo::entryKey(int k)
{
    // After entry 4 the caret wraps to 1. The next entry is taken even if it is already filled:
    // from 2 it goes to 3 although only 4 is blank. Once nothing is blank, Calcular takes the
    // focus instead.
    const int next = k < kMeasurementCount ? k + 1 : 1;
    navigator().focus(txtPFSB[static_cast<std::size_t>(next)]);
    if (firstBlankEntry() == 0)
        navigator().focus(cmdCalcular);
}

void frmTalumo::pasteFollowing(int k, const QStringList& fields)
{
    // Each value in place of what the next entry holds; what goes beyond the last entry is not
    // pasted. The caret ends in the entry that took the last value, as after typing the row.
    int last = k;
    for (const QString& field : fields) {
        if (last == kMeasurementCount)
            break;
        // The increment comes first, so the first field lands in entry k + 1. With k = 3 and two
        // fields, the first goes to entry 4 and the second is dropped; with no fields the focus
        // goes to entry k.
        QLineEdit* box = txtPFSB[static_cast<std::size_t>(++last)];
        // Selecting everything makes insert replace the old text. Unlike setText, this keeps the
        // box's undo history.
        box->selectAll();
        box->insert(wholeCharacters(field, box->maxLength()));
    }
    navigator().focus(txtPFSB[static_cast<std::size_t>(last)]);
}

void frmTalumo::calcular()
{
    // Done before the blank check, so the earlier measurements are cleared even when the
    // calculation is then refused.
    navigator().clearResultMeasurements();
    if (const int blank = firstBlankEntry()) {
        Operations& ops = navigator().operations();
        ops.beep();
        ops.message(this, QStringLiteral("As medidas devem ser digitadas!"),
                    QStringLiteral("Apófise Mastoidea e Curva Frontal"),
                    Operations::Icon::Exclamation);
        navigator().focus(txtPFSB[static_cast<std::size_t>(blank)]);
        return;
    }
    talumo::MeasurementSet m;
    // Reached only when no entry is blank. The check covers nothing else about the text, so
    // readMeasurement must cope with whatever else was typed.
    for (int k = 1; k <= kMeasurementCount; ++k)
        m[k] = talumo::readMeasurement(txtPFSB[static_cast<std::size_t>(k)]->text().toStdString());
    navigator().publishResults(talumo::estimate(m));
}

void frmTalumo::clearEntries()
{
    for (int k = 1; k <= kMeasurementCount; ++k)
        txtPFSB[static_cast<std::size_t>(k)]->setText(QString());
    navigator().focus(txtPFSB[1]);
}

// The selected option and its figure are left as they are.
void frmTalumo::limpar()
{
    clearEntries();
    navigator().show(WindowId::Talumo);
    navigator().clearResultMeasurements();
}

void frmTalumo::sair()
{
    Operations& ops = navigator().operations();
    ops.beep();
    if (ops.askYesNo(this, QStringLiteral("Deseja Fechar o Programa?"),
                     QStringLiteral("Sair do VELOTRINA"), Operations::Icon::Question)) {
        // On a yes the return skips the focus call below; on a no the entries keep their text and
        // the caret goes to the first.
        navigator().endProgram();
        return;
    }
    navigator().focus(txtPFSB[1]);
}

// Help is opened by window id and the about box by a navigator call of its own; this class holds
// no pointer to either.
void frmTalumo::ajuda()
{
    navigator().show(WindowId::Ajuda);
}

void frmTalumo::sobre()
{
    navigator().showAbout();
}

} // namespace talumo::windows
