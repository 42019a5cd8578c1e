// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/registry.h"

#include "app/startup.h"
#include "app/window_manager.h"
#include "windows/controls.h"
#include "windows/faces.h"
#include "windows/frm_ajuda.h"
#include "windows/frm_entrada.h"
#include "windows/frm_resultados.h"
#include "windows/frm_talumo.h"
#include "windows/layout.h"
#include "windows/operations.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

#include <functional>
#include <utility>

namespace talumo::app {

using namespace talumo::windows;

namespace {

std::size_t slot(WindowId id)
{
    return static_cast<std::size_t>(id);
}

// Loads the font of every control of `window`: the font list, the fallback faces and the font
// engines, which the first paint would load otherwise. Called once the window has been asked for
// on screen, this runs while the window system maps it, and the paint, which waits for the
// window to be exposed, finds them ready.
void loadFaces(const QWidget& window)
{
    QFontMetrics(window.font()).height();
    for (const QWidget* w : window.findChildren<QWidget*>())
        QFontMetrics(w->font()).height();
}

// The faces a layout table names, loaded ahead of the window that will be built from it.
void loadFaces(std::span<const ControlSpec> rows)
{
    for (const ControlSpec& row : rows) {
        if (row.font.family)
            QFontMetrics(fontFor(row.font, row.font)).height();
    }
}

// What the other windows need and the opening window does not: the carried faces it does not
// draw in, and Qt's own texts in Portuguese.
void readyForOtherWindows()
{
    installOtherFaces();
    loadQtTexts();
}

// What the main window would load first, a few milliseconds: what every window but the opening
// one needs, the faces its layout names (font engines and fallback faces) and the image plug-ins
// through which Qt reads the picture of its menu bar's extension button.
void loadAheadOfMainWindow()
{
    readyForOtherWindows();
    loadFaces(frmTalumo::layoutTable());
    QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
}

// Runs `then` once the window it watches has been painted and the event loop has come round,
// that is after its first complete frame; not at all if the window goes first.
class AfterFirstFrame final : public QObject {
public:
    AfterFirstFrame(QWidget& window, std::function<void()> then)
        : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                then_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

WindowRegistry::WindowRegistry(Operations& operations, QObject* parent)
    : QObject(parent), operations_(operations)
{
}

WindowRegistry::~WindowRegistry()
{
    for (QPointer<FormWindow>& w : windows_) {
        if (w) {
            w->disconnect(this);
            delete w;
        }
    }
}

void WindowRegistry::start()
{
    show(WindowId::Entrada);
    // While the user reads the opening window, what entering the main window would load first
    // is loaded, so that entering does not wait for it; the window itself is built only when
    // entered.
    new AfterFirstFrame(*windows_[slot(WindowId::Entrada)], loadAheadOfMainWindow);
}

FormWindow* WindowRegistry::create(WindowId id)
{
    if (id != WindowId::Entrada)
        readyForOtherWindows(); // before the window's fonts are resolved, as it is built
    FormWindow* w = nullptr;
    switch (id) {
    case WindowId::Entrada:
        w = new frmEntrada(*this);
        break;
    case WindowId::Talumo:
        w = new frmTalumo(*this);
        break;
    case WindowId::Resultados:
        w = new frmResultados(*this);
        break;
    case WindowId::Ajuda:
        w = new frmAjuda(*this);
        break;
    }
    windows_[slot(id)] = w;
    connect(w, &FormWindow::closed, this, [this, w] { forget(w); });
    w->load();
    return w;
}

FormWindow& WindowRegistry::access(WindowId id)
{
    FormWindow* w = windows_[slot(id)];
    return w ? *w : *create(id);
}

frmEntrada& WindowRegistry::entrada()
{
    return static_cast<frmEntrada&>(access(WindowId::Entrada));
}
frmTalumo& WindowRegistry::talumo()
{
    return static_cast<frmTalumo&>(access(WindowId::Talumo));
}
frmResultados& WindowRegistry::resultados()
{
    return static_cast<frmResultados&>(access(WindowId::Resultados));
}
frmAjuda& WindowRegistry::ajuda()
{
    return static_cast<frmAjuda&>(access(WindowId::Ajuda));
}

void WindowRegistry::show(WindowId id)
{
    FormWindow& w = access(id);
    if (!w.isVisible()) {
        w.showInitial();
        maximizeWhereNothingElseDoes(w);
        loadFaces(w);
    }
    w.raise();
    keyboard_.activate(&w);
}

void WindowRegistry::close(WindowId id)
{
    if (FormWindow* w = windows_[slot(id)])
        w->close();
}

void WindowRegistry::focus(QWidget* control)
{
    auto* w = qobject_cast<FormWindow*>(control->window());
    if (w && !w->isVisible())
        show(w->id());
    keyboard_.focus(control);
}

Picture WindowRegistry::figure(int k)
{
    return entrada().figure(k);
}

void WindowRegistry::publishResults(const talumo::EstimationResult& result)
{
    resultados().publish(result);
}

void WindowRegistry::clearResultMeasurements()
{
    resultados().clearMeasurements();
}

void WindowRegistry::clearEntries()
{
    talumo().clearEntries();
}

void WindowRegistry::showMainWindow()
{
    show(WindowId::Talumo);
    focus(talumo().txtPFSB[1]);
}

void WindowRegistry::showAbout()
{
    show(WindowId::Entrada);
    entrada().setMode(frmEntrada::Mode::About);
}

FormWindow* WindowRegistry::existing(WindowId id) const
{
    return windows_[slot(id)];
}

bool WindowRegistry::isShown(WindowId id) const
{
    const FormWindow* w = existing(id);
    return w && w->isVisible();
}

void WindowRegistry::forget(FormWindow* window)
{
    keyboard_.closing(window);
    for (QPointer<FormWindow>& w : windows_) {
        if (w == window)
            w = nullptr;
    }
    // Checked once the closing action has run all its steps: it may show another window.
    QMetaObject::invokeMethod(this, &WindowRegistry::endIfNothingOnScreen, Qt::QueuedConnection);
}

void WindowRegistry::endIfNothingOnScreen()
{
    if (ended_)
        return;
    for (const QPointer<FormWindow>& w : windows_) {
        if (w && w->isVisible())
            return;
    }
    endProgram();
}

void WindowRegistry::endProgram()
{
    if (ended_)
        return;
    ended_ = true;
    for (QPointer<FormWindow>& w : windows_) {
        if (w) {
            w->disconnect(this);
            w->hide();
            w->deleteLater();
            w = nullptr;
        }
    }
    emit programEnded();
    operations_.quit();
}

} // namespace talumo::app
