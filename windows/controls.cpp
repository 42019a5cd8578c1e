// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/controls.h"

#include "windows/device_pixels.h"
#include "windows/figures.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace talumo::windows {

QString breakLongRuns(const QString& caption)
{
    // A loop, not a regular expression: the expression engine alone would cost start-up a
    // fraction of a megabyte for this one rule.
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size();) {
        qsizetype end = i;
        while (end < caption.size() && caption[end] == QLatin1Char(' '))
            ++end;
        if (end - i >= kLineBreakRun) {
            out += QLatin1Char('\n');
        } else if (end > i) {
            out += QStringView(caption).sliced(i, end - i);
        } else {
            out += caption[i];
            ++end;
        }
        i = end;
    }
    return out;
}

namespace {

QPalette bevelPalette(QPalette pal)
{
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    return pal;
}

} // namespace

SSFrame::SSFrame(QWidget* parent) : QGroupBox(parent)
{
    setPalette(bevelPalette(palette()));
}

void SSFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = fm.height() / 2;
    {
        // An etched border: a dark rectangle with a light one inside, offset by a line.
        const DevicePixels d(p, rect().adjusted(0, top, 0, 0));
        const QColor dark = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        const QRect outer = d.rect();
        const QRect inner = outer.adjusted(0, 0, -d.unit(), -d.unit());
        d.bevelRing(outer, 0, light, light);
        d.bevelRing(inner, 0, dark, dark);
        d.bevelRing(inner, 1, light, QColor());
    }
    if (!title().isEmpty()) {
        const QString text = fm.elidedText(title(), Qt::ElideRight, width() - 16);
        QRect titleRect(8, 0, fm.horizontalAdvance(text) + 6, fm.height());
        p.fillRect(titleRect, palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(titleRect, Qt::AlignCenter | Qt::TextShowMnemonic, text);
    }
}

SSPanel::SSPanel(QWidget* parent) : QFrame(parent)
{
    setPalette(bevelPalette(palette()));
    setAutoFillBackground(true);
}

void SSPanel::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void SSPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, caption_);
    }
    const DevicePixels d(p, rect());
    d.bevelRing(d.rect(), 0, palette().color(QPalette::Light), palette().color(QPalette::Dark));
}

SSCommand::SSCommand(QWidget* parent) : QPushButton(parent)
{
    setPalette(bevelPalette(palette()));
    setFocusPolicy(Qt::StrongFocus);
}

bool SSCommand::event(QEvent* event)
{
    // The toolkit clicks a button some 100 ms after its access key, drawing it pressed in
    // between; keys typed in that time would be handled before the button's action. Clicked at
    // once, the action runs before the next key. An access key that several buttons share only
    // moves the focus, as before.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

void SSCommand::keyPressEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void SSCommand::paintEvent(QPaintEvent*)
{
    // Drawn by hand so the 3-D look does not depend on the desktop style: a face of the button
    // colour, a two-pixel raised (or, while pressed, sunken) bevel, the caption and a focus mark.
    QPainter p(this);
    const QPalette& pal = palette();
    const bool down = isDown();
    {
        const DevicePixels d(p, rect());
        p.fillRect(d.rect(), pal.color(QPalette::Button));
        // The outline covers the outermost pixels.
        d.bevelRing(d.rect(), 0, Qt::black, Qt::black);
        const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
        for (const int ring : {1, 2})
            d.bevelRing(d.rect(), ring, down ? dark : light, down ? light : dark);
        if (hasFocus()) {
            // The classic focus mark: every other pixel of a ring inside the bevel.
            const int t = d.unit();
            const QRect ring = d.rect().adjusted(4 * t, 4 * t, -4 * t, -4 * t);
            const int bottom = ring.bottom() - t + 1, right = ring.right() - t + 1;
            for (int x = ring.left(); x <= right; x += 2 * t) {
                p.fillRect(QRect(x, ring.top(), t, t), Qt::black);
                p.fillRect(QRect(x, bottom, t, t), Qt::black);
            }
            for (int y = ring.top(); y <= bottom; y += 2 * t) {
                p.fillRect(QRect(ring.left(), y, t, t), Qt::black);
                p.fillRect(QRect(right, y, t, t), Qt::black);
            }
        }
    }

    QRect textRect = rect().adjusted(3, 3, -3, -3);
    if (down)
        textRect.translate(1, 1);
    // A caption wider than the focus mark leaves room for (a screen pixel clear of it on each
    // side) is drawn with its letters closer, not across the mark.
    const qreal ratio = devicePixelRatioF();
    const qreal room = width() - 2 * 6 * DevicePixels::unitFor(ratio) / ratio;
    const int wide = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
    const qsizetype letters = QString(text()).remove(QLatin1Char('&')).size();
    if (wide > room && letters > 1) {
        QFont closer = font();
        closer.setLetterSpacing(QFont::AbsoluteSpacing,
                                closer.letterSpacing() - (wide - room) / qreal(letters - 1));
        p.setFont(closer);
    }
    if (isEnabled()) {
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    } else {
        // Engraved grey caption, as disabled 3-D buttons show it.
        p.setPen(Qt::white);
        p.drawText(textRect.translated(1, 1), Qt::AlignCenter | Qt::TextShowMnemonic, text());
        p.setPen(pal.color(QPalette::Dark));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
}

Label::Label(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void Label::setCaption(const QString& caption)
{
    caption_ = caption;
    setText(wordWrap() ? breakLongRuns(caption) : caption);
    fit();
    fillLeader();
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on) // the text as written, never a leader filled to an earlier size
        setText(wordWrap() ? breakLongRuns(caption_) : caption_);
    fit();
    fillLeader();
}

void Label::setWrapping(bool on)
{
    setWordWrap(on);
    setText(on ? breakLongRuns(caption_) : caption_);
    fit();
}

void Label::fit()
{
    if (!autoSize_)
        return;
    const QFontMetrics fm(font());
    const QSize textSize =
        wordWrap() ? fm.boundingRect(QRect(0, 0, width(), 10000), Qt::TextWordWrap, text()).size()
                   : QSize(fm.horizontalAdvance(text()), fm.height());
    resize(textSize.width() + 2 * margin(),
           std::max({textSize.height(), fm.height(), lineHeight_}) + 2 * margin());
}

void Label::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fillLeader();
}

void Label::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    fillLeader();
}

