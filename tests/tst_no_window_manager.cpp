// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Under an X server with no window manager nobody else moves the keyboard when a window closes.
// The keys here are real key events of the X server (XTEST), which it delivers to the window
// that has its input focus, the pointer kept off every window. Also what only an X server has:
// the selection, pasted with the middle button.
#include "support/window_fixture.h"

#include "app/desktop_operations.h"
#include "app/window_manager.h"
#include "windows/frm_ajuda.h"
#include "windows/frm_resultados.h"

#include <QClipboard>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

// What the main window's four entries hold, in order.
QStringList entriesOf(const frmTalumo& main)
{
    QStringList out;
    for (int k = 1; k <= talumo::kMeasurementCount; ++k)
        out << main.txtPFSB[static_cast<std::size_t>(k)]->text();
    return out;
}

// A second client of the X server that types and reads where the server sends the keys.
class XKeyboard {
public:
    XKeyboard() : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_setup_t* setup = xcb_get_setup(c_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        min_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, min_, static_cast<uint8_t>(count)), nullptr);
        if (!map)
            return;
        perCode_ = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
        std::free(map);
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
        ok_ = xtest && xtest->present;
    }
    ~XKeyboard() { xcb_disconnect(c_); }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool ok() const { return ok_; }

    // Poses as a window manager that can maximize windows, as the root window's properties
    // announce one, or stops posing.
    void poseAsWindowManager(bool on)
    {
        const auto atom = [this](const char* name) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr);
            const xcb_atom_t a = r ? r->atom : 0;
            std::free(r);
            return a;
        };
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const xcb_atom_t supported = atom("_NET_SUPPORTED");
        if (!on) {
            xcb_delete_property(c_, root_, check);
            xcb_delete_property(c_, root_, supported);
            focus();
            return;
        }
        const xcb_window_t wm = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, wm, root_, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const xcb_window_t w : {root_, wm})
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, check, XCB_ATOM_WINDOW, 32, 1, &wm);
        const xcb_atom_t states[] = {atom("_NET_WM_STATE"), atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                     atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, supported, XCB_ATOM_ATOM, 32, 3,
                            states);
        focus();
    }

    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t* r =
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const xcb_window_t w = r ? r->focus : XCB_NONE;
        std::free(r);
        return w;
    }

    void movePointer(QPoint to)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            static_cast<int16_t>(to.x()), static_cast<int16_t>(to.y()), 0);
        focus(); // a round trip: the server has done it
    }

    void click(uint8_t button)
    {
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        focus();
    }

    // The notation of the in-process keyboard: characters, '\r' for Enter, "{Alt+U}".
    void type(const QString& script)
    {
        for (qsizetype i = 0; i < script.size(); ++i) {
            QKeyCombination k;
            if (script.at(i) == QLatin1Char('{')) {
                const qsizetype end = script.indexOf(QLatin1Char('}'), i);
                k = QKeySequence::fromString(script.mid(i + 1, end - i - 1),
                                             QKeySequence::PortableText)[0];
                i = end;
            } else {
                k = script.at(i) == QLatin1Char('\r')
                        ? QKeyCombination(Qt::Key_Return)
                        : QKeyCombination(static_cast<Qt::Key>(script.at(i).toUpper().unicode()));
            }
            const bool alt = k.keyboardModifiers() & Qt::AltModifier;
            if (alt)
                key(0xffe9, true); // Alt_L
            key(keysym(k.key()), true);
            key(keysym(k.key()), false);
            if (alt)
                key(0xffe9, false);
        }
        focus();
    }

private:
    static xcb_keysym_t keysym(Qt::Key k)
    {
        switch (k) {
        case Qt::Key_Return:
            return 0xff0d;
        case Qt::Key_Down:
            return 0xff54;
        case Qt::Key_Escape:
            return 0xff1b;
        default:
            return k >= Qt::Key_A && k <= Qt::Key_Z ? static_cast<xcb_keysym_t>(k - Qt::Key_A + 'a')
                                                    : static_cast<xcb_keysym_t>(k);
        }
    }
    void key(xcb_keysym_t sym, bool press)
    {
        for (std::size_t i = 0; i < keysyms_.size(); ++i) {
            if (keysyms_[i] == sym) {
                const auto code = static_cast<uint8_t>(min_ + i / perCode_);
                xcb_test_fake_input(c_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code,
                                    XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no key for keysym %1").arg(sym, 0, 16)));
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_NONE;
    uint8_t min_ = 0;
    std::size_t perCode_ = 1;
    std::vector<xcb_keysym_t> keysyms_;
    bool ok_ = false;
};

} // namespace

class NoWindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { f.reset(); }
    void cleanup();

    void closedWindowLeavesTheKeyboardToTheOther_data();
    void closedWindowLeavesTheKeyboardToTheOther();
    void burstOfKeys_data();
    void burstOfKeys();
    void burstThroughAMessageBox_data();
    void burstThroughAMessageBox();
    void middleButtonPastesTheTypedForm();
    void commandsWithinTheScreen();
    void windowManagerRecognized();

private:
    bool hasXFocus(const QWidget* w) { return x->focus() == static_cast<xcb_window_t>(w->winId()); }
    WindowFixture f;
    std::unique_ptr<XKeyboard> x;
};

void NoWindowManagerTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server without a window manager: run it through tests/run_bare_x");
    prepareForTests(*qApp);
    x = std::make_unique<XKeyboard>();
    if (!x->ok())
        QSKIP("the X server offers no XTEST extension to type with");
    // Off every window: a key is then delivered by the input focus alone.
    x->movePointer(QGuiApplication::primaryScreen()->geometry().bottomRight());
}

