// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <span>
#include <vector>

class QRadioButton;

namespace talumo::windows {

// Makes option buttons one stop in the Tab order, as a classic option group is: the Tab key,
// forwards or backwards, enters the group on its selected option (on the first while none is
// selected). Qt alone makes every option a stop, and its arrow keys select the option they move
// to only when they start from the selected one; entered this way, they always do.
class OptionGroup : public QObject {
public:
    OptionGroup(std::span<QRadioButton* const> options, QObject* parent);

private:
    void updateTabStop();
    std::vector<QRadioButton*> options_;
};

} // namespace talumo::windows
