// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/operations.h"

#include <QList>
#include <QString>

// Answers message boxes from a script and records every call, so tests never wait on a modal
// loop. A question without a scripted answer gets "Não" and is recorded; the window tests'
// cleanup (WindowFixture::verifyNoUnexpectedQuestion) fails on it.
class ScriptedOperations final : public talumo::windows::Operations {
public:
    struct Box {
        QString text;
        QString title;
        Icon icon;
        bool question;
    };

    void beep() override { ++beeps; }
    void message(QWidget*, const QString& text, const QString& title, Icon icon) override
    {
        boxes.append({text, title, icon, false});
    }
    bool askYesNo(QWidget*, const QString& text, const QString& title, Icon icon) override
    {
        boxes.append({text, title, icon, true});
        if (answers.isEmpty()) {
            unexpectedQuestions.append(text);
            return false;
        }
        return answers.takeFirst();
    }
    void quit() override { ++quits; }

    int beeps = 0;
    int quits = 0;
    QList<Box> boxes;
    QList<bool> answers; // the answers to the next Yes/No questions, in order
    QStringList unexpectedQuestions;
};
