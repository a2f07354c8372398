// The start-up benchmark's fair baseline: a plain Qt widgets program that shows 1,000 two-line
// rows (a title and a date line, as the home list shows them) in a QListView in a window of the
// app's size, reports its first paint of the list as "first-frame <milliseconds since process
// start>" on standard output and ends there, as the app's benchmark builds do (so that the
// processor time of both covers the same span: no tear-down after the frame). It pays the font and
// text set-up that a bare window skips. The rows are all of one height, so the list is told so
// (uniform item sizes), as a Qt program showing such rows would be: it then measures one row
// instead of laying out all 1,000.

#include <QApplication>
#include <QListView>
#include <QPaintEvent>
#include <QStringListModel>

#include "linux/process_clock.h"

namespace {

class List : public QListView {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QListView::paintEvent(event);
    host::ReportFirstFrameAndExit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList rows;
  rows.reserve(1000);
  for (int i = 0; i < 1000; ++i)
    rows << QStringLiteral("Meeting number %1 with the team\nMon 2 Mar, 9:00 AM · %2 min").arg(i).arg(10 + i % 50);
  QStringListModel model(rows);
  List list;
  list.setUniformItemSizes(true);
  list.setModel(&model);
  list.setWindowTitle(QStringLiteral("List"));
  list.resize(460, 900);
  list.show();
  return app.exec();
}
