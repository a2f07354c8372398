#pragma once
// How the service is to process an upload: the minutes language (none = the account's default)
// and the tier. Remembered choices skip the question.

#include <QString>

#include <optional>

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

class QWidget;
class QTimer;
class QLabel;
namespace ui {
class Button;
}

#include <qcoro/qcorotask.h>
#include <QWidget>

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

  const ProcessingOptions& options() const { return _opts; }
  int left() const { return _left; }
  bool touched() const { return _touchedFlag; }
  bool remember() const { return _remember; }

  void _touched();
  QCoro::Task<> _pickLanguage();
  QCoro::Task<> _start();
  void _tick();
  void setRemember(bool remember);

 private:
  void _close();
  void _refresh();

  ProcessingOptions _opts;
  int _left;
  bool _remember = false;
  bool _touchedFlag = false;
  QTimer* _countdown;
  QLabel* _languageValue;
  ui::Button* _startButton;
  class QCheckBox* _rememberBox;
};

