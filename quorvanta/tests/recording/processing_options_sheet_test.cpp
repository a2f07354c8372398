#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTest>

#include "features/recording/processing_options_sheet.h"
#include "store/prefs.h"

namespace {

// Names the widgets shown as windows of their own while it is installed on the application.
class WindowsShown : public QObject {
 public:
  WindowsShown() { qApp->installEventFilter(this); }
  ~WindowsShown() override { qApp->removeEventFilter(this); }
  QStringList names;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      names << QString::fromLatin1(watched->metaObject()->className());
    return false;
  }
};

}  // namespace

// Building the sheet shows nothing outside it: a stray window would take the keyboard from the
// window the sheet opens in.
TEST(ProcessingOptionsSheetTest, BuildingItShowsNoWindowOfItsOwn) {
  Prefs::useTemporaryFile();
  QWidget window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  WindowsShown shown;
  ProcessingOptionsSheet sheet({QStringLiteral("Spanish"), QStringLiteral("now")}, 15);
  EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(QStringLiteral(", ")).toStdString();
}
