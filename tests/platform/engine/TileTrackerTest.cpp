#include "TileTracker.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Neither side a whole number of tiles, and rows with bytes past their end, as shared memory may have.
constexpr int kWidth = 100, kHeight = 70, kStride = kWidth * 4 + 24;

struct Frame {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(static_cast<size_t>(kStride) * kHeight);
    Frame() {
        for (size_t at = 0; at < bytes.size(); ++at) {
            bytes[at] = static_cast<uint8_t>(at * 7 / 5);
        }
    }
    void Set(int x, int y, uint32_t pixel) {
        memcpy(&bytes[static_cast<size_t>(y) * kStride + static_cast<size_t>(x) * 4], &pixel, sizeof(pixel));
    }
};

TileTracker::Box Track(TileTracker& tracker, const Frame& frame) {
    return tracker.Track(frame.bytes.data(), kWidth, kHeight, kStride);
}

std::string Describe(const TileTracker::Box& box) {
    return box.Empty() ? "nothing"
                       : std::to_string(box.x0) + "," + std::to_string(box.y0) + " to " +
                             std::to_string(box.x1) + "," + std::to_string(box.y1);
}

struct Change {
    const char* name;
    std::function<void(Frame&)> apply;
    std::string changed;
};

TEST(TileTracker, ReportsTheTilesThatChangedWhereverInTheTileTheChangeLies) {
    const Change changes[] = {
        {"the same frame", [](Frame&) {}, "nothing"},
        {"a pixel away from its tile's middle", [](Frame& f) { f.Set(5, 5, 1); }, "0,0 to 32,32"},
        {"a tile's middle pixel", [](Frame& f) { f.Set(48, 16, 1); }, "32,0 to 64,32"},
        {"the last pixel, in the narrow last tile", [](Frame& f) { f.Set(99, 69, 1); }, "96,64 to 100,70"},
        {"two pixels far apart", [](Frame& f) { f.Set(5, 5, 1), f.Set(99, 69, 1); }, "0,0 to 100,70"},
        {"bytes past a row's end", [](Frame& f) { f.bytes[kWidth * 4 + 3] ^= 0xFF; }, "nothing"},
        {"every pixel",
         [](Frame& f) {
             for (int y = 0; y < kHeight; ++y) {
                 for (int x = 0; x < kWidth; ++x) {
                     f.Set(x, y, 0xFF102040);
                 }
             }
         },
         "0,0 to 100,70"},
    };
    for (const Change& change : changes) {
        TileTracker tracker;
        Frame frame;
        EXPECT_EQ(Describe(Track(tracker, frame)), "0,0 to 100,70") << "the first frame is new everywhere";
        change.apply(frame);
        EXPECT_EQ(Describe(Track(tracker, frame)), change.changed) << change.name;
    }
}

// A tile whose middle changed is not hashed: a later frame must not be compared with the hash of an older
// one, which it may show again.
TEST(TileTracker, AFrameBackToAnOlderOneIsStillAChange) {
    TileTracker tracker;
    const Frame first;
    Track(tracker, first);
    Frame second = first;
    second.Set(48, 16, 1);  // the tile's middle
    EXPECT_EQ(Describe(Track(tracker, second)), "32,0 to 64,32");
    Frame third = first;
    third.Set(40, 4, 1);  // the middle back as it was, a pixel away from it changed
    EXPECT_EQ(Describe(Track(tracker, third)), "32,0 to 64,32");
    EXPECT_EQ(Describe(Track(tracker, first)), "32,0 to 64,32")
        << "back to the first, by a pixel off the middle";
    Track(tracker, first);  // hashed in the frame before only, and so may count once more
    EXPECT_EQ(Describe(Track(tracker, first)), "nothing") << "the same frame again";
    EXPECT_EQ(Describe(Track(tracker, third)), "32,0 to 64,32") << "a pixel off the middle";
}

TEST(TileTracker, AFrameOfAnotherSizeOrAfterForgettingIsNewEverywhere) {
    TileTracker tracker;
    const Frame frame;
    Track(tracker, frame);
    EXPECT_EQ(Describe(tracker.Track(frame.bytes.data(), kWidth - 1, kHeight, kStride)), "0,0 to 99,70");
    EXPECT_EQ(Describe(tracker.Track(frame.bytes.data(), kWidth - 1, kHeight, kStride)), "nothing");
    tracker.Forget();
    EXPECT_EQ(Describe(tracker.Track(frame.bytes.data(), kWidth - 1, kHeight, kStride)), "0,0 to 99,70");
}

}  // namespace
