// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "faces/carried_faces.h"
#include "talumo/version.h"
#include "windows/classic_style.h"
#include "windows/faces.h"
#include "windows/figures.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QPainter>
#include <QTranslator>

#include <optional>

namespace talumo::app {

namespace {

const QString kIconSvg = QStringLiteral(":/icons/talumo.svg");

// The program's icon. The sizes a window frame takes were drawn at build time by Qt's SVG icon
// engine (assets/CMakeLists.txt); other sizes and modes go to that engine, loaded (a plug-in,
// several renders) only when one is asked for. So the first window maps without either.
class ProgramIcon final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode == QIcon::Normal && state == QIcon::Off) {
            const QImage stored = windows::prerenderedImage(kIconSvg, size);
            if (!stored.isNull())
                return QPixmap::fromImage(stored);
        }
        return svg().pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        svg().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return size; // the drawing is square, as the SVG engine would say
    }
    QIconEngine* clone() const override { return new ProgramIcon; }
    QString key() const override { return QStringLiteral("talumo"); }

private:
    QIcon& svg()
    {
        if (!svg_)
            svg_.emplace(kIconSvg);
        return *svg_;
    }
    std::optional<QIcon> svg_;
};

} // namespace

FontSetUp::FontSetUp() : worker_(faces::readFontConfiguration) {}

FontSetUp::~FontSetUp()
{
    wait();
}

void FontSetUp::wait()
{
    if (worker_.joinable())
        worker_.join();
}

void prepareApplication(QApplication& app)
{
    windows::installLayoutFaces();
    windows::classic::apply();

    // The interface is Portuguese whatever the desktop's language, so Qt's own texts are too.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QStringLiteral("qtbase_pt_BR"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);

    QApplication::setApplicationName(QStringLiteral("TALUMO"));
    QApplication::setApplicationVersion(QString::fromUtf8(talumo::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("br.talumo.Talumo"));
    QApplication::setWindowIcon(QIcon(new ProgramIcon));
    // The registry decides when the program ends: hidden windows must not keep it alive, and
    // closing one window while an action shows another must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace talumo::app
