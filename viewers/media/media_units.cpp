/*
 * Converts playing times and volumes for the media player.
 */
#include "viewers/media/media_units.h"

#include <QtGlobal>
#include <cmath>

QString FormatDuration(int seconds) {
  // Negative times show as 00:00:00.
  seconds = qMax(0, seconds);
  return QString::asprintf("%2.2d:%2.2d:%2.2d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

int VolumeToDirectShow(int position) {
  if (position <= 0) return -10000;
  return static_cast<int>(std::trunc(2000.0 * std::log10(qMin(position, 100) / 100.0)));
}

float DirectShowToLinear(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= -10000) return 0.0f;
  // Values above 0 count as full volume; -602 gives about 0.5, undoing VolumeToDirectShow(50).
  return static_cast<float>(std::pow(10.0, qMin(hundredthsOfDecibel, 0) / 2000.0));
}
