#pragma once
// Puts every text of a window and its children into the current language: captions, labels,
// button and action texts, hints, group and menu titles, tab texts, list and combo items and
// column titles. The first pass keeps each text as its message id, and every later pass
// translates from that id again, so a window switches languages any number of times and a
// second pass in the same language changes nothing. A text that the program has replaced since
// the last pass becomes the new message id. What the user types (edit contents) is never touched.
class QObject;

void TranslateComponent(QObject* root);

// Leaves the object's own texts as they are (lists of names, user data); its children are
// translated as usual.
void IgnoreTranslation(QObject* object);
