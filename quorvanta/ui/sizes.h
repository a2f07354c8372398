#pragma once
// The widths a page's content column grows to on a wide window, one set for every page. A column is
// centred in its page and never wider than its page allows.

namespace ui {

// A page read from top to bottom: a meeting, tasks, the self space, a team.
inline constexpr int kReadingColumn = 760;
// Forms, lists and conversations: settings, teams, ask, home's list, a meeting's fields.
inline constexpr int kFormColumn = 720;
// One task at a time: recording, a message bar.
inline constexpr int kNarrowColumn = 560;
// A progress display: a meeting being processed.
inline constexpr int kProgressColumn = 420;

}  // namespace ui
