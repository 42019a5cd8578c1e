// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floor for start-up: a bare Qt Widgets program that shows one empty window of the
// opening window's size and leaves, as talumo-bench-startup does, once that window is painted
// and the event loop has come round.
//   talumo-bench-floor          the empty window
//   talumo-bench-floor --text   the same window with one line in each of the five faces the
//                               opening window draws (a reference: what text alone costs)
#include "first_paint.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstring>

namespace {

struct Face {
    const char* family;
    double points;
    bool italic;
};

constexpr Face kFaces[] = {
    {"Liberation Serif", 10.8, false}, {"Liberation Sans", 7.8, false},
    {"Liberation Sans", 7.8, true},    {"Liberation Sans", 10.8, true},
    {"Liberation Mono", 10.8, true},
};

} // namespace

int main(int argc, char* argv[])
{
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;

    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("floor"));
    window.resize(559, 373);
    if (text) {
        int top = 8;
        for (const Face& face : kFaces) {
            auto* line = new QLabel(QStringLiteral("TESE DE DOUTORADO: Desenvolvido por"), &window);
            QFont font(QString::fromLatin1(face.family));
            font.setPointSizeF(face.points);
            font.setBold(true);
            font.setItalic(face.italic);
            line->setFont(font);
            line->move(8, top);
            top += 32;
        }
    }

    FirstPaint painted;
    painted.arm(QStringLiteral("floor"), [] { QCoreApplication::exit(0); });
    window.show();
    return QApplication::exec();
}
