#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cache/VeltoCacheDisablePolicy.h"
#include "cache/VeltoCacheImpl.h"
#include "cache/VeltoCachePersistPolicy.h"

namespace {

struct MatchCase {
    const char* name;
    std::vector<std::string> list;
    const char* url;
    bool match;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class WhiteList : public testing::TestWithParam<MatchCase> {};

TEST_P(WhiteList, MatchesURLsThatBeginWithAnItem) {
    VeltoCachePersistPolicy::Instance().SetWhiteList(GetParam().list);
    EXPECT_EQ(VeltoCachePersistPolicy::Instance().Match(GetParam().url), GetParam().match);
}

const MatchCase kMatches[] = {
    {"SiteItemMatchesItsURLs", {"http://a.tv/"}, "http://a.tv/app/x.js", true},
    {"TextLaterInTheURLDoesNot", {"http://a.tv/"}, "http://b.tv/?u=http://a.tv/", false},
    {"CaseMatters", {"http://a.tv/"}, "HTTP://a.tv/", false},
    {"LaterItemMatches", {"http://a.tv/", "https://b.tv/"}, "https://b.tv/c", true},
    {"EmptyItemMatchesAll", {""}, "anything", true},
    {"EmptyListMatchesNothing", {}, "http://a.tv/", false},
};

INSTANTIATE_TEST_SUITE_P(Table, WhiteList, testing::ValuesIn(kMatches),
                         [](const testing::TestParamInfo<MatchCase>& param) { return param.param.name; });

TEST(VeltoCacheImpl, ForwardsToTheCurrentPolicyAndRefusesWithoutOne) {
    VeltoCacheImpl& forwarder = VeltoCacheImpl::Instance();
    VeltoCachePersistPolicy::Instance().SetWhiteList({"http://"});
    forwarder.SetPolicy(nullptr);
    EXPECT_FALSE(forwarder.ShouldCacheURL("http://a.tv/"));
    forwarder.SetPolicy(&VeltoCachePersistPolicy::Instance());
    EXPECT_TRUE(forwarder.ShouldCacheURL("http://a.tv/"));
    EXPECT_TRUE(forwarder.ShouldReserveURL("http://a.tv/"));
    forwarder.SetPolicy(&VeltoCacheDisablePolicy::Instance());
    EXPECT_FALSE(forwarder.ShouldCacheURL("http://a.tv/"));
    EXPECT_FALSE(forwarder.ShouldReserveURL("http://a.tv/"));
    forwarder.SetPolicy(nullptr);
}

}  // namespace
