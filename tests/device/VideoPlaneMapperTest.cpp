#include <gtest/gtest.h>

#include <cstdlib>

#include "device/VideoPlaneMapper.h"
#include "support/device/FakeAPMAgent.h"

namespace {

// The mapper is fixed at its first use, so one process sees one configuration: the panel's size here.
TEST(VideoPlaneMapperTest, ScalesTheDefaultPageToThePanel) {
    unsetenv("VELTO_PAGE_SIZE");
    unsetenv("VELTO_VIDEO_RES");
    const VideoPlaneMapper& mapper = VideoPlaneMapper::Instance();
    EXPECT_EQ(mapper.GetVideoWidth(), 1920);
    EXPECT_EQ(mapper.GetVideoHeight(), 1080);
    EXPECT_DOUBLE_EQ(mapper.GetXRatio(), 1.5);
    EXPECT_DOUBLE_EQ(mapper.GetYRatio(), 1.5);
}

}  // namespace
