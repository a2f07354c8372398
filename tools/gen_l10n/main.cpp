// gen_l10n DATA_DIR OUT_DIR
// gen_l10n --plain DATA_DIR OUT_FILE KEY...
// Reads the message catalogue data and writes the catalogue classes into OUT_DIR; with --plain, a
// header of the texts of the KEYs in every class (generatePlainTexts) into OUT_FILE. Files whose
// content did not change are left alone, so an edit of one locale rebuilds only that class.
// Fails (exit status 1) on any fault in the data; prints how many texts of each class still
// read as in English.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

#include "catalogue_data.h"
#include "catalogue_writer.h"

namespace {

bool writeIfChanged(const QString& path, const QByteArray& content) {
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return true;
  existing.close();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(content);
  return file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QTextStream err(stderr);
  QTextStream out(stdout);
  if (args.size() >= 5 && args.at(1) == QLatin1String("--plain")) {
    try {
      const genl10n::Catalogue catalogue = genl10n::loadCatalogue(args.at(2));
      if (!writeIfChanged(args.at(3), genl10n::generatePlainTexts(catalogue, args.mid(4)))) {
        err << "gen_l10n: error: cannot write " << args.at(3) << "\n";
        return 1;
      }
    } catch (const genl10n::DataError& e) {
      err << "gen_l10n: error: " << QString::fromUtf8(e.what()) << "\n";
      return 1;
    }
    return 0;
  }
  if (args.size() != 3) {
    err << "usage: gen_l10n DATA_DIR OUT_DIR\n       gen_l10n --plain DATA_DIR OUT_FILE KEY...\n";
    return 2;
  }
  const QString dataDir = args.at(1);
  const QString outDir = args.at(2);

  genl10n::Catalogue catalogue;
  try {
    catalogue = genl10n::loadCatalogue(dataDir);
  } catch (const genl10n::DataError& e) {
    err << "gen_l10n: error: " << QString::fromUtf8(e.what()) << "\n";
    return 1;
  }
  for (const QString& warning : catalogue.warnings) err << "gen_l10n: warning: " << warning << "\n";

  if (!QDir().mkpath(outDir)) {
    err << "gen_l10n: error: cannot create " << outDir << "\n";
    return 1;
  }
  const genl10n::GeneratedFiles files = genl10n::generateCatalogue(catalogue);
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (!writeIfChanged(QDir(outDir).filePath(it.key()), it.value())) {
      err << "gen_l10n: error: cannot write " << QDir(outDir).filePath(it.key()) << "\n";
      return 1;
    }
  }

  const qsizetype keyCount = catalogue.keys.size();
  out << "gen_l10n: " << keyCount << " keys, " << catalogue.classes.size() << " classes\n";
  for (const genl10n::LocaleClass& cls : catalogue.classes) {
    if (cls.code == "en") continue;
    out << "gen_l10n: " << cls.className << ": " << cls.sameAsEnglish << " of " << keyCount
        << " texts identical to English\n";
  }
  return 0;
}
