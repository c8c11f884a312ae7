#include <cairo.h>
#include <gtest/gtest.h>

#include <random>

#include "display/VTRegion.h"

namespace {

TEST(RectTest, EdgesAreExclusiveAndNegativeSizesAreEmpty) {
    const VTRect a(0, 0, 10, 10);
    VTRect out(1, 1, 1, 1);
    EXPECT_FALSE(VTRect::Intersect(a, VTRect(10, 0, 5, 5), out));  // touching along an edge
    EXPECT_EQ(out, VTRect());
    EXPECT_TRUE(VTRect::Intersect(a, VTRect(5, -5, 10, 10), out));
    EXPECT_EQ(out, VTRect(5, 0, 5, 5));
    EXPECT_TRUE(a.Contains(9, 9));
    EXPECT_FALSE(a.Contains(10, 0));
    EXPECT_FALSE(a.Contains(0, 10));
    VTRect negative(5, 5, -3, 4);
    negative.Normalize();
    EXPECT_EQ(negative, VTRect(5, 5, 0, 4));
    EXPECT_TRUE(negative.IsEmpty());
    // Far edges past the end of the range don't wrap round to the start.
    const VTRect screen(0, 0, 1920, 1080);
    EXPECT_FALSE(VTRect::Intersect(VTRect(INT32_MAX, 0, 100, 100), screen, out));
    EXPECT_FALSE(VTRect::Intersect(screen, VTRect(0, INT32_MAX - 5, 100, INT32_MAX), out));
    EXPECT_TRUE(VTRect::Intersect(VTRect(INT32_MAX - 5, 0, 100, 1), VTRect(INT32_MAX - 10, 0, 8, 1), out));
    EXPECT_EQ(out, VTRect(INT32_MAX - 5, 0, 3, 1));
    EXPECT_FALSE(VTRect(INT32_MAX - 5, 0, 100, 100).Contains(0, 0));
    EXPECT_TRUE(VTRect(INT32_MAX - 5, 0, 100, 100).Contains(INT32_MAX, 99));
    EXPECT_TRUE((MouseRange{3, 0, 3, 10}).IsEmpty());
    EXPECT_FALSE(MouseRange().IsEmpty());
}

TEST(RectListTest, SubtractCutsIntoAtMostFourPiecesInOrder) {
    struct Case {
        VTRect a, b;
        bool overlap;
        RectList pieces;
    };
    const Case cases[] = {
        {{0, 0, 100, 100},
         {25, 25, 50, 50},
         true,
         {{0, 0, 100, 25}, {0, 25, 25, 50}, {75, 25, 25, 50}, {0, 75, 100, 25}}},
        {{0, 0, 100, 100}, {-5, -5, 200, 200}, true, {}},
        {{0, 0, 100, 100}, {100, 0, 10, 10}, false, {{0, 0, 100, 100}}},
        {{0, 0, 100, 100}, {50, -10, 100, 200}, true, {{0, 0, 50, 100}}},
        // Far edges past the end of the range don't wrap round to the start.
        {{INT32_MAX - 1, 0, 10, 10}, {0, 0, 5, 5}, false, {{INT32_MAX - 1, 0, 10, 10}}},
        {{0, INT32_MAX - 1, 10, 10}, {0, 0, 5, 5}, false, {{0, INT32_MAX - 1, 10, 10}}},
        {{INT32_MAX - 9, 0, 10, 10},
         {INT32_MAX - 5, 2, 10, 2},
         true,
         {{INT32_MAX - 9, 0, 10, 2}, {INT32_MAX - 9, 2, 4, 2}, {INT32_MAX - 9, 4, 10, 6}}},
    };
    for (const Case& c : cases) {
        RectList out{{9, 9, 9, 9}};
        EXPECT_EQ(RectList::Subtract(c.a, c.b, out, true), c.overlap);
        EXPECT_EQ(out, c.pieces);
    }
}

TEST(RegionTest, MergesTilingsAndCollapsesToBounds) {
    VTRegion tiled;
    tiled.Union(VTRect(0, 0, 10, 10));
    tiled.Union(VTRect(10, 0, 10, 10));
    tiled.Optimize();
    EXPECT_EQ(tiled.Rects(), (RectList{{0, 0, 20, 10}}));

    VTRegion apart;
    apart.Union(VTRect(0, 0, 10, 10));
    apart.Union(VTRect(20, 0, 10, 10));
    apart.Optimize();
    EXPECT_EQ(apart.Rects().Size(), 2u);
    apart.CollapseToBounds();
    EXPECT_EQ(apart.Rects(), (RectList{{0, 0, 30, 10}}));

    VTRegion region(VTRect(0, 0, 5, 5));
    region.Union(VTRect());
    EXPECT_EQ(region.Rects().Size(), 1u);
    region.Intersect(VTRect());
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(region.GetBounds(), VTRect());
}

// The same operations on our regions and on cairo's must give the same pixels.
TEST(RegionTest, AgreesWithCairoRegionsOnRandomRectangles) {
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int> coordinate(-20, 120);
    std::uniform_int_distribution<int> size(-5, 60);
    auto randomRect = [&] {
        return VTRect(coordinate(random), coordinate(random), size(random), size(random));
    };
    for (int round = 0; round < 200; ++round) {
        VTRegion ours;
        cairo_region_t* theirs = cairo_region_create();
        for (int i = 0; i < 12; ++i) {
            const VTRect r = randomRect();
            const cairo_rectangle_int_t c{r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)};
            switch (i % 3) {
                case 0:
                case 1:
                    ours.Union(r);
                    if (!r.IsEmpty()) {
                        cairo_region_union_rectangle(theirs, &c);
                    }
                    break;
                default:
                    ours.Subtract(r);
                    if (!r.IsEmpty()) {
                        cairo_region_subtract_rectangle(theirs, &c);
                    }
                    break;
            }
        }
        ASSERT_TRUE(ours.UniqueCheck()) << "round " << round;
        for (int y = -25; y < 185; y += 3) {
            for (int x = -25; x < 185; x += 3) {
                ASSERT_EQ(ours.Contains(x, y), cairo_region_contains_point(theirs, x, y) != 0)
                    << "round " << round << " at " << x << "," << y;
            }
        }
        cairo_rectangle_int_t extents{};
        cairo_region_get_extents(theirs, &extents);
        EXPECT_EQ(ours.GetBounds(), VTRect(extents.x, extents.y, extents.width, extents.height));
        cairo_region_destroy(theirs);
    }
}

TEST(RegionTest, SubtractingARegionLeavesExactlyTheRest) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 80);
    const VTRect base(0, 0, 80, 60);
    VTRegion cut;
    for (int i = 0; i < 30; ++i) {
        const int x1 = value(random), x2 = value(random), y1 = value(random), y2 = value(random);
        cut.Union(VTRect(std::min(x1, x2), std::min(y1, y2), std::abs(x1 - x2), std::abs(y1 - y2)));
    }
    RectList rest;
    VTRegion(base).SubtractRegionInto(cut, rest, true);
    for (int y = 0; y < base.h; ++y) {
        for (int x = 0; x < base.w; ++x) {
            ASSERT_EQ(RectListContainsPointCount(cut.Rects(), x, y) + RectListContainsPointCount(rest, x, y),
                      1);
        }
    }
}

}  // namespace
