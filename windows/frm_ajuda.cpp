// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frm_ajuda.h"

#include "estimation/measurement.h"
#include "windows/controls.h"
#include "windows/help_texts.h"
#include "windows/layout.h"
#include "windows/locale_text.h"
#include "windows/navigator.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>
#include <QRadioButton>

namespace talumo::windows {

namespace {

constexpr FontSpec kWindowFont{"MS Serif", 7.8};
constexpr FontSpec kFrameFont{"MS Serif", 13.8};
constexpr FontSpec kOptionFont{"MS Serif", 10.8};
constexpr FontSpec kTextFont{"MS Serif", 9.6};

// The option captions and the titles of the topics they show (none for 11, "Sair").
struct Topic {
    // The caption labels the option button; the title heads fraAjuda once the topic is shown. They
    // are separate because some differ, as in topic 9, whose title has a colon that its caption
    // lacks.
    const char* caption;
    const char* title;
};
// Entry 0 is a filler, so that an option's number, 1 to 11, is its index here, in kOptionNames and
// in the optAjuda member.
constexpr std::array<Topic, 12> kTopics{{
    {"", ""},
    {"PalMD-PalME", "PalMD-PalME"},
    {"Fi-Enp", "Fi-Enp"},
    {"SfzD-SfzE", "SfzD-SfzE"},
    {"B-L", "B-L"},
    {"Fórmula: Logíto", "Fórmula: Logíto"},
    {"Fórmula: Regreção Logística", "Fórmula: Regressão Logística"},
    {"Fórmula: Função Linear Discriminante", "Fórmula: Função Linear Discriminante"},
    {"Fórmula: Limite de Confiança", "Fórmula: Limite de Confiança"},
    {"Objetivo do Programa TALUMO", "Objetivo do Programa: TALUMO"},
    {"Como utilizar o Programa TALUMO", "Como utilizar o Programa: TALUMO"},
    {"Sair", nullptr},
}};

// Entry k must carry the number k: option() builds the row from it, and the constructor looks the
// button up again by base name and number.
constexpr std::array<const char*, 12> kOptionNames{
    "",
    "optAjuda(1)",
    "optAjuda(2)",
    "optAjuda(3)",
    "optAjuda(4)",
    "optAjuda(5)",
    "optAjuda(6)",
    "optAjuda(7)",
    "optAjuda(8)",
    "optAjuda(9)",
    "optAjuda(10)",
    "optAjuda(11)",
};

// The options stand 480 twips apart, in the order of their numbers: option 1 at 840, option 2 at
// 1320, option 11 at 840 + 480 * 10 = 5640, which still fits the 6612 of Frame3D1.
constexpr int optionTop(int k)
{
    return 840 + 480 * (k - 1);
}
// Only the width is passed in, as it follows the length of each caption; the rest comes from k,
// with option 7 alone 252 high instead of 276.
constexpr ControlSpec option(int k, int width)
{
    return {kOptionNames[static_cast<std::size_t>(k)],
            Kind::Option,
            "Frame3D1",
            120,
            optionTop(k),
            width,
            k == 7 ? 252 : 276,
            kTopics[static_cast<std::size_t>(k)].caption,
            kOptionFont,
            kBlue};
}

// name, kind, parent, left, top, width, height, text, font, fore, back, flags
// One row per control, as the layout is read.
// clang-format off
constexpr ControlSpec kLayout[] = {
    {"fraAjuda", Kind::Frame, nullptr, 6240, 480, 5532, 6612, "", kFrameFont, kNavy},
    {"pnlLC", Kind::Panel, "fraAjuda", 1080, 6000, 3372, 3852, "", {}, kNoColour, kGrey},
    {"lblRot(5)", Kind::Label, "pnlLC", 720, 3480, 2424, 240, shownLimits(4, false), kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(17)", Kind::Label, "pnlLC", 240, 960, 720, 240, "Fi-Enp:", kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(18)", Kind::Label, "pnlLC", 840, 240, 2244, 240, shownLimits(1, true), kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(19)", Kind::Label, "pnlLC", 840, 480, 2208, 240, shownLimits(1, false), kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(20)", Kind::Label, "pnlLC", 240, 0, 1308, 240, "PalmDPalmE:", kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(21)", Kind::Label, "pnlLC", 840, 1200, 2244, 240, shownLimits(2, true), kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(22)", Kind::Label, "pnlLC", 840, 1440, 2208, 240, shownLimits(2, false), kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(23)", Kind::Label, "pnlLC", 240, 2040, 996, 240, "SfzDSfzE:", kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(24)", Kind::Label, "pnlLC", 840, 2280, 2244, 240, shownLimits(3, true), kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(25)", Kind::Label, "pnlLC", 840, 2520, 2208, 240, shownLimits(3, false), kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(26)", Kind::Label, "pnlLC", 240, 3000, 444, 240, "B-L:", kTextFont, kBlack, kGrey, kAutoSize},
    {"lblRot(27)", Kind::Label, "pnlLC", 720, 3240, 2460, 240, shownLimits(4, true), kTextFont, kBlack, kGrey, kAutoSize},
    {"pnlFLD", Kind::Panel, "fraAjuda", 4920, 4920, 4692, 1812, "", {}, kNoColour, kGrey},
    {"lblRot(1)", Kind::Label, "pnlFLD", 0, 0, 4932, 732, help::kFemaleFunction.c_str(), kTextFont, kBlack, kGrey, kWordWrap},
    {"lblRot(0)", Kind::Label, "pnlFLD", 0, 960, 4692, 732, help::kMaleFunction.c_str(), kTextFont, kBlack, kGrey, kWordWrap},
    {"pnlProb", Kind::Panel, "fraAjuda", 4920, 3720, 2052, 972, "", {}, kNoColour, kGrey},
    {"Label1", Kind::Label, "pnlProb", 0, 288, 636, 240, "Prob =", kTextFont, kBlack, kGrey, kAutoSize},
    {"Label2", Kind::Label, "pnlProb", 840, 120, 108, 240, "e", kTextFont, kBlack, kGrey, kAutoSize},
    {"Label3", Kind::Label, "pnlProb", 960, 0, 600, 240, "Logito", kTextFont, kBlack, kGrey, kAutoSize},
    {"Line1", Kind::Line, "pnlProb", 720, 360, 1920, 360},
    {"Label4", Kind::Label, "pnlProb", 720, 600, 456, 240, "1 + e", kTextFont, kBlack, kGrey, kAutoSize},
    {"Label5", Kind::Label, "pnlProb", 1080, 360, 600, 240, "Logito", kTextFont, kBlack, kGrey, kAutoSize},
    {"lblUtiliza", Kind::Label, "fraAjuda", 360, 1200, 4932, 4332, help::kHowTo.c_str(), kOptionFont, kBlack, kGrey, kWordWrap},
    {"lblAjuda", Kind::Label, "fraAjuda", 0, 6240, 252, 252, "", kTextFont, kNoColour, kNoColour, kWordWrap},
    {"imgAjuda", Kind::Image, "fraAjuda", 360, 6240, 252, 372},
    {"Frame3D1", Kind::Frame, nullptr, 120, 480, 5532, 6612, "Escolha o tópico", kFrameFont, kNavy},
    option(11, 732), option(10, 3852), option(8, 3372), option(7, 4212), option(5, 2052), option(6, 3252), option(9, 3492), option(4, 732), option(3, 1332), option(2, 972), option(1, 1812),
};
// clang-format on

// The colours the layout gives as system colours follow the desktop's scheme.
void desktopColours(QWidget* w, QPalette::ColorRole back,
                    QPalette::ColorRole text = QPalette::NoRole)
{
    // The application's palette is read, not the widget's own, because the widget inherits the
    // fixed grey that FormWindow sets on the window.
    const QPalette desktop = QApplication::palette(w);
    QPalette pal = w->palette();
    // Whatever role the colour comes from, it is stored as Window, the role a label or an option
    // button fills its background with.
    pal.setColor(QPalette::Window, desktop.color(back));
    // With NoRole the text colour stays as built, which is how the options keep the blue of their
    // rows.
    if (text != QPalette::NoRole)
        pal.setColor(QPalette::WindowText, desktop.color(text));
    w->setPalette(pal);
    // Without this a child widget paints no background of its own and the frame behind would show
    // through.
    w->setAutoFillBackground(true);
}

void setFontSize(QWidget* w, double points)
{
    // Starting from the widget's current font keeps its family, weight and letter spacing; only
    // the size changes.
    QFont font = w->font();
    font.setPointSizeF(points);
    w->setFont(font);
}

} // namespace

// The span points at a constant array with static storage, so it stays valid after the call and
// needs no window to exist.
std::span<const ControlSpec> frmAjuda::layoutTable()
{
    return kLayout;
}

// The controls are built first, then looked up, then wired, since the handlers use the member
// pointers. No topic is shown here; showInitial() selects the first one.
frmAjuda::frmAjuda(Navigator& navigator) : FormWindow(WindowId::Ajuda, navigator)
{
    setObjectName(QStringLiteral("frmAjuda"));
    setWindowTitle(QStringLiteral("T A L U M O  -  Ajuda"));
    setAccessibleName(QStringLiteral("TALUMO - Ajuda")); // read as words, not letter by letter
    setFont(fontFor(kWindowFont, kWindowFont));
    // The bounds in twips include the frame, which the base class takes off. As showInitial()
    // opens the window maximized, they matter once the user restores it.
    setRestoredBounds(876, 3108, 9216, 5136);

    const Controls c = buildLayout(interior(), kLayout, kWindowFont);
    Frame3D1 = c.get<SSFrame>("Frame3D1");
    fraAjuda = c.get<SSFrame>("fraAjuda");
    lblAjuda = c.get<Label>("lblAjuda");
    imgAjuda = c.get<ImageBox>("imgAjuda");
    lblUtiliza = c.get<Label>("lblUtiliza");
    pnlProb = c.get<SSPanel>("pnlProb");
    pnlFLD = c.get<SSPanel>("pnlFLD");
    pnlLC = c.get<SSPanel>("pnlLC");
    // These are the numbers the layout table has for lblRot; the array's other slots get no label.
    for (const int k : {0, 1, 5, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27})
        lblRot[static_cast<std::size_t>(k)] = c.get<Label>("lblRot", k);
    Label1 = c.get<Label>("Label1");
    Label2 = c.get<Label>("Label2");
    Label3 = c.get<Label>("Label3");
    Label4 = c.get<Label>("Label4");
    Label5 = c.get<Label>("Label5");
    Line1 = c.get<LineWidget>("Line1");

    // The desktop's window colours, those of a text box, not of the dialog face.
    desktopColours(lblAjuda, QPalette::Base, QPalette::Text);

    for (int k = 1; k <= 11; ++k) {
        auto* o = c.get<QRadioButton>("optAjuda", k);
        optAjuda[static_cast<std::size_t>(k)] = o;
        desktopColours(o, QPalette::Button); // an option button's default background
        // The window watches its options for focus, so that eventFilter() can select one that is
        // reached without a click.
        o->installEventFilter(this);
        // A click (mouse, Space, arrow keys, click()) reports pressed, toggled if the option was
        // not selected, released and clicked: it shows the topic once, at clicked, even when the
        // option was already selected. A toggle outside a click (setChecked) shows it at once.
        connect(o, &QRadioButton::pressed, this, [this, k] { pressed_ = k; });
        // Released comes after toggled and before clicked, so the mark covers just the toggle
        // inside a click. A press dragged off the option also ends here, without a clicked, and
        // leaves no mark behind.
        connect(o, &QRadioButton::released, this, [this] { pressed_ = 0; });
        connect(o, &QRadioButton::toggled, this, [this, k](bool on) {
            // The option that loses the selection reports toggled too, with `on` false, and must
            // not bring its topic back. Clicking 2 while 1 is selected gives false for 1 and true
            // for 2 with pressed_ at 2; both are ignored, and clicked then shows topic 2. After
            // setChecked() on 2, pressed_ is 0 and the topic shows here.
            if (on && pressed_ != k)
                mostrarTopico(k);
        });
        connect(o, &QRadioButton::clicked, this, [this, k] { mostrarTopico(k); });
    }
    // Tab order otherwise follows creation, and the table lists the options out of order (11, 10,
    // 8 ...). Each step links k to k + 1, hence the end at 10.
    for (int k = 1; k < 11; ++k)
        setTabOrder(optAjuda[static_cast<std::size_t>(k)],
                    optAjuda[static_cast<std::size_t>(k) + 1]);
    buildMenus();
}

void frmAjuda::buildMenus()
{
    mnuArquivo = addMenu("mnuArquivo", "&Arquivo");
    // This runs the same sair() that option 11 reaches through mostrarTopico().
    mnuSair = addItem(mnuArquivo, "mnuSair", "Sai&r", &frmAjuda::sair);
    mnuAjuda = addMenu("mnuAjuda", "Aj&uda");
    mnuSobre = addItem(mnuAjuda, "mnuSobre", "&Sobre", &frmAjuda::sobre);
}

void frmAjuda::showInitial()
{
    // Shown first, since a widget in a hidden window cannot take the focus yet. The Tab reason
    // below counts as placed in eventFilter(), so the focus may already select option 1.
    showMaximized();
    // The focus goes to the first option, and an option that receives the focus is selected.
    optAjuda[1]->setFocus(Qt::TabFocusReason);
    // If the window is not active yet, the focus event comes later, perhaps with a reason the
    // filter ignores, so the option is clicked here. The test avoids showing the topic twice.
    if (!optAjuda[1]->isChecked())
        optAjuda[1]->click();
}

bool frmAjuda::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // A mouse press is followed by its click; the window's own activation and the return
        // from a menu give the focus back to the option that had it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool placed = reason != Qt::MouseFocusReason &&
                            reason != Qt::ActiveWindowFocusReason &&
                            reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason;
        auto* o = qobject_cast<QRadioButton*>(watched);
        // An option already selected is left alone, so focus returning to it does not rebuild its
        // topic.
        if (placed && o && !o->isChecked())
            o->click();
    }
    // The event is passed on, not consumed: the option still needs it to show that it has the
    // focus.
    return FormWindow::eventFilter(watched, event);
}

