// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floors for start-up: a bare Qt Widgets program that shows one window of the
// opening window's size and ends, as talumo-bench-startup does, once that window is painted and
// the event loop has come round (bench/first_paint.h).
//   talumo-bench-floor          the empty window
//   talumo-bench-floor --text   the same window with one line in each of the five faces the
//                               opening window draws, as it draws them: the floor of a window
//                               that shows text (the font list, five font engines, the glyphs)
#include "first_paint.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstring>

namespace {

// The installed faces the opening window's layout names come to (windows/faces.cpp), at its
// sizes, weights and slants, with the hinting the windows ask for.
struct Face {
    const char* family;
    double points;
    bool bold;
    bool italic;
};

constexpr Face kFaces[] = {
    {"Liberation Sans", 7.8, false, false}, // the command button and the window's own face
    {"Liberation Serif", 10.8, true, false}, {"Liberation Sans", 7.8, true, true},
    {"Liberation Sans", 10.8, true, true},   {"Liberation Mono", 10.8, true, true},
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
            font.setBold(face.bold);
            font.setItalic(face.italic);
            font.setHintingPreference(QFont::PreferVerticalHinting);
            line->setFont(font);
            line->move(8, top);
            top += 32;
        }
    }

    FirstPaint painted;
    painted.arm(QStringLiteral("floor"), endAtFirstFrame);
    window.show();
    return QApplication::exec();
}
