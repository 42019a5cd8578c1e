// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The carried faces on Linux, where the toolkit finds faces through fontconfig.
#include "faces/carried_faces.h"

#include <QtGui/qpa/qplatformfontdatabase.h>
#include <fontconfig/fontconfig.h>

#include <mutex>

namespace talumo::faces {

namespace {

// The families of the files in ":/faces".
constexpr const char* kHiddenDesktopFamilies =
    R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><selectfont><rejectfont>
<pattern><patelt name="family"><string>Liberation Sans</string></patelt></pattern>
<pattern><patelt name="family"><string>Liberation Serif</string></patelt></pattern>
<pattern><patelt name="family"><string>Liberation Mono</string></patelt></pattern>
</rejectfont></selectfont></fontconfig>
)";

std::once_flag configurationRead;

} // namespace

void readFontConfiguration()
{
    std::call_once(configurationRead, [] {
        // The desktop's configuration files, then the rule, then the font folders under it. The
        // toolkit asks fontconfig for its current configuration, which this becomes.
        FcConfig* config = FcInitLoadConfig();
        if (config == nullptr) {
            FcInit(); // the toolkit's own way, with the desktop's copies
            return;
        }
        if (!FcConfigParseAndLoadFromMemory(
                config, reinterpret_cast<const FcChar8*>(kHiddenDesktopFamilies), FcTrue) ||
            !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
            FcConfigDestroy(config);
            FcInit();
            return;
        }
        FcConfigDestroy(config); // the current configuration keeps its own reference
    });
}

void drawFamilyAs(const QString& name, const QString& carried)
{
    // Another name of the family, as fontconfig's own other names of a face are: the font finds
    // the carried face under the name it asks for. A substitution (QFont::insertSubstitution)
    // would draw the same, but the toolkit first looks for the family it does not find, and then
    // lists every fallback face of the name and of its substitute through fontconfig, eagerly,
    // for every face and slant: a quarter of the work of the opening window's fonts.
    QPlatformFontDatabase::registerAliasToFontFamily(carried, name);
}

} // namespace talumo::faces