void frmAjuda::mostrarTopico(int k)
{
    // Everything a topic can show is hidden first, so topics may follow each other in any order.
    // The labels inside the panels go with their panel.
    for (QWidget* w :
         std::initializer_list<QWidget*>{pnlProb, pnlFLD, imgAjuda, lblAjuda, pnlLC, lblUtiliza})
        w->setVisible(false);
    // The measurements share one arrangement, set here, and the switch fills it in. The label is
    // placed anew each time because topics 5 and 9 move it; it ends at 1080 + 972 = 2052, just
    // above the picture at 2160.
    if (k >= 1 && k <= kMeasurementCount) {
        imgAjuda->setGeometry(pxRect(720, 2160, 4212, 3852));
        setFontSize(lblAjuda, 9.6);
        lblAjuda->setGeometry(pxRect(1440, 1080, 2772, 972));
        imgAjuda->setVisible(true);
        lblAjuda->setVisible(true);
    }
    // Option 11 closes the window. The test also keeps numbers outside 1 to 10 away from kTopics,
    // whose last title is null and must not reach setTitle().
    if (k < 1 || k > 10) {
        sair();
        return;
    }
    fraAjuda->setTitle(QString::fromUtf8(kTopics[static_cast<std::size_t>(k)].title));
    switch (k) {
    case 1:
    case 2:
    case 3:
    case 4:
        imgAjuda->setPicture(navigator().figure(k));
        lblAjuda->setCaption(QString::fromUtf8(help::kDefinitions[static_cast<std::size_t>(k)]));
        break;
    case 5:
        // Topics 5 and 9 lie outside the measurement block, so they place, fill and show the label
        // themselves. Here it is centred: 480 + 4572 leaves 480 of the frame's 5532.
        lblAjuda->setGeometry(pxRect(480, 3000, 4572, 492));
        setFontSize(lblAjuda, 9.6);
        lblAjuda->setCaption(QString::fromUtf8(help::kLogit.view()));
        lblAjuda->setVisible(true);
        break;
    case 6:
        // The table leaves this panel at 4920, where its width of 2052 would run to 6972, past the
        // frame's 5532. Moved to 1500 it ends at 3552. The panels of topics 7 and 8 are brought
        // inside the same way.
        pnlProb->setGeometry(pxRect(1500, 3000, 2052, 972));
        pnlProb->setVisible(true);
        break;
    case 7:
        pnlFLD->setGeometry(pxRect(360, 2280, 4692, 1812));
        pnlFLD->setVisible(true);
        break;
    case 8:
        pnlLC->setGeometry(pxRect(840, 1080, 3372, 3852));
        pnlLC->setVisible(true);
        break;
    case 9:
        lblAjuda->setGeometry(pxRect(960, 1560, 3372, 2292));
        setFontSize(lblAjuda, 9.6);
        lblAjuda->setCaption(QString::fromUtf8(help::kObjective.view()));
        lblAjuda->setVisible(true);
        break;
    case 10:
        // The text was set from the layout table, so the label only has to be placed and shown.
        lblUtiliza->setGeometry(pxRect(360, 1200, 4932, 4332));
        lblUtiliza->setVisible(true);
        break;
    }
}

// Closing goes through the navigator by window id, so the menu item and option 11 take one path.
void frmAjuda::sair()
{
    navigator().close(WindowId::Ajuda);
}

void frmAjuda::sobre()
{
    navigator().showAbout();
}

} // namespace talumo::windows