void NoWindowManagerTest::cleanup()
{
    x->movePointer(QGuiApplication::primaryScreen()->geometry().bottomRight());
}

void NoWindowManagerTest::closedWindowLeavesTheKeyboardToTheOther_data()
{
    QTest::addColumn<bool>("fromResults"); // opened from the results instead of the main window
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");

    const QString tenDown = QStringLiteral("{Down}").repeated(10);
    QTest::newRow("help left through its last topic") << false << "{Alt+U}a" << tenDown;
    QTest::newRow("help closed by its Sair") << false << "{Alt+U}a"
                                             << "{Alt+A}r";
    QTest::newRow("About box closed by OK") << false << "{Alt+U}s"
                                            << "{Alt+O}";
    // In the results Alt+U is also "Contin&uação...": their help item is chosen by code.
    QTest::newRow("help opened from the results gives them the keyboard back")
        << true << "" << tenDown;
}

void NoWindowManagerTest::closedWindowLeavesTheKeyboardToTheOther()
{
    QFETCH(bool, fromResults);
    QFETCH(QString, open);
    QFETCH(QString, close);

    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    QTRY_VERIFY(hasXFocus(&main));
    QWidget* back = &main;
    if (fromResults) {
        f.fill({"34", "41", "93", "122"});
        x->type(QStringLiteral("{Alt+C}"));
        back = &f.registry->resultados();
        QTRY_VERIFY(hasXFocus(back));
    }

    if (fromResults)
        f.registry->resultados().mnuAjuda->trigger();
    x->type(open);
    QTRY_VERIFY(QApplication::activeWindow() != back);
    const QPointer<QWidget> opened = QApplication::activeWindow();
    QTRY_VERIFY(hasXFocus(opened));
    x->type(close);
    QTRY_VERIFY(!opened || !opened->isVisible()); // closed windows are deleted

    QTRY_VERIFY(hasXFocus(back));
    if (back == &main) {
        x->type(QStringLiteral("34"));
        QTRY_COMPARE(main.txtPFSB[1]->text(), QStringLiteral("34"));
    }
}

// Keys sent in one burst reach the server before the program has handled the first of them: the
// server gives them all to the window that had the focus, whatever the commands among them do.
void NoWindowManagerTest::burstOfKeys_data()
{
    QTest::addColumn<bool>("onPage2");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("Calcular, then a key")
        << false << "34\r41\r93\r122{Alt+C}5" << QStringList{"34", "41", "93", "122"};
    QTest::newRow("Calcular Novamente, then the next skull")
        << true << "{Alt+C}36.5\r41" << QStringList{"36.5", "41", "", ""};
    QTest::newRow("Limpar, then a key") << false << "34{Alt+L}12" << QStringList{"12", "", "", ""};
}

void NoWindowManagerTest::burstOfKeys()
{
    QFETCH(bool, onPage2);
    QFETCH(QString, keys);
    QFETCH(QStringList, entries);

    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    QTRY_VERIFY(hasXFocus(&main));
    if (onPage2) {
        f.calculate({"34", "41", "93", "122"});
        f.registry->resultados().cmdContinuacao->click();
        QTRY_VERIFY(hasXFocus(&f.registry->resultados()));
    }
    x->type(keys);
    QTRY_COMPARE(entriesOf(main), entries);
    // Nothing more arrives later.
    WindowFixture::settle();
    QCOMPARE(entriesOf(main), entries);
}

