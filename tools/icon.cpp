// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon at build time, on the build machine, for what shows it outside the
// program:
//   talumo-icon SVG OUTPUT.png SIZE       one square PNG, for the desktop's fixed-size themes
//   talumo-icon SVG OUTPUT.ico SIZE...    the Windows icon file, one PNG image per size, in the
//                                         ICO container that the executable's resources,
//                                         Explorer and the installer read
// Each image is drawn as the window icon's SVG engine draws it (the pre-rendered icons of
// tools/prerender.cpp come from the same engine), so that every copy of the icon matches what the
// program shows.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

void appendLe16(QByteArray& out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void appendLe32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// Writes `bytes` to `path`: the exit status.
int write(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "talumo-icon: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SVG OUTPUT.png SIZE | SVG OUTPUT.ico SIZE...\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    const bool onePng = output.endsWith(QLatin1String(".png"));
    if (onePng ? argc != 4 : !output.endsWith(QLatin1String(".ico"))) {
        std::fprintf(stderr, "talumo-icon: %s: a .png takes one size, a .ico one or more\n",
                     argv[2]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // runs during the build, where there may be no display
    QGuiApplication app(argc, argv);
    const QIcon icon(QString::fromLocal8Bit(argv[1]));

    std::vector<QByteArray> images;
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 256) {
            std::fprintf(stderr, "talumo-icon: bad size %s (1 to 256)\n", argv[i]);
            return 2;
        }
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        QByteArray png;
        QBuffer buffer(&png);
        if (image.size() != QSize(size, size) || !buffer.open(QIODevice::WriteOnly) ||
            !image.save(&buffer, "PNG")) {
            std::fprintf(stderr, "talumo-icon: cannot draw %s at %d\n", argv[1], size);
            return 1;
        }
        images.push_back(png);
        sizes.push_back(size);
    }

    if (onePng)
        return write(output, images.front());

    // ICONDIR, then one ICONDIRENTRY per image (a width or height of 0 means 256), then the
    // images.
    QByteArray ico;
    appendLe16(ico, 0);
    appendLe16(ico, 1); // an icon, not a cursor
    appendLe16(ico, static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const char side = static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]);
        ico.append(side).append(side).append('\0').append('\0'); // no palette, reserved
        appendLe16(ico, 1);                                      // colour planes
        appendLe16(ico, 32);                                     // bits per pixel
        appendLe32(ico, static_cast<quint32>(images[i].size()));
        appendLe32(ico, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& png : images)
        ico.append(png);

    return write(output, ico);
}