void Label::fillLeader()
{
    if (autoSize_ || wordWrap() || !caption_.endsWith(QLatin1String("..:")))
        return;
    setAlignment(Qt::AlignRight | (alignment() & Qt::AlignVertical_Mask));
    // Filled for the size and font the label is shown with: a hidden label is filled when it is
    // shown, not at every step of its layout.
    if (!isVisible())
        return;
    qsizetype start = caption_.size() - 1;
    while (start > 0 && caption_.at(start - 1) == QLatin1Char('.'))
        --start;
    const QString prefix = caption_.left(start);
    const QFontMetrics fm(font());
    const int room = contentsRect().width();
    const auto shown = [&prefix](qsizetype dots) {
        return prefix + QString(dots, QLatin1Char('.')) + QLatin1Char(':');
    };
    // The most dots that fit, guessed from the width of one and settled by measuring the leader
    // itself: each dot widens it, kerned or not.
    const int dot = fm.horizontalAdvance(QLatin1Char('.'));
    qsizetype dots = dot > 0 ? std::max(0, (room - fm.horizontalAdvance(shown(0))) / dot) : 0;
    while (dots > 0 && fm.horizontalAdvance(shown(dots)) > room)
        --dots;
    while (fm.horizontalAdvance(shown(dots + 1)) <= room)
        ++dots;
    setText(shown(std::max<qsizetype>(dots, 1)));
}

void Label::setLineHeight(int pixels)
{
    lineHeight_ = pixels;
    fit();
}

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

ImageBox::~ImageBox() = default;

void ImageBox::setPicture(const Picture& picture)
{
    if (picture == picture_)
        return;
    picture_ = picture;
    cache_ = QPixmap();
    update();
}

QPixmap ImageBox::renderAt(QSize pixels, qreal ratio) const
{
    QPixmap pixmap = QPixmap::fromImage(figureImage(picture_.resource(), pixels * ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QImage ImageBox::rendered() const
{
    if (picture_.isNull() || size().isEmpty())
        return {};
    return renderAt(size(), 1.0).toImage();
}

void ImageBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull() || size().isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    if (cache_.isNull() || cache_.deviceIndependentSize().toSize() != size() ||
        cache_.devicePixelRatio() != ratio)
        cache_ = renderAt(size(), ratio);
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::setEnds(QPoint from, QPoint to)
{
    from_ = from;
    to_ = to;
    // One pixel more across than the line: at a fractional scale a line of whole screen pixels
    // can be thicker than one logical pixel.
    const QRect box = QRect(from, to).normalized();
    setGeometry(box.adjusted(0, 0, 2, 2));
}

void LineWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor colour = palette().color(QPalette::WindowText);
    if (from_.x() != to_.x() && from_.y() != to_.y()) {
        p.setPen(QPen(colour, 1));
        p.drawLine(from_ - pos(), to_ - pos());
        return;
    }
    // Level or upright: from the first pixel to the last, in whole screen pixels.
    const QRect pixels = QRect(from_ - pos(), to_ - pos()).normalized();
    const DevicePixels d(p, pixels);
    QRect line = d.rect();
    if (from_.y() == to_.y())
        line.setHeight(d.unit());
    else
        line.setWidth(d.unit());
    p.fillRect(line, colour);
}

} // namespace talumo::windows
