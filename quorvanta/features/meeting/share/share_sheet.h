#pragma once
// The meeting's share sheet (its nine ways out: messaging text, a team, PDF, Word, Markdown, a
// link, a client-safe link, e-mail to attendees, a follow-up draft) and the two actions that live
// only there.

#include <QCoro/QCoroTask>

class DetailHost;

// The meeting screen's share action: the sheet of ways out; the chosen one runs on its own.
QCoro::Task<> openShareSheet(DetailHost* host);

// The service writes a follow-up e-mail from the minutes; it goes to the share sheet. Its
// messages are shown even when the meeting screen has closed meanwhile; once the window has
// closed, nothing of it runs on.
QCoro::Task<> followupDraft(DetailHost* host);
// Shares the meeting with one of the user's teams, chosen in a sheet.
QCoro::Task<> shareToTeam(DetailHost* host);
