// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a window asks of the others. A window includes no other window: it names the window it
// wants by its WindowId, or asks for one of the few things that live in another window (the
// figures, the results, the main window's entries, the About box). The application answers:
// the window registry, the one place that knows all four windows.

#include "windows/window_id.h"

class QWidget;
namespace talumo {
struct EstimationResult;
}

namespace talumo::windows {

class Operations;
class Picture;

class Navigator {
public:
    // Shows the window, creating it if it is absent, and brings it to the front.
    virtual void show(WindowId id) = 0;
    // Closes the window, which destroys it; nothing happens when it is absent.
    virtual void close(WindowId id) = 0;
    // Gives a control the keyboard focus and makes its window the active one; a window that is
    // not on screen is shown first.
    virtual void focus(QWidget* control) = 0;

    // Figure k, 1 to 4, from the opening window, which holds the figures.
    virtual Picture figure(int k) = 0;
    // The results window: a calculation shown on its first page and brought to the front, or
    // the measurements it shows emptied.
    virtual void publishResults(const talumo::EstimationResult& result) = 0;
    virtual void clearResultMeasurements() = 0;
    // The main window: its four entries emptied, in order, and the caret put in the first; or
    // the window shown with the caret in its first entry.
    virtual void clearEntries() = 0;
    virtual void showMainWindow() = 0;
    // The opening window on screen as the About box, whose button only closes it.
    virtual void showAbout() = 0;

    // Ends the program at once: every window leaves the screen and nothing further runs.
    virtual void endProgram() = 0;
    virtual Operations& operations() const = 0;

protected:
    ~Navigator() = default;
};

} // namespace talumo::windows
