#pragma once
// The text size of the minutes in the PDFs the service makes: "small", "medium" or "large". Kept
// in memory for the running app, in the preference `font_size`, and on the account.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class AppLocalizations;
class QWidget;

// The valid size keys with their preview factors, in order.
const QList<QPair<QString, double>>& fontScales();
std::optional<double> fontScale(const QString& key);

// key → label, in the order of fontScales().
QList<QPair<QString, QString>> fontPrefLabels(const AppLocalizations& l10n);

class FontPrefs : public QObject {
  Q_OBJECT
 public:
  // Listeners of sizeChanged.
  static FontPrefs* instance();
  static QString size();

  // Adopts the stored preference when it is a valid key.
  static QCoro::Task<> load();
  // Adopts and stores a valid key; anything else is ignored.
  static QCoro::Task<> set(QString key);

  // Back to "small" in memory (tests).
  static void resetForTest();

 signals:
  void sizeChanged(const QString& key);

 private:
  QString _size = QStringLiteral("small");
};

// The text-size sheet: the explanation and one row per size; completes with the chosen key, or
// none when the sheet was dismissed.
QCoro::Task<std::optional<QString>> showFontSizeSheet(QWidget* anchor);
