// The recording screen's cut lines (follow-up and brief titles from the service): the whole text
// is the tooltip, shown as it is.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "features/recording/elided_label.h"
#include "tests/support/window_probe.h"

TEST(ElidedLabel, ItsToolTipShowsTheWholeServiceTextAsItIs) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* line = new ElidedLabel(1);
  column->addWidget(line);
  window.resize(200, 80);
  window.show();
  for (const QString text :
       {"Follow-up: <b>Budget</b> & <a href='x'>plan</a> for the whole of next quarter", "Weekly sync with Ann"}) {
    line->setFullText(text);
    EXPECT_EQ(qvtest::toolTipShown(line), text);
    EXPECT_EQ(line->accessibleName(), text);
  }
}
