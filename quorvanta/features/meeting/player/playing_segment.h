#pragma once
// Which transcript segment is being played at a playback position.

#include <QList>

#include <optional>

#include "api/models/meeting.h"

// The first segment with start <= t < end; else the last segment that started at or before t (a
// pause keeps the previous segment); none before the first start. A missing start is 0 and a
// missing end equals the start.
std::optional<qsizetype> segmentForPosition(const QList<qv::Segment>& segments, double t);
