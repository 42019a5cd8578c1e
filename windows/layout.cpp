// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/layout.h"

#include "windows/controls.h"
#include "windows/faces.h"
#include "windows/paste_filter.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <stdexcept>
#include <string>

namespace talumo::windows {

void Controls::noSuchControl(const char* name, const char* kind)
{
    throw std::logic_error(std::string("the layout has no ") + kind + " named " + name);
}

QFont fontFor(const FontSpec& wanted, const FontSpec& windowFont)
{
    const FontSpec& f = wanted.family ? wanted : windowFont;
    return layoutFont(QString::fromLatin1(f.family),
                      wanted.points > 0 ? wanted.points : windowFont.points, f.bold, f.italic);
}

void setColours(QWidget* w, std::int32_t fore, std::int32_t back)
{
    // Text colours are never inherited from the container (a panel's white caption must not
    // make its entry box's text white): without a colour of its own a control takes the
    // desktop's text colour.
    QPalette pal = w->palette();
    const QPalette desktop = QApplication::palette(w);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, fore != kNoColour ? QColor::fromRgb(static_cast<QRgb>(fore))
                                             : desktop.color(role));
    if (back != kNoColour) {
        const QColor c = QColor::fromRgb(static_cast<QRgb>(back));
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, c);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

namespace {

// The parts of a control that keep the classic scheme whatever its layout colours: an option's
// circle is a white well with a black mark; an entry's sunken frame has the face as its inner
// light (the Windows style takes it from the window and button colours; the text stands on the
// base colour).
void classicParts(QWidget* w, Kind kind)
{
    if (kind != Kind::Option && kind != Kind::Text)
        return;
    QPalette pal = w->palette();
    if (kind == Kind::Option) {
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
    } else {
        for (const auto role : {QPalette::Window, QPalette::Button})
            pal.setColor(role, QApplication::palette(w).color(role));
    }
    w->setPalette(pal);
}

QWidget* create(const ControlSpec& row, QWidget* parent)
{
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case Kind::Frame: {
        auto* frame = new SSFrame(parent);
        frame->setTitle(text);
        return frame;
    }
    case Kind::Panel: {
        auto* panel = new SSPanel(parent);
        panel->setCaption(text);
        return panel;
    }
    case Kind::Command: {
        auto* command = new SSCommand(parent);
        command->setText(text);
        return command;
    }
    case Kind::Label: {
        auto* label = new Label(parent);
        if (row.flags & kCentred)
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWrapping(row.flags & kWordWrap);
        label->setCaption(text);
        return label;
    }
    case Kind::Text: {
        auto* edit = new QLineEdit(parent);
        edit->setText(text);
        if (row.maxLength > 0)
            edit->setMaxLength(row.maxLength);
        edit->setTextMargins(0, 0, 0, 0);
        // Text from the top, as a classic text box draws it, so a label beside it can share its
        // baseline.
        edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        new PasteFilter(edit);
        return edit;
    }
    case Kind::Option:
        return new QRadioButton(text, parent);
    case Kind::Image: {
        auto* image = new ImageBox(parent);
        if (!text.isEmpty())
            image->setPicture(Picture(text, {}));
        return image;
    }
    case Kind::Line:
        return new LineWidget(parent);
    }
    return nullptr;
}

} // namespace

Controls buildLayout(QWidget* interior, std::span<const ControlSpec> rows,
                     const FontSpec& windowFont)
{
    Controls controls;
    QHash<QString, std::int32_t> backs;
    for (const ControlSpec& row : rows) {
        QWidget* parent = row.parent ? controls.get<QWidget>(row.parent) : interior;
        QWidget* w = create(row, parent);
        const QString name = QString::fromLatin1(row.name);
        w->setObjectName(name);
        w->setFont(fontFor(row.font, windowFont));
        setColours(w, row.fore, row.back);
        classicParts(w, row.kind);
        backs.insert(name, row.back);
        // A label of its container's colour paints no background of its own, so it cannot
        // cover the container's bevel or a line it touches.
        if (row.kind == Kind::Label && row.parent && row.back != kNoColour &&
            backs.value(QString::fromLatin1(row.parent), kNoColour) == row.back)
            w->setAutoFillBackground(false);
        if (row.kind == Kind::Line)
            static_cast<LineWidget*>(w)->setEnds({px(row.left), px(row.top)},
                                                 {px(row.width), px(row.height)});
        else
            w->setGeometry(pxRect(row.left, row.top, row.width, row.height));
        // The installed faces are a little wider than the ones the layout was drawn with: an
        // option grows to show its whole caption rather than clip it.
        if (row.kind == Kind::Option && w->sizeHint().width() > w->width())
            w->resize(w->sizeHint().width(), w->height());
        if (auto* label = qobject_cast<Label*>(w)) {
            // The height an auto-sized row has is the height of a line in the layout's face.
            if (row.flags & kAutoSize)
                label->setLineHeight(px(row.height));
            label->setAutoSize(row.flags & kAutoSize);
        }
        if (row.flags & kNoFocus)
            w->setFocusPolicy(Qt::NoFocus);
        controls.add(name, w);
    }
    return controls;
}

} // namespace talumo::windows
