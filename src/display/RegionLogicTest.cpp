#include <cstdlib>
#include <ctime>

#include "base/Log.h"
#include "display/VTRegion.h"

VELTO_LOG_MODULE("graphic");

namespace {

constexpr int kRounds = 1000;
constexpr int kRectsPerRegion = 50;

int RandomValue(int a, int b) {
    const int span = std::abs(b - a);
    return span > 0 ? static_cast<int>(random() % span) : 0;
}

VTRect RandomRect(int x1, int y1, int x2, int y2) {
    const int ax = RandomValue(x1, x2), bx = RandomValue(x1, x2);
    const int ay = RandomValue(y1, y2), by = RandomValue(y1, y2);
    const VTRect rect(std::min(ax, bx), std::min(ay, by), std::abs(ax - bx), std::abs(ay - by));
    VLOG_DBG("RandomRect[%d,%d,%d,%d]\n", rect.x, rect.y, rect.GetRight(), rect.GetBottom());
    return rect;
}

int64_t AreaOf(const RectList& list) {
    VTRect bounds;
    int64_t area = 0;
    int64_t boundsArea = 0;
    list.GetBoundsAndArea(bounds, area, boundsArea);
    return area;
}

bool CheckRegionArea(const VTRect& rect, const RectList& a, const RectList& b) {
    const int64_t rectArea = static_cast<int64_t>(rect.w) * rect.h;
    if (rectArea != AreaOf(a) + AreaOf(b)) {
        VLOG_ERR("CheckRegionArea failed, bounds area[%lld], rgn area[%lld], rst area[%lld]\n",
                 static_cast<long long>(rectArea), static_cast<long long>(AreaOf(a)),
                 static_cast<long long>(AreaOf(b)));
        return false;
    }
    for (int32_t x = rect.x; x < rect.GetRight(); ++x) {
        for (int32_t y = rect.y; y < rect.GetBottom(); ++y) {
            const int inA = RectListContainsPointCount(a, x, y);
            const int inB = RectListContainsPointCount(b, x, y);
            if (inA + inB != 1) {
                VLOG_ERR("CheckRegionArea failed with Point[%d,%d], rgn[%d], rst[%d]\n", x, y, inA, inB);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool LogicTest() {
    srandom(static_cast<unsigned>(time(nullptr)));
    VLOG_OUT("Region logic test...\n");
    const VTRect baseRect(0, 0, 400, 300);
    const VTRegion base(baseRect);
    for (int round = 0; round < kRounds; ++round) {
        VLOG_OUT("Region logic test[%d]\n", round);
        VTRegion random;
        for (int i = 0; i < kRectsPerRegion; ++i) {
            random.Union(RandomRect(baseRect.x, baseRect.y, baseRect.GetRight(), baseRect.GetBottom()));
        }
        VLOG_DBG("Random Region:\n");
        random.Dump();
        VLOG_OUT("Subtrace Random Region\n");
        RectList rest;
        base.SubtractRegionInto(random, rest, true);
        VLOG_DBG("Rest Region:\n");
        RectListDump(rest);
        if (!CheckRegionArea(baseRect, random.Rects(), rest)) {
            VLOG_OUT("Failed! Region logic exited...\n");
            return false;
        }
    }
    VLOG_OUT("Region logic exited...\n");
    return true;
}
