#include <gtest/gtest.h>

#include "browser/PageCtxList.h"

namespace {

void Visit(PageCtxList& pages, const std::string& url) {
    pages.Push(url);
    pages.UpdateLoadingState(ZPNPageViewCtx::kStarted);
}

TEST(PageCtxListTest, StepsBackAndForwardAndStopsAtTheEnds) {
    PageCtxList pages;
    EXPECT_EQ(pages.Back(), nullptr);
    EXPECT_EQ(pages.Forward(), nullptr);
    Visit(pages, "a");
    Visit(pages, "b");
    Visit(pages, "c");
    EXPECT_TRUE(pages.CanBack());
    EXPECT_FALSE(pages.CanForward());
    EXPECT_EQ(pages.Forward(), nullptr);
    ASSERT_NE(pages.Back(), nullptr);
    const ZPNPageViewCtx* first = pages.Back();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->url, "a");
    EXPECT_EQ(pages.Back(), nullptr);
    EXPECT_FALSE(pages.CanBack());
    EXPECT_TRUE(pages.CanForward());
    EXPECT_EQ(pages.Forward()->url, "b");
}

TEST(PageCtxListTest, ANewPageAfterGoingBackDropsThePagesAhead) {
    PageCtxList pages;
    Visit(pages, "a");
    Visit(pages, "b");
    Visit(pages, "c");
    pages.Back();
    pages.Back();
    Visit(pages, "d");
    EXPECT_EQ(pages.Size(), 2);
    EXPECT_FALSE(pages.CanForward());
    EXPECT_EQ(pages.Back()->url, "a");
}

TEST(PageCtxListTest, APageWhoseLoadingNeverBeganIsReplacedNotAdded) {
    PageCtxList pages;
    Visit(pages, "a");
    pages.Push("typed");
    pages.Push("redirected");  // "typed" never started loading
    EXPECT_EQ(pages.Size(), 2);
    EXPECT_EQ(pages.Current()->url, "redirected");
    EXPECT_EQ(pages.Current()->state, ZPNPageViewCtx::kNotStarted);
}

TEST(PageCtxListTest, ALongWalkKeepsOnlyItsLastPages) {
    PageCtxList pages;
    const int walked = static_cast<int>(PageCtxList::kMaxPages) * 10;
    for (int i = 0; i < walked; ++i) {
        Visit(pages, "page" + std::to_string(i));
    }
    EXPECT_EQ(pages.Size(), static_cast<int32_t>(PageCtxList::kMaxPages));
    EXPECT_EQ(pages.Current()->url, "page" + std::to_string(walked - 1));
    const ZPNPageViewCtx* oldest = nullptr;
    while (const ZPNPageViewCtx* back = pages.Back()) {
        oldest = back;
    }
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->url, "page" + std::to_string(walked - static_cast<int>(PageCtxList::kMaxPages)));
    EXPECT_EQ(pages.Forward()->url,
              "page" + std::to_string(walked - static_cast<int>(PageCtxList::kMaxPages) + 1));
}

}  // namespace
