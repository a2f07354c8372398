#pragma once
// "How it went": the service's read of a meeting's mood, shown in a sheet.

#include "api/models/meeting_answers.h"

class AppLocalizations;
class QWidget;

// The sheet's content for a vibe that is not too short to judge: the title, the tone and pace
// line, the one-line read, the evidence, the quote and the disclaimer.
QWidget* vibeContent(const qv::Vibe& vibe, const AppLocalizations& texts);
