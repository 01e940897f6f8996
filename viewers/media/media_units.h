#pragma once
// The media player's numbers: the time label's "hh:mm:ss" and the volume bar's scale. Volumes
// are kept in hundredths of a decibel (-10000 silent, 0 full), as the player's settings have
// always been, and turned into Qt's linear 0..1 only at the audio output.
#include <QString>

// "%2.2d:%2.2d:%2.2d" of whole seconds: 187 gives "00:03:07".
QString FormatDuration(int seconds);
// The bar's 0..100 in hundredths of a decibel: 0 silent (-10000), else 2000 × log10(p / 100)
// truncated toward zero (50 gives -602).
int VolumeToDirectShow(int position);
// Hundredths of a decibel as Qt's linear volume.
float DirectShowToLinear(int hundredthsOfDecibel);
