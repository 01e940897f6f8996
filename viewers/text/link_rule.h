#pragma once
// Which links of a document may be handed to the desktop: web pages (http, https, and an
// address starting "www.", taken as http) and mail addresses (mailto). Nothing else, so a link
// in a document can never start a program or open a file of this PC.
#include <QString>

bool IsOpenableLink(const QString& link);
// The link as the desktop gets it: "www." addresses with "http://" in front.
QString OpenableUrl(const QString& link);
