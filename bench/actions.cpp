// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The user's actions, each timed from the click (or menu item) to the end of the first paint
// pass of the window it changes, in one process on the offscreen platform:
//   talumo-bench-actions [RUNS]   every action but entering, RUNS times each
//   talumo-bench-actions --enter  entering only: it happens once in a process, so bench/run
//                                 starts this many times and takes the median
// prints one line per action: name, runs, median, 90th percentile, slowest and first run (ms).
//
// The clock starts just before the handler runs and stops when the event loop comes round after
// the first paint event delivered to any widget of the target window (bench/first_paint.h), so
// the figure holds the handler, the layout, the window's creation where the action creates it,
// and the whole paint pass with the flush to the backing store. Between runs the posted work of
// the previous one (deletions, activation) is let run, outside the clock.
#include "first_paint.h"

#include "app/registry.h"
#include "app/startup.h"
#include "support/scripted_operations.h"
#include "windows/controls.h"
#include "windows/frm_ajuda.h"
#include "windows/frm_entrada.h"
#include "windows/frm_resultados.h"
#include "windows/frm_talumo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

constexpr int kWarmUp = 3;
constexpr int kTimeoutMs = 10000;
// A user sees the opening window before clicking it: about a quarter of a second is the quickest
// reaction to a picture. The program may work meanwhile, as it does for any user.
constexpr int kReactionMs = 250;

// Lets the event loop run for `ms` milliseconds.
void runLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class Timer {
public:
    // Milliseconds from `action` to the end of the next paint pass of the window `target`.
    double toPaint(const QString& target, const std::function<void()>& action)
    {
        settle();
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 elapsed = -1;
        painted_.arm(target, [&] {
            elapsed = clock.nsecsElapsed();
            loop.quit();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        clock.start();
        action();
        if (elapsed < 0) {
            guard.start(kTimeoutMs);
            loop.exec();
        }
        if (elapsed < 0) {
            std::fprintf(stderr, "no paint of %s after the action\n", qPrintable(target));
            std::exit(2);
        }
        return static_cast<double>(elapsed) / 1e6;
    }

private:
    FirstPaint painted_;
};

struct Figures {
    std::vector<double> runs;
    double first = 0;
};

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

void print(const char* name, const Figures& f)
{
    std::printf("%s\t%zu\t%.3f\t%.3f\t%.3f\t%.3f\n", name, f.runs.size(), percentile(f.runs, 0.5),
                percentile(f.runs, 0.9), percentile(f.runs, 1.0), f.first);
    std::fflush(stdout);
}

// Runs `prepare` (not timed) then the timed action, kWarmUp + runs times.
Figures measure(int runs, const std::function<void(int)>& prepare,
                const std::function<double(int)>& timed)
{
    Figures f;
    for (int i = 0; i < kWarmUp + runs; ++i) {
        prepare(i);
        const double ms = timed(i);
        if (i == 0)
            f.first = ms;
        if (i >= kWarmUp)
            f.runs.push_back(ms);
    }
    return f;
}

const QStringList kSkullA{QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("93"),
                          QStringLiteral("122")};
const QStringList kSkullB{QStringLiteral("36"), QStringLiteral("44"), QStringLiteral("98"),
                          QStringLiteral("128")};

void enter(frmTalumo& main, const QStringList& values)
{
    for (int k = 1; k <= 4; ++k)
        main.txtPFSB[static_cast<std::size_t>(k)]->setText(values.at(k - 1));
}

// The offscreen platform notes each window request it ignores (raise, size hints); the rest of
// the messages pass.
QtMessageHandler previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietHandler);
    const bool enteringOnly = argc > 1 && std::strcmp(argv[1], "--enter") == 0;
    const int runs = argc > 1 && !enteringOnly ? std::max(1, std::atoi(argv[1])) : 60;

    QApplication app(argc, argv);
    prepareApplication(app);
    ScriptedOperations ops;
    WindowRegistry r(ops);
    Timer timer;

    // Start-up and entering: the main window on screen, as after "&Click para Entrar", clicked
    // once the opening window has been on screen for a user's reaction time.
    timer.toPaint(QStringLiteral("frmEntrada"), [&] { r.start(); });
    runLoopFor(kReactionMs);
    const double entering =
        timer.toPaint(QStringLiteral("frmTalumo"), [&] { r.entrada().cmdEntra->click(); });
    if (enteringOnly) {
        print("Entrar, creates main window", {{entering}, entering});
        return 0;
    }
    frmTalumo& main = r.talumo();
    const QString results = QStringLiteral("frmResultados");
    const QString help = QStringLiteral("frmAjuda");
    const QString mainName = QStringLiteral("frmTalumo");

    print("Calcular, creates results",
          measure(
              runs,
              [&](int i) {
                  r.close(WindowId::Resultados);
                  settle();
                  enter(main, i % 2 ? kSkullB : kSkullA);
              },
              [&](int) { return timer.toPaint(results, [&] { main.cmdCalcular->click(); }); }));

    // The results window stays; each run calculates another skull, so its texts change.
    print("Calcular, results open",
          measure(
              runs, [&](int i) { enter(main, i % 2 ? kSkullB : kSkullA); },
              [&](int) { return timer.toPaint(results, [&] { main.cmdCalcular->click(); }); }));

    print("Continuacao, page 2",
          measure(
              runs,
              [&](int i) {
                  enter(main, i % 2 ? kSkullB : kSkullA);
                  timer.toPaint(results, [&] { main.cmdCalcular->click(); }); // back to page 1
              },
              [&](int) {
                  return timer.toPaint(results, [&] { r.resultados().cmdContinuacao->click(); });
              }));

    // Each run opens the help window afresh, from the main window's menu, on topic 1.
    print("Ajuda, creates help",
          measure(
              runs,
              [&](int) {
                  r.close(WindowId::Ajuda);
                  settle();
              },
              [&](int) { return timer.toPaint(help, [&] { main.mnuAjuda->trigger(); }); }));

    // Topic switches in the help window, by option clicks: the four figure topics, then the six
    // of text and formulas, each switch from another topic.
    if (!r.isShown(WindowId::Ajuda))
        r.show(WindowId::Ajuda);
    const auto topic = [&](int first, int count) {
        return [&, first, count](int i) {
            const auto k = static_cast<std::size_t>(first + i % count);
            return timer.toPaint(help, [&] { r.ajuda().optAjuda[k]->click(); });
        };
    };
    const auto away = [&](int other) {
        return [&, other](int) {
            timer.toPaint(help,
                          [&] { r.ajuda().optAjuda[static_cast<std::size_t>(other)]->click(); });
        };
    };
    print("help topic with figure", measure(runs, away(9), topic(1, 4)));
    print("help topic of text", measure(runs, away(1), topic(5, 6)));
    r.close(WindowId::Ajuda);
    settle();

    // The figure viewer of the main window: each click shows another figure.
    r.show(WindowId::Talumo);
    print("figure option, main window",
          measure(
              runs, [](int) {},
              [&](int i) {
                  const auto k = static_cast<std::size_t>(1 + (i + 1) % 4);
                  return timer.toPaint(mainName, [&] { main.optPFSB[k]->click(); });
              }));
    return 0;
}
