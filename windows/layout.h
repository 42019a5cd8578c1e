// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/constants.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <span>

namespace talumo::windows {

// Each window describes its controls as a table of ControlSpec rows, in creation order, with
// positions in twips relative to the parent's interior; one builder turns any table into widgets.

constexpr int kTwipsPerPixel = 15; // 1440 twips per inch at 96 dpi; high-DPI scaling does the rest

constexpr int px(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}
constexpr QRect pxRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

enum class Kind { Frame, Panel, Command, Label, Text, Option, Image, Line };

// A face as the layout names it ("MS Serif" ...); start-up maps these to installed metric twins.
struct FontSpec {
    const char* family = nullptr; // nullptr: the window's font
    double points = 0;
    bool bold = true;
    bool italic = false;
};

inline constexpr std::int32_t kNoColour = -1;
inline constexpr std::int32_t kGrey = 0xC0C0C0;
inline constexpr std::int32_t kBlack = 0x000000;
inline constexpr std::int32_t kWhite = 0xFFFFFF;
inline constexpr std::int32_t kNavy = 0x000080;
inline constexpr std::int32_t kBlue = 0x0000C0;

enum Flag : unsigned {
    kNone = 0,
    kAutoSize = 1u << 0, // the label takes the size of its text, keeping its left and top edges
    kWordWrap = 1u << 1,
    kCentred = 1u << 2,
    kNoFocus = 1u << 3,
    kOneCharFocus = 1u << 4,
};

struct ControlSpec {
    const char* name; // the object name: "txtPFSB(1)", "cmdCalcular" ...
    Kind kind;
    const char* parent;           // nullptr: the window's interior
    int left, top, width, height; // twips; for a Line: x1, y1, x2, y2
    const char* text = "";        // caption or text (UTF-8); for an Image, the figure's resource
    FontSpec font = {};
    std::int32_t fore = kNoColour; // #RRGGBB
    std::int32_t back = kNoColour;
    unsigned flags = kNone;
    int maxLength = 0; // text boxes: the most characters that can be typed
};

// The female or male limits of measurement k as the limit tables show them, for layout rows.
constexpr const char* shownLimits(int k, bool female)
{
    const auto& l = talumo::kReference.limits[static_cast<std::size_t>(k)];
    return (female ? l.femaleShown : l.maleShown).data();
}

// The widgets a table produced, found by object name. A name that the table lacks, or that names
// a control of another kind, is a fault of the program: it throws std::logic_error in every
// build rather than hand a null pointer to the window being built.
class Controls {
public:
    template <class T> T* get(const char* name) const
    {
        auto* w = qobject_cast<T*>(byName_.value(QString::fromLatin1(name)));
        if (!w)
            noSuchControl(name, T::staticMetaObject.className());
        return w;
    }
    // Element `index` of a control array: "txtPFSB", 1 is "txtPFSB(1)".
    template <class T> T* get(const char* name, int index) const
    {
        return get<T>(
            QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index).toLatin1().constData());
    }
    void add(const QString& name, QWidget* w) { byName_.insert(name, w); }

private:
    [[noreturn]] static void noSuchControl(const char* name, const char* kind);
    QHash<QString, QWidget*> byName_;
};

// Builds the rows into `interior`; `windowFont` is the font of rows that name none.
Controls buildLayout(QWidget* interior, std::span<const ControlSpec> rows,
                     const FontSpec& windowFont);

QFont fontFor(const FontSpec& wanted, const FontSpec& windowFont);
void setColours(QWidget* w, std::int32_t fore, std::int32_t back);

} // namespace talumo::windows
