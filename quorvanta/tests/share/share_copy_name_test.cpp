// The name a saved copy is offered, as every file system takes it: natively and under wine, where
// a Windows name ends up in a Linux file system that counts bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "features/share/share_chooser_sheet.h"
#include "platform/share.h"

namespace {

// A long subject makes a name that every file system takes: at most 100 characters, cut between
// two characters, and short enough in bytes and UTF-16 units for the copy (written first under a
// longer temporary name) to be saved.
TEST(ShareCopyName, FitsEveryFileSystem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath("export.pdf");
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4 minutes");
  file.close();
  const QString subjects[] = {
      QString(300, QLatin1Char('m')),
      QString(200, QChar(0x0645)),                                 // Arabic: two bytes each
      QString(120, QChar(0x4F1A)),                                 // Chinese: three bytes each
      QString(99, QLatin1Char('a')) + QString::fromUtf8("🔑🔑"),     // a surrogate pair across the 100th unit
      QString(60, QLatin1Char('e')) + QString(60, QChar(0x0301)),  // marks on the last letter
  };
  for (const QString& subject : subjects) {
    const QString name = shareCopyName(subject, source);
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(name.endsWith(".pdf"));
    EXPECT_LE(name.size() - 4, 100);
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "no character is cut in half";
    EXPECT_TRUE(subject.startsWith(name.chopped(4))) << "the subject's start";
    EXPECT_GT(name.size(), 4 + 40) << "as much of the subject as fits";
    const CopyOutcome outcome = copyFileReplacing(source, QDir(dir.path()).filePath(name));
    EXPECT_TRUE(outcome.saved) << outcome.reason.toStdString();
  }
}

}  // namespace
