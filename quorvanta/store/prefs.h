#pragma once
// The preferences store: small user choices and state under snake_case keys, kept by QSettings.
// Every read names its own default; nothing is versioned or migrated. In test mode the values go
// to a fresh temporary file instead of the user's settings.

#include <QString>
#include <QStringList>

#include <optional>

class Prefs {
 public:
  // Texts.
  static std::optional<QString> string(const QString& key);  // none when absent
  static QString getString(const QString& key, const QString& defaultValue = {});
  static void setString(const QString& key, const QString& value);

  // Booleans ("true"/"false" as written by setBool; anything else reads as the default).
  static bool getBool(const QString& key, bool defaultValue = false);
  static void setBool(const QString& key, bool value);

  // Integers (anything that is not a whole number reads as the default).
  static qint64 getInt(const QString& key, qint64 defaultValue = 0);
  static void setInt(const QString& key, qint64 value);

  // Lists of texts.
  static QStringList getStringList(const QString& key, const QStringList& defaultValue = {});
  static void setStringList(const QString& key, const QStringList& value);

  static bool contains(const QString& key);
  static void remove(const QString& key);
  // The keys directly under `group` ("a/b" for the keys "a/b/…"), without the group's part.
  static QStringList keysIn(const QString& group);
  // Sets `to` to the value of `from` as it is stored, whatever its kind; nothing when `from` is absent.
  static void copy(const QString& from, const QString& to);

  // Writes pending changes to disk; false when the store reports an error.
  static bool sync();

  // Test mode: from now on the values live in a new, empty temporary file (each call starts
  // afresh). Tests call it before touching anything that reads preferences.
  static void useTemporaryFile();
  // The file behind the store (the temporary file in test mode).
  static QString fileName();
};
