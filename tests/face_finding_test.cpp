// Finding a picture's faces beside the window, without one: a search's end is told and its
// faces kept, a stopped or forgotten search gives nothing, and what Describe, F and the photo
// check say of faces.
#include "viewer/face_finding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "image/image_load.h"
#include "tests/support/packaged_photos.h"
#include "tests/support/test_support.h"
#include "viewer/explore.h"

namespace {

// Waits until `done`, without a fixed sleep deciding the outcome.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 60000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

}  // namespace

TEST(FaceFinding, ASearchsFacesAreKeptUntilForgotten) {
  const ImagePtr photo = image_load((std::string(kDlibFacesFolder) + "/2009_004587.jpg").c_str());
  ASSERT_NE(photo, nullptr);
  std::atomic<int> ended{0};
  FaceFinding finding([&] { ++ended; });
  EXPECT_FALSE(finding.TakeEnded());
  ASSERT_TRUE(finding.Start(*photo, "two.jpg"));
  EXPECT_TRUE(finding.finding());
  ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
  const std::optional<FaceFinding::Found> found = finding.TakeEnded();
  ASSERT_TRUE(found);
  EXPECT_FALSE(finding.finding());
  EXPECT_EQ(found->name, "two.jpg");
  EXPECT_EQ(found->faces, *FindFaces(*photo));
  EXPECT_EQ(found->faces.size(), 2u);
  EXPECT_EQ(found->CheckText(),
            "Sharp. Well lit. 2 faces: a medium one at the top, a medium one at the right.");
  ASSERT_TRUE(finding.kept());
  EXPECT_EQ(finding.kept()->faces, found->faces);
  finding.Forget();
  EXPECT_FALSE(finding.kept());
}

// Stopped (Escape) or forgotten (another picture), a search gives nothing, and its thread winds
// down by itself; the next search counts.
TEST(FaceFinding, AStoppedSearchGivesNothing) {
  const ImagePtr noise = NoiseImage(2000, 1500, 3);  // long enough to be under way
  std::atomic<int> ended{0};
  FaceFinding finding([&] { ++ended; });
  ASSERT_TRUE(finding.Start(*noise, "noise.png"));
  EXPECT_TRUE(finding.Stop());
  EXPECT_FALSE(finding.Stop());
  EXPECT_FALSE(finding.finding());
  ASSERT_TRUE(finding.Start(*noise, "noise.png"));
  finding.Forget();
  ASSERT_TRUE(WaitFor([&] { return finding.Unfinished() == 0; }));
  EXPECT_FALSE(finding.TakeEnded());
  EXPECT_FALSE(finding.kept());

  const ImagePtr small = NoiseImage(64, 48, 4);
  ASSERT_TRUE(finding.Start(*small, "small.png"));
  ASSERT_TRUE(WaitFor([&] { return finding.Unfinished() == 0; }));
  const std::optional<FaceFinding::Found> found = finding.TakeEnded();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "small.png");
  EXPECT_TRUE(found->faces.empty());
}

TEST(FaceFinding, WhatIsSaidOfFaces) {
  const ImagePtr sky =
      MakeImage(640, 480, [](int, int y) { return y < 120 ? 0xFFFFFFu : 0x0000FFu; });
  EXPECT_EQ(DescribeText(*sky, {}), "Mostly blue (75 percent), then white (25 percent).");
  EXPECT_EQ(DescribeText(*sky, {{10, 200, 100, 100}}),
            "Mostly blue (75 percent), then white (25 percent). One face, medium, at the left, "
            "cut off by the left edge.");
  EXPECT_EQ(NoFacesFoundText("sky.png"), "No faces found in sky.png.");
}
