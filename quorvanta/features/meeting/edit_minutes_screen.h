#pragma once
// The minutes editor.

#include <QJsonObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the editor of `minutes` (the minutes on display) of meeting `meetingId`; completes with
// the saved minutes, or none when the user left without saving.
QCoro::Task<std::optional<QJsonObject>> openEditMinutesScreen(Navigator* navigator, QString meetingId,
                                                              QJsonObject minutes);
