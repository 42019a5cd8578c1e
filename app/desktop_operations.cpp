// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_operations.h"

#include "app/focus_keeper.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QStyle>

namespace talumo::app {

namespace {

QMessageBox::Icon boxIcon(windows::Operations::Icon icon)
{
    return icon == windows::Operations::Icon::Question ? QMessageBox::Question
                                                       : QMessageBox::Warning;
}

// Qt sizes a message box by its text and buttons, so a long title is cut in the frame. The
// window manager draws the title in a face of its own (commonly the desktop's title face in bold)
// beside the window icon and three buttons: the box is made wide enough for all of them.
void makeRoomForTitle(QMessageBox& box)
{
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int frameButtons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + frameButtons;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
}

// A message box that answers as the windows' own buttons do: at once. The toolkit clicks a box's
// button some 100 ms after its access key (or its letter alone), and keys typed in that time are
// lost to the box. Here the access key, the letter, Enter (the focused button) and Escape (the
// escape button) click it while the key is handled, and the keys after it wait for the action
// the answer starts. The box takes the keyboard as soon as it is shown, not when the window
// system gets round to it; keys the window system still gives to the window below then reach
// the box as shortcuts of its own, which the toolkit tries before it drops a key of a window
// that a box blocks.
class AnswerBox final : public QMessageBox {
public:
    AnswerBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(icon, title, text, NoButton, parent)
    {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            connect(new QShortcut(key, this), &QShortcut::activated, this,
                    [this] { answer(focusedOrDefault()); });
        connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this,
                [this] { answer(escapeButton()); });
    }

    QPushButton* add(const QString& caption, ButtonRole role)
    {
        QPushButton* b = addButton(caption, role);
        b->installEventFilter(this);
        // The access key's letter alone answers too.
        if (const QKeySequence letter = QKeySequence::mnemonic(caption); !letter.isEmpty())
            connect(new QShortcut(letter[0].key(), this), &QShortcut::activated, this,
                    [this, b] { answer(b); });
        return b;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut &&
            !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            if (auto* b = qobject_cast<QAbstractButton*>(watched)) {
                answer(b);
                return true;
            }
        }
        return QMessageBox::eventFilter(watched, event);
    }

    // Keys given again after an earlier answer come as key presses, not as shortcuts.
    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        QAbstractButton* b = nullptr;
        if (mods == Qt::NoModifier &&
            (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
            b = focusedOrDefault();
        else if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape)
            b = escapeButton();
        else if (mods == Qt::NoModifier || mods == Qt::AltModifier)
            b = buttonFor(event->key());
        if (b)
            answer(b);
        else
            QMessageBox::keyPressEvent(event);
    }

private:
    QAbstractButton* focusedOrDefault() const
    {
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        return focused && buttons().contains(focused) ? focused : defaultButton();
    }

    QAbstractButton* buttonFor(int key) const
    {
        for (QAbstractButton* b : buttons()) {
            const QKeySequence letter = QKeySequence::mnemonic(b->text());
            if (!letter.isEmpty() && letter[0].key() == key)
                return b;
        }
        return nullptr;
    }

    void answer(QAbstractButton* b)
    {
        if (!b || !isVisible())
            return;
        holdKeys();
        b->click();
        // Keys after the answer are the asking window's: its shortcuts, for one.
        if (parentWidget())
            FocusKeeper::makeActive(parentWidget());
    }
};

// Shows the box until it is answered; the keys typed after the answer go on once the caller
// has acted on it.
void ask(AnswerBox& box)
{
    makeRoomForTitle(box);
    // What exec() does, with the keyboard taken at once once the box is on screen.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    FocusKeeper::makeActive(&box);
    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    answered.exec(QEventLoop::DialogExec);
    releaseHeldKeys();
}

} // namespace

void DesktopOperations::beep()
{
    QApplication::beep();
}

void DesktopOperations::message(QWidget* parent, const QString& text, const QString& title,
                                Icon icon)
{
    AnswerBox box(boxIcon(icon), title, text, parent);
    QPushButton* ok = box.add(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    ask(box);
}

bool DesktopOperations::askYesNo(QWidget* parent, const QString& text, const QString& title,
                                 Icon icon)
{
    AnswerBox box(boxIcon(icon), title, text, parent);
    QPushButton* yes = box.add(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.add(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    ask(box);
    return box.clickedButton() == yes;
}

void DesktopOperations::quit()
{
    QCoreApplication::quit();
}

} // namespace talumo::app
