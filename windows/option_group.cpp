// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/option_group.h"

#include <QRadioButton>

#include <algorithm>

namespace talumo::windows {

OptionGroup::OptionGroup(std::span<QRadioButton* const> options, QObject* parent)
    : QObject(parent), options_(options.begin(), options.end())
{
    for (QRadioButton* o : options_)
        connect(o, &QRadioButton::toggled, this, &OptionGroup::updateTabStop);
    updateTabStop();
}

void OptionGroup::updateTabStop()
{
    const auto selected = std::find_if(options_.begin(), options_.end(),
                                       [](const QRadioButton* o) { return o->isChecked(); });
    const QRadioButton* stop = selected != options_.end() ? *selected : options_.front();
    // The others still take the focus from the mouse and from the arrow keys.
    for (QRadioButton* o : options_)
        o->setFocusPolicy(o == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace talumo::windows
