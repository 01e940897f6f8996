#pragma once
// Lets QIcon::fromTheme find the freedesktop icon themes (/usr/share/icons and the user's) also
// where no desktop set them up, as on a bare X server or the offscreen platform: the user's theme
// stays first, hicolor stands in for a missing one, and Adwaita fills in what a theme lacks.
// Runs once; later calls do nothing.
void UseFreedesktopIconThemes();