// The desktop's own message boxes, answered in the same burst as the key that opened them and
// followed by the next keys: the answer acts at once and the keys after it land in the entry the
// answer puts the caret in.
void NoWindowManagerTest::burstThroughAMessageBox_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("later"); // typed once the box is gone and the program is idle
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("exit question, Alt+N") << "{Alt+R}{Alt+N}89"
                                          << "" << QStringList{"89", "", "", ""};
    QTest::newRow("exit question, N") << "{Alt+R}n89"
                                      << "" << QStringList{"89", "", "", ""};
    QTest::newRow("exit question, Escape") << "{Alt+R}{Escape}89"
                                           << "" << QStringList{"89", "", "", ""};
    QTest::newRow("exit question from the third entry") << "34\r41\r{Alt+R}{Alt+N}89"
                                                        << "" << QStringList{"3489", "41", "", ""};
    QTest::newRow("missing entry, Enter") << "{Alt+C}\r12"
                                          << "" << QStringList{"12", "", "", ""};
    QTest::newRow("missing entry, Escape") << "{Alt+C}{Escape}12"
                                           << "" << QStringList{"12", "", "", ""};
    QTest::newRow("missing second entry, from the third")
        << "34\r\r93{Alt+C}\r41"
        << "" << QStringList{"34", "41", "93", ""};
    QTest::newRow("two boxes in a row") << "{Alt+C}\r{Alt+R}{Alt+N}5"
                                        << "" << QStringList{"5", "", "", ""};
    // After the box the window system must give the keyboard back to the window below.
    QTest::newRow("exit question, digits later") << "{Alt+R}{Alt+N}"
                                                 << "89" << QStringList{"89", "", "", ""};
    QTest::newRow("missing second entry, digits later")
        << "34\r\r93{Alt+C}\r"
        << "41" << QStringList{"34", "41", "93", ""};
}

void NoWindowManagerTest::burstThroughAMessageBox()
{
    QFETCH(QString, keys);
    QFETCH(QString, later);
    QFETCH(QStringList, entries);

    f.registry.reset(); // one program only: this one, with the desktop's boxes
    DesktopOperations desktop;
    WindowRegistry registry(desktop);
    registry.start();
    registry.entrada().cmdEntra->click();
    frmTalumo& main = registry.talumo();
    QTRY_VERIFY(hasXFocus(&main));
    // A box the keys left open is closed once the comparison below has given up, so that the
    // test fails instead of waiting for an answer.
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    rescue.start(std::chrono::seconds(6));
    x->type(keys);
    if (!later.isEmpty()) {
        QTRY_VERIFY(!QApplication::activeModalWidget() && hasXFocus(&main));
        WindowFixture::settle();
        x->type(later);
    }
    QTRY_COMPARE(entriesOf(main), entries);
    WindowFixture::settle();
    QCOMPARE(entriesOf(main), entries);
    QVERIFY(!registry.ended());
    QVERIFY(!QApplication::activeModalWidget());
}

// The selection an X server keeps besides the clipboard, pasted with the middle button.
void NoWindowManagerTest::middleButtonPastesTheTypedForm()
{
    f.enterProgram();
    QLineEdit* box = f.registry->talumo().txtPFSB[2];
    QTRY_VERIFY(hasXFocus(box->window()));
    QGuiApplication::clipboard()->setText(QStringLiteral("\u200B\uFF13\uFF14.5\n"),
                                          QClipboard::Selection);
    x->movePointer(box->mapToGlobal(box->rect().center()));
    x->click(2);
    QTRY_COMPARE(box->text(), QStringLiteral("34.5"));
}

// Nothing maximizes a window here: the program gives the main window and the results the
// screen's area itself, so the buttons at their bottom are on the screen and inside the window.
void NoWindowManagerTest::commandsWithinTheScreen()
{
    const auto within = [](QWidget* button) {
        const QRect shown(button->mapToGlobal(QPoint()), button->size());
        const QWidget* window = button->window();
        const QRect inWindow(window->mapToGlobal(QPoint()), window->size());
        return button->isVisible() && inWindow.contains(shown) &&
               window->screen()->geometry().contains(shown);
    };
    f.enterProgram();
    frmTalumo& main = f.registry->talumo();
    QTRY_VERIFY(hasXFocus(&main));
    for (QWidget* button :
         {static_cast<QWidget*>(main.cmdCalcular), static_cast<QWidget*>(main.cmdLimpar),
          static_cast<QWidget*>(main.cmdSair)})
        QTRY_VERIFY2(within(button), qPrintable(button->objectName()));
    f.calculate({"34", "41", "93", "122"});
    frmResultados& results = f.registry->resultados();
    QTRY_VERIFY(hasXFocus(&results));
    for (QWidget* button :
         {static_cast<QWidget*>(results.cmdContinuacao), static_cast<QWidget*>(results.cmdCalcNov),
          static_cast<QWidget*>(results.cmdSair)})
        QTRY_VERIFY2(within(button), qPrintable(button->objectName()));
}

// The program leaves maximizing to a window manager that says it can.
void NoWindowManagerTest::windowManagerRecognized()
{
    QVERIFY(!windowsCanBeMaximized());
    x->poseAsWindowManager(true);
    const bool recognized = windowsCanBeMaximized();
    x->poseAsWindowManager(false);
    QVERIFY(recognized);
    QVERIFY(!windowsCanBeMaximized());
}

QTEST_MAIN(NoWindowManagerTest)
#include "tst_no_window_manager.moc"
