#pragma once
// The self space as the service answers it: the notes to self and what was drawn from them.

#include <QJsonObject>
#include <QList>

#include "api/models/self_item.h"

namespace qv {

struct SelfSpace {
  int processing = 0;  // notes still being written up; a fraction is truncated, another kind reads as 0
  // Each list is empty when absent or not a list; an element that is not a map reads as an empty one.
  QList<SelfItem> todos;
  QList<SelfItem> reminders;
  QList<SelfItem> ideas;
  QList<SelfItem> decisions;
  QList<SelfTalk> talks;

  static SelfSpace fromJson(const QJsonObject& json);
};

}  // namespace qv
