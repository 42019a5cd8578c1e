// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_operations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace talumo::app {

namespace {

QMessageBox::Icon boxIcon(windows::Operations::Icon icon)
{
    return icon == windows::Operations::Icon::Question ? QMessageBox::Question
                                                       : QMessageBox::Warning;
}

} // namespace

void DesktopOperations::beep()
{
    QApplication::beep();
}

void DesktopOperations::message(QWidget* parent, const QString& text, const QString& title,
                                Icon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool DesktopOperations::askYesNo(QWidget* parent, const QString& text, const QString& title,
                                 Icon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void DesktopOperations::quit()
{
    QCoreApplication::quit();
}

} // namespace talumo::app
