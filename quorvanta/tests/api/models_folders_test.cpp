// The folder record.

#include "api/models/folder.h"
#include "core/json_util.h"

#include <gtest/gtest.h>

// Runs rows of JSON through Folder::fromJson and compares id, name and raw. A number is accepted
// as an id but not as a name: 12 gives "12", while a name of 3 gives an empty text.
TEST(FolderRecord, ReadsIdAndNameAndKeepsTheAnswer) {
  struct Case {
    const char* json;
    const char* id;
    const char* name;
  };
  const Case cases[] = {
      {R"({"id":"f1","name":"Sales","extra":1})", "f1", "Sales"},
      {R"({"id":12,"name":"N"})", "12", "N"},  // a whole number as plain digits
      {R"({"id":1.5})", "1.5", ""},
      {R"({"id":true,"name":3})", "", ""},
      {R"({})", "", ""},
  };
  for (const Case& c : cases) {
    const QJsonObject json = json::decode(QByteArray(c.json))->toObject();
    const qv::Folder folder = qv::Folder::fromJson(json);
    EXPECT_EQ(folder.id, QString::fromUtf8(c.id)) << c.json;
    EXPECT_EQ(folder.name, QString::fromUtf8(c.name)) << c.json;
    // The first row's unread key "extra" must still be here.
    EXPECT_EQ(folder.raw, json) << c.json;
  }
}
