// Saving a copy of a file: any name the user's language gives it, a copy replacing an older one,
// and failures that leave the target as it was and name the system's reason. Runs natively and
// under wine.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/share.h"

namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class SaveCopy : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    ASSERT_TRUE(write(source, pdf));
  }
  // What the target folder holds: a copy leaves no temporary file beside itself.
  QStringList saved() const { return QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("export.pdf"));
  const QString out = dir.filePath(QStringLiteral("out"));
  const QByteArray pdf = QByteArray("%PDF-1.4 minutes\n") + QByteArray(200000, 'x');  // more than one chunk
};

TEST_F(SaveCopy, AnyNameTheSubjectGives) {
  const QString names[] = {
      u"minutes.pdf"_qs,
      u"Launch plan review — minutes.pdf"_qs,  // an em dash, as a meeting's subject has it
      u"Réunion d'été.pdf"_qs,
      u"مراجعة الربع الثالث.pdf"_qs,
      u"会议纪要.pdf"_qs,
      u"Q3 🔑 review.pdf"_qs,  // outside the basic plane: a surrogate pair in UTF-16
  };
  for (const QString& name : names) {
    const QString target = QDir(out).filePath(name);
    const CopyOutcome outcome = copyFileReplacing(source, target);
    EXPECT_TRUE(outcome.saved) << name.toStdString() << ": " << outcome.reason.toStdString();
    EXPECT_EQ(outcome.reason, QString()) << name.toStdString();
    EXPECT_EQ(contents(target), pdf) << name.toStdString();
  }
  QStringList expected(std::begin(names), std::end(names));
  expected.sort();
  QStringList found = saved();
  found.sort();
  EXPECT_EQ(found, expected) << "each copy under its own name, nothing beside them";
}

TEST_F(SaveCopy, ReplacesAnOlderCopy) {
  const QString target = QDir(out).filePath(u"Launch plan review — minutes.pdf"_qs);
  ASSERT_TRUE(write(target, "an older export"));
  EXPECT_TRUE(copyFileReplacing(source, target).saved);
  EXPECT_EQ(contents(target), pdf);
  EXPECT_EQ(saved(), QStringList{QFileInfo(target).fileName()});
}

// A copy that cannot be made leaves what was there and says why in the system's words.
TEST_F(SaveCopy, AFailureKeepsTheTargetAndNamesTheReason) {
  const QString older = QDir(out).filePath(u"minutes.pdf"_qs);
  ASSERT_TRUE(write(older, "an older export"));
  ASSERT_TRUE(QDir(out).mkdir(u"a folder.pdf"_qs));
  const struct {
    const char* what;
    QString file, target;
  } cases[] = {
      {"a folder that does not exist", source, dir.filePath(u"missing/minutes.pdf"_qs)},
      {"a file that is gone", dir.filePath(u"gone.pdf"_qs), older},
      {"a folder in the target's place", source, QDir(out).filePath(u"a folder.pdf"_qs)},
  };
  for (const auto& c : cases) {
    const CopyOutcome outcome = copyFileReplacing(c.file, c.target);
    EXPECT_FALSE(outcome.saved) << c.what;
    EXPECT_FALSE(outcome.reason.trimmed().isEmpty()) << c.what << ": the user is told why";
  }
  EXPECT_EQ(contents(older), "an older export") << "the older copy stays as it was";
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"missing"_qs)));
  EXPECT_TRUE(QFileInfo(QDir(out).filePath(u"a folder.pdf"_qs)).isDir());
  EXPECT_EQ(saved(), QStringList{u"minutes.pdf"_qs}) << "no half-written copy is left";
}

}  // namespace
