// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/figures.h"

#include <QResource>

#include <cstdint>
#include <cstring>

namespace talumo::windows {

namespace {

// The header of a stored image: a mark that also reads wrongly on a machine of the other byte
// order, then the width and the height; the pixels follow, row by row, 32 bits each as QImage
// holds them in memory.
constexpr std::uint32_t kMark = 0x54464731; // "TFG1"
struct Header {
    std::uint32_t mark;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t reserved;
};
constexpr qsizetype kHeaderSize = sizeof(Header);

} // namespace

QString prerenderedPath(const QString& resource, QSize pixels)
{
    // ":/figures/figure1.svg" at 121 x 113 is ":/prerendered/121x113/figures/figure1.svg".
    QString path = QStringLiteral(":/prerendered/%1x%2/").arg(pixels.width()).arg(pixels.height());
    path += resource.startsWith(QLatin1String(":/")) ? resource.mid(2) : resource;
    return path;
}

QByteArray encodePrerendered(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Header header{kMark, static_cast<std::uint32_t>(pixels.width()),
                        static_cast<std::uint32_t>(pixels.height()), 0};
    QByteArray data(reinterpret_cast<const char*>(&header), kHeaderSize);
    const qsizetype rowBytes = qsizetype{pixels.width()} * 4;
    for (int y = 0; y < pixels.height(); ++y)
        data.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    return data;
}

QImage decodePrerendered(const QByteArray& data, QSize pixels)
{
    Header header{};
    if (data.size() < kHeaderSize)
        return {};
    std::memcpy(&header, data.constData(), kHeaderSize);
    const qsizetype rowBytes = qsizetype{pixels.width()} * 4;
    if (header.mark != kMark || header.width != static_cast<std::uint32_t>(pixels.width()) ||
        header.height != static_cast<std::uint32_t>(pixels.height()) ||
        data.size() != kHeaderSize + rowBytes * pixels.height())
        return {};
    return QImage(reinterpret_cast<const uchar*>(data.constData() + kHeaderSize), pixels.width(),
                  pixels.height(), rowBytes, QImage::Format_ARGB32_Premultiplied);
}

QImage prerenderedImage(const QString& resource, QSize pixels)
{
    const QResource stored(prerenderedPath(resource, pixels));
    if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression) {
        // Read in place: the program's own data lasts as long as the program. QImage reads its
        // pixels as 32-bit words, and the resource compiler aligns nothing, so a stored image
        // that happens to sit off the word boundary is copied.
        QImage image =
            decodePrerendered(QByteArray::fromRawData(reinterpret_cast<const char*>(stored.data()),
                                                      static_cast<qsizetype>(stored.size())),
                              pixels);
        if (!image.isNull())
            return reinterpret_cast<quintptr>(image.constBits()) % alignof(quint32) == 0
                       ? image
                       : image.copy();
    } else if (stored.isValid()) {
        const QByteArray data = stored.uncompressedData();
        const QImage image = decodePrerendered(data, pixels);
        if (!image.isNull())
            return image.copy(); // detached from `data`, which ends here
    }
    return {};
}

} // namespace talumo::windows
