// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_operations.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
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
    makeRoomForTitle(box);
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
    makeRoomForTitle(box);
    box.exec();
    return box.clickedButton() == yes;
}

void DesktopOperations::quit()
{
    QCoreApplication::quit();
}

} // namespace talumo::app
