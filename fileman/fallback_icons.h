#pragma once
// Icons drawn by the program itself, for a desktop whose icon theme has none (or no theme at
// all, as in a headless run). They need a running QGuiApplication.
#include <QIcon>

QIcon DrawnFileIcon();
QIcon DrawnFolderIcon();
