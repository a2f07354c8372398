// The segment at a playback position.
#include <gtest/gtest.h>

#include "features/meeting/player/playing_segment.h"
#include "tests/support/json_fixture.h"

using namespace meetingtest;

namespace {

TEST(PlayingSegment, FirstContainingElseLastStarted) {
  const QList<qv::Segment> segments = segmentList(R"([{"start":0,"end":10},{"start":12,"end":20},{"start":15,"end":30},
                                       {"start":40}])");
  const struct {
    double t;
    std::optional<qsizetype> expected;
  } cases[] = {
      {12.5, 1},
      {12.0, 1},
      {11, 0},
      {10, 0},  // the end is not inside; a pause keeps the previous segment
      {16, 1},  // overlapping: the first in list order
      {25, 2},
      {35, 2},  // a pause after overlapping segments
      {45, 3},  // no end: never contains, but can be the last started
      {-1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(segmentForPosition(segments, c.t), c.expected);
  }
  EXPECT_EQ(segmentForPosition({}, 3), std::nullopt);
  EXPECT_EQ(segmentForPosition(segmentList(R"([{"start":5,"end":9}])"), 4.999), std::nullopt);
  EXPECT_EQ(segmentForPosition(segmentList(R"([{"end":5}])"), 0), 0) << "a missing start is 0";
}

}  // namespace
