#pragma once
// A callable tied to the object it acts for: it runs while that object is there and does nothing
// once it has gone, as a connection ends with its receiver. For a handler that a widget hands to
// something that takes a callable and may call it late (another widget's callback, a message's
// action), where no signal of that thing fits:
//
//   _participants = new ParticipantsRow(_meetingId, speakers,
//       boundTo(this, [this](const QString& label) { spawn(_renameSpeaker(label)); }), …);
//
// A call once the object has gone answers nothing; a handler that answers a QCoro::Task<> then
// answers one that is already done, so that whoever awaits it goes on.

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace bound_detail {

inline QCoro::Task<> doneTask() { co_return; }

// What a call answers once its object has gone.
template <typename R>
R nothing() {
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    static_assert(std::is_same_v<R, QCoro::Task<>>, "a bound call answers nothing or a QCoro::Task<>");
    return doneTask();
  }
}

}  // namespace bound_detail

// `fn`, run only while `receiver` is there.
template <typename Fn>
auto boundTo(const QObject* receiver, Fn fn) {
  return [receiver = QPointer<const QObject>(receiver), fn = std::move(fn)]<typename... Args>(Args&&... args) {
    using R = std::invoke_result_t<const Fn&, Args&&...>;
    if (!receiver) return bound_detail::nothing<R>();
    return std::invoke(fn, std::forward<Args>(args)...);
  };
}
