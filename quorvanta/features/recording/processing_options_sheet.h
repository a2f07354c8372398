#pragma once
// How the service is to process an upload: the minutes language (none = the account's default)
// and the tier, asked in a sheet before an upload (home asks it too). Remembered choices skip the
// question.

#include <QString>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"

class QCheckBox;
class QLabel;
class QTimer;
namespace ui {
class Button;
}

struct ProcessingOptions {
  std::optional<QString> language;
  QString tier = QStringLiteral("now");

  ProcessingOptions copyWith(std::optional<QString> newLanguage = std::nullopt,
                             std::optional<QString> newTier = std::nullopt) const {
    return {newLanguage ? newLanguage : language, newTier ? *newTier : tier};
  }
  bool operator==(const ProcessingOptions&) const = default;
};

// The remembered options; none unless the user chose to be asked no more.
std::optional<ProcessingOptions> savedProcessingOptions();
void rememberProcessingOptions(const ProcessingOptions& options);
// Asks again from now on (the stored tier and language stay).
void forgetProcessingOptions();

// Asks how to process an upload: the remembered options at once, else the sheet, which starts by
// itself after its countdown. Never answers none.
QCoro::Task<ProcessingOptions> askProcessingOptions(QWidget* page);

// The sheet's content: the language row, the tier choice, "don't ask again" and the start button
// with its countdown. Closes its ResultSheet<ProcessingOptions> with the options.
class ProcessingOptionsSheet : public QWidget {
  Q_OBJECT
 public:
  ProcessingOptionsSheet(ProcessingOptions initial, int countdownSec, QWidget* parent = nullptr);
  ~ProcessingOptionsSheet() override;

 private:
  friend class ProcessingOptionsSheetTestPeer;

  // The user chose something: the countdown stops.
  void _touched();
  BoundTask<> _pickLanguage();
  void _start();
  // One second of the countdown; the last one starts the processing.
  void _tick();
  void _setRemember(bool remember);
  void _close();
  void _refresh();

  QTimer* _countdown;
  QLabel* _languageValue;
  ui::Button* _startButton;
  QCheckBox* _rememberBox;

  struct State {
    ProcessingOptions options;
    int left;  // seconds until it starts by itself
    bool remember = false;
    bool touched = false;
  };
  State _state;
};
