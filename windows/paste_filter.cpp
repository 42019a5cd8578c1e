// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/paste_filter.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBoundaryFinder>

namespace talumo::windows {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFullWidthFirst = 0xFF01, kFullWidthLast = 0xFF5E; // '!' .. '~'
constexpr char32_t kFullWidthOffset = 0xFF01 - 0x21;

bool isLineBreak(char32_t c)
{
    return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
           QChar::category(c) == QChar::Separator_Line ||
           QChar::category(c) == QChar::Separator_Paragraph;
}

// A character as it could have been typed; 0 when none could.
char32_t typedCharacter(char32_t c)
{
    if (c >= kFullWidthFirst && c <= kFullWidthLast)
        return c - kFullWidthOffset;
    switch (QChar::category(c)) {
    case QChar::Number_DecimalDigit:
        return static_cast<char32_t>('0' + QChar::digitValue(c));
    case QChar::Separator_Space:
        return ' ';
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return 0;
    default:
        return c == kReplacement ? 0 : c;
    }
}

} // namespace

QString typedForm(const QString& pasted)
{
    QString line;
    QString first; // the first line, kept when no line holds more than blanks
    bool firstEnded = false;
    for (const char32_t c : pasted.toUcs4()) {
        if (!isLineBreak(c)) {
            if (const char32_t typed = typedCharacter(c))
                line.append(QString::fromUcs4(&typed, 1));
            continue;
        }
        if (!line.trimmed().isEmpty())
            return line;
        if (!firstEnded) {
            first = line;
            firstEnded = true;
        }
        line.clear();
    }
    return firstEnded && line.trimmed().isEmpty() ? first : line;
}

QString wholeCharacters(const QString& text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    if (room <= 0)
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(static_cast<int>(room));
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(graphemes.position());
}

namespace {

// Pastes `text` as the entry box's own paste commands do: in place of the selection.
void paste(QLineEdit* edit, const QString& text)
{
    if (edit->isReadOnly())
        return;
    const qsizetype room = edit->maxLength() - (edit->text().size() - edit->selectedText().size());
    const QString typed = wholeCharacters(typedForm(text), room);
    if (!typed.isEmpty() || edit->hasSelectedText())
        edit->insert(typed);
}

} // namespace

PasteFilter::PasteFilter(QLineEdit* edit) : QObject(edit), edit_(edit)
{
    edit->installEventFilter(this);
}

bool PasteFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_)
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            paste(edit_, clipboard->text());
            return true;
        }
        break;
    case QEvent::ContextMenu: {
        // The box's own menu, its paste item (the one that names the paste key) going through
        // here instead.
        QMenu* menu = edit_->createStandardContextMenu();
        const QString pasteKey =
            QLatin1Char('\t') +
            QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* a : menu->actions()) {
            if (a->text().endsWith(pasteKey)) {
                disconnect(a, &QAction::triggered, edit_, nullptr);
                connect(a, &QAction::triggered, edit_,
                        [edit = edit_, clipboard] { paste(edit, clipboard->text()); });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where the press put the cursor.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            clipboard->supportsSelection()) {
            edit_->deselect();
            paste(edit_, clipboard->text(QClipboard::Selection));
            return true;
        }
        break;
    case QEvent::Drop: {
        // Text dragged from elsewhere is dropped as its typed form, cut to the room left (the
        // drop goes in beside the selection, not in its place); a move within the box keeps its
        // own text. The drop sent on holds text that needs nothing more and passes here.
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == edit_ || !drop->mimeData()->hasText())
            break;
        const QString text = drop->mimeData()->text();
        const QString typed =
            wholeCharacters(typedForm(text), edit_->maxLength() - edit_->text().size());
        if (typed == text)
            break;
        QMimeData data;
        data.setText(typed);
        QDropEvent copy(drop->position(), drop->possibleActions(), &data, drop->buttons(),
                        drop->modifiers());
        QCoreApplication::sendEvent(edit_, &copy);
        drop->setDropAction(copy.dropAction());
        drop->setAccepted(copy.isAccepted());
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace talumo::windows
