// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/form_window.h"

#include "windows/classic_style.h"
#include "windows/layout.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace talumo::windows {

namespace {

// The classic sizable frame: four pixels each side and a 19-pixel title bar.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;

} // namespace

FormWindow::FormWindow(WindowId id, Navigator& navigator)
    : id_(id), navigator_(navigator), interior_(new QWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    interior_->setObjectName(QStringLiteral("interior"));
    setCentralWidget(interior_);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setAutoFillBackground(true);
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}

void FormWindow::setRestoredBounds(int left, int top, int width, int height)
{
    move(px(left), px(top));
    resize(px(width) - kFrameWidth, px(height) - kFrameHeight);
}

QMenu* FormWindow::addMenu(const char* name, const char* text)
{
    // The menu bar and its menus in the system face, not the window's own font.
    menuBar()->setFont(classic::systemFont());
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(text));
    menu->setObjectName(QString::fromLatin1(name));
    menu->setFont(classic::systemFont());
    return menu;
}

void FormWindow::addSeparator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

} // namespace talumo::windows
