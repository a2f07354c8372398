// Joins the pieces of a catalogue text with its inserted parameters into one new string.
#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

QString joinText(std::initializer_list<QStringView> pieces);
