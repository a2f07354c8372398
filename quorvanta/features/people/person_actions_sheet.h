#pragma once
// What can be done with one person of the service, shared by every screen that shows people:
// the actions sheet (open their page, fix the name everywhere, add or change the e-mail address,
// remove them from a meeting), fixing a name (with the offer to combine two people of the same
// name) and editing the e-mail address.
//
// Each is bound to its anchor: once the anchor has gone it ends, and the caller's actions are not
// run (the address already sent is still written into the record).
//
//   co_await showPersonActions(this, person, [this] { return _search(); });
//   if (co_await editPersonEmail(this, person)) … person->email is the saved address …

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/bound_task.h"
#include "features/people/people_model.h"

using PersonAction = std::function<QCoro::Task<>()>;

// Opens the sheet for `person` over `anchor`'s window and completes when the chosen action has
// finished. `onChanged` runs after a saved edit; `speakerLabel`, `onOpenPage` and `onRemove` are
// given only inside a meeting. Failures of the service end the action and reach the caller.
BoundTask<> showPersonActions(QWidget* anchor, PersonRef person, PersonAction onChanged,
                              std::optional<QString> speakerLabel = std::nullopt, std::function<void()> onOpenPage = {},
                              PersonAction onRemove = {});

// Asks for a new name and saves it; when another person already has that name, offers to combine
// the two. False when nothing was sent. The person record is not changed: the caller reloads.
BoundTask<bool> fixPersonName(QWidget* anchor, PersonRef person);

// Asks for the e-mail address and saves it (an empty field clears it). True when saved; the saved
// address is then written into the person record. A refused address (another person has it, or
// the service rejects it) shows why and changes nothing.
BoundTask<bool> editPersonEmail(QWidget* anchor, PersonRef person);
