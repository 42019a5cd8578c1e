// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLineEdit;

namespace talumo::windows {

// What a paste puts into an entry box is what could have been typed there. Text copied from
// elsewhere can look like a number and still read as 0: invisible format characters (zero-width
// space, direction marks and overrides, byte-order mark), control characters, characters that
// stand for undecodable bytes, or digits of another script.
//
// The typed form of a pasted text: only its first line that holds more than blanks (a paste of
// several lines is several values, and joined they would make another number), and of that line
// what comes before a tab, which separates values as a line break does (a row copied from a
// spreadsheet has a tab between its cells); every space
// character, the no-break space included, a plain space, leading ones too, as the reading rule
// takes typed spaces; the full-width forms of the ASCII characters as those characters, and
// every decimal digit of any script as its ASCII digit; format and control characters, and the
// replacement character of undecodable bytes, removed.
QString typedForm(const QString& pasted);

// The typed form of each tab-separated field of that first line, in order; one field when the
// line holds no tab.
QStringList typedFields(const QString& pasted);

// The first characters of `text` that fit in `room` UTF-16 units, never half of a character.
QString wholeCharacters(const QString& text, qsizetype room);

// Installed on an entry box, it opens the box's menu on Shift+F10 as on the Menu key, and every
// way of pasting (the paste keys, the context menu, the middle
// button's selection, text dropped from elsewhere) inserts the typed form of the text, cut to the
// room the box's maximum length leaves, in whole characters. The fields after the first are
// offered to the window, which fills the entries that follow (as typing a row with Tab between
// its values would).
class PasteFilter : public QObject {
    Q_OBJECT
public:
    explicit PasteFilter(QLineEdit* edit);

signals:
    // The typed forms of the second and later fields of a paste, once the first is in the box.
    void followingFields(const QStringList& fields);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paste(const QString& text);
    void passOnRest(QStringList fields);
    QLineEdit* edit_;
};

} // namespace talumo::windows
