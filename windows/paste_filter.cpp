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

#include <algorithm>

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

QStringList typedFields(const QString& pasted)
{
    const auto blank = [](const QStringList& fields) {
        return std::all_of(fields.begin(), fields.end(),
                           [](const QString& f) { return f.trimmed().isEmpty(); });
    };
    QStringList fields{QString()};
    QStringList first; // the first line, kept when no line holds more than blanks
    bool firstEnded = false;
    for (const char32_t c : pasted.toUcs4()) {
        if (c == '\t') {
            fields.append(QString());
        } else if (!isLineBreak(c)) {
            if (const char32_t typed = typedCharacter(c))
                fields.last().append(QString::fromUcs4(&typed, 1));
        } else {
            if (!blank(fields))
                return fields;
            if (!firstEnded) {
                first = fields;
                firstEnded = true;
            }
            fields = {QString()};
        }
    }
    return firstEnded && blank(fields) ? first : fields;
}

QString typedForm(const QString& pasted)
{
    return typedFields(pasted).constFirst();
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

// Pastes `text` as the entry box's own paste commands do: its first field in place of the
// selection; the fields after it go to the entries that follow.
void PasteFilter::paste(const QString& text)
{
    if (edit_->isReadOnly())
        return;
    const QStringList fields = typedFields(text);
    const qsizetype room =
        edit_->maxLength() - (edit_->text().size() - edit_->selectedText().size());
    const QString typed = wholeCharacters(fields.constFirst(), room);
    if (!typed.isEmpty() || edit_->hasSelectedText())
        edit_->insert(typed);
    passOnRest(fields);
}

void PasteFilter::passOnRest(QStringList fields)
{
    // A row copied with a tab after its last value has an empty field there: not a value.
    while (fields.size() > 1 && fields.constLast().trimmed().isEmpty())
        fields.removeLast();
    if (fields.size() > 1)
        emit followingFields(fields.mid(1));
}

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
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            paste(clipboard->text());
            return true;
        }
        // Shift+F10 opens the box's menu, as the Menu key does, at the caret.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            const QPoint at = edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, edit_->mapToGlobal(at));
            QCoreApplication::sendEvent(edit_, &menu);
            return true;
        }
        break;
    }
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
                        [this, clipboard] { paste(clipboard->text()); });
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
            paste(clipboard->text(QClipboard::Selection));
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
        const QStringList fields = typedFields(text);
        const QString typed =
            wholeCharacters(fields.constFirst(), edit_->maxLength() - edit_->text().size());
        if (typed == text)
            break;
        QMimeData data;
        data.setText(typed);
        QDropEvent copy(drop->position(), drop->possibleActions(), &data, drop->buttons(),
                        drop->modifiers());
        QCoreApplication::sendEvent(edit_, &copy);
        drop->setDropAction(copy.dropAction());
        drop->setAccepted(copy.isAccepted());
        if (copy.isAccepted())
            passOnRest(fields);
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace talumo::windows
