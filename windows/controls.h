// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controls the windows are built from: the bevelled frame, panel and command button, a label
// that can size itself to its caption, an image box that stretches a vector picture, and a line.
// The 3-D controls derive from the standard widgets, so keyboard handling, access keys and
// accessibility come with them.

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace talumo::windows {

// A run of this many spaces or more in a word-wrapped caption starts a new line: the captions
// use such runs to fill the rest of a line, which only works with the faces they were spaced
// for, not with the installed ones; a line break gives the same lines with any face.
inline constexpr int kLineBreakRun = 13;
QString breakLongRuns(const QString& caption);

class SSFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit SSFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class SSPanel : public QFrame {
    Q_OBJECT
public:
    explicit SSPanel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

class SSCommand : public QPushButton {
    Q_OBJECT
public:
    explicit SSCommand(QWidget* parent = nullptr);

protected:
    // An access key clicks the button at once, and Enter presses a focused button, as Space does.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A label whose caption is kept as written; with word wrap on, long runs of spaces become line
// breaks on screen. With AutoSize on it takes the size of its text and keeps its left and top.
// Of a fixed size, a caption that ends in a dot leader ("ORIENTADOR.....:") shows as many dots
// as fill the label, its colon at the right edge, as the layout's face put it.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    void setWrapping(bool on);
    // The least height AutoSize gives: that of a line in the face the layout was drawn in,
    // which is taller than the installed face's line.
    void setLineHeight(int pixels);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fit();
    void fillLeader();
    QString caption_;
    bool autoSize_ = false;
    int lineHeight_ = 0;
};

// A picture held by its vector source; every image box that shows it renders it afresh at its
// own size and pixel ratio, so a stretched figure stays sharp.
class Picture {
public:
    Picture() = default;
    Picture(QString resource, QSize nativeSize) : resource_(std::move(resource)), size_(nativeSize)
    {
    }

    bool isNull() const { return resource_.isEmpty(); }
    QString resource() const { return resource_; }
    QSize nativeSize() const { return size_; }
    friend bool operator==(const Picture&, const Picture&) = default;

private:
    QString resource_;
    QSize size_;
};

// Stretches its picture to its own size, whatever the picture's proportions.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    ~ImageBox() override;

    Picture picture() const { return picture_; }
    void setPicture(const Picture& picture);
    // The picture as it is shown, at the box's pixel size; null when there is none.
    QImage rendered() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap renderAt(QSize pixels, qreal ratio) const;
    Picture picture_;
    mutable QPixmap cache_;
};

// A straight line between two points of its parent, drawn one pixel wide.
class LineWidget : public QWidget {
    Q_OBJECT
public:
    explicit LineWidget(QWidget* parent = nullptr);
    void setEnds(QPoint from, QPoint to);
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_, to_;
};

} // namespace talumo::windows
