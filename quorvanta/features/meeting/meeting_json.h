#pragma once
// Reading the loose JSON of a meeting's minutes and transcript: the text form of any value and
// numbers that may be missing.

#include <QJsonValue>
#include <QString>

// The text form of a value as the minutes' free-form fields are shown: a text as it is, a number
// in its shortest form, true/false, the empty text for null or a missing value, JSON for the rest.
QString jsonText(const QJsonValue& value);

// A number as a real, or `fallback` when the value is missing or not a number.
double jsonReal(const QJsonValue& value, double fallback = 0);
