#pragma once
// Zoom In and Zoom Out over a table of percentages, shared by the image and PDF viewers. From a
// table position the step is to the neighbouring entry, staying at either end; from a free
// percentage (a fit, or the start: index -1) it goes to the nearest entry beyond it, or to the
// end of the table when there is none.
#include <span>

int ZoomInIndex(std::span<const int> table, int index, int percent);
int ZoomOutIndex(std::span<const int> table, int index, int percent);
