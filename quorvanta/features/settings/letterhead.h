#pragma once
// The PDF letterhead: company name, logo, accent colour and footer line that the service prints
// on every minutes PDF. The sheet edits the settings page's copy of the account.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/account_profile.h"
#include "core/bound_task.h"

class AppLocalizations;
class SettingsScreen;
class SettingsTile;
class QLabel;

// The colour of a text "#" followed by six hexadecimal digits (either case), fully opaque; none
// for anything else.
std::optional<QColor> brandColorOf(const QString& text);
// The settings row's subtitle: the name, then "logo" and "color" when set, joined with " · ";
// the default text when there is no name.
QString letterheadRowSubtitle(const std::optional<qv::AccountProfile>& me, const AppLocalizations& l10n);
// Why a chosen logo file cannot be sent (an image the toolkit reads as PNG, JPEG or WebP, at most
// kMaxLogoBytes), or none when it can.
inline constexpr qint64 kMaxLogoBytes = 2 * 1024 * 1024;
bool logoFileAcceptable(const QString& path);

// The sheet's content; every refresh reads the page's account copy afresh.
class LetterheadSheet : public QWidget {
  Q_OBJECT
 public:
  explicit LetterheadSheet(SettingsScreen* screen);
  void refresh();

 private:
  BoundTask<> _editCompanyName();
  // The page's (SettingsScreen::_uploadLogo, _removeLogo).
  QCoro::Task<> _uploadLogo();
  QCoro::Task<> _removeLogo();
  BoundTask<> _colorFromWebsite();

  QPointer<SettingsScreen> _screen;
  SettingsTile* _company;
  SettingsTile* _logo;
  SettingsTile* _color;
  SettingsTile* _footer;

  friend class SettingsScreen;
  friend class LetterheadSheetTestPeer;
};
