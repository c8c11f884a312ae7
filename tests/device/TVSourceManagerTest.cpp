#include <gtest/gtest.h>

#include "device/TVSourceManager.h"
#include "support/device/FakeAPMAgent.h"

namespace {

class TVSourceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        FakeAPMAgent::Get().m_sourcesSet.clear();
        FakeAPMAgent::Get().m_answer = true;
    }
    std::vector<int>& Calls() { return FakeAPMAgent::Get().m_sourcesSet; }
};

TEST_F(TVSourceManagerTest, RestoresTheStartSourceAfterATemporaryChangeOnly) {
    {
        TVSourceManager manager;
        EXPECT_EQ(TVSourceManager::GetManager(), &manager);
        manager.OnInitTVSource();
        EXPECT_TRUE(manager.ChangeTVSource("HDMI2", true));
    }
    EXPECT_EQ(Calls(), (std::vector<int>{7, 11}));
    EXPECT_EQ(TVSourceManager::GetManager(), nullptr);

    Calls().clear();
    {
        TVSourceManager manager;
        manager.OnInitTVSource();
        EXPECT_TRUE(manager.ChangeTVSource(6, false));
        EXPECT_TRUE(manager.ChangeTVSource("HDMI", true));  // already shown: the platform isn't asked
    }
    EXPECT_EQ(Calls(), std::vector<int>{6});
}

TEST_F(TVSourceManagerTest, AFailedSwitchChangesNothing) {
    TVSourceManager manager;
    manager.OnInitTVSource();
    FakeAPMAgent::Get().m_answer = false;
    EXPECT_FALSE(manager.ChangeTVSource("VGA", false));
    FakeAPMAgent::Get().m_answer = true;
    EXPECT_TRUE(manager.ChangeTVSource("DTV", false));  // still the current source
    EXPECT_EQ(Calls(), std::vector<int>{1});
}

TEST_F(TVSourceManagerTest, NamesMatchExactlyAndTheLanguageStartsUnset) {
    EXPECT_EQ(TVSourceFromName("HDMI"), 6);
    EXPECT_EQ(TVSourceFromName("GOOGLE_CAST"), 13);
    EXPECT_EQ(TVSourceFromName("hdmi"), 0);
    TVSourceManager manager;
    std::string language = "kept";
    EXPECT_FALSE(manager.GetTVOSDLanguage(language));
    EXPECT_EQ(language, "kept");
    manager.SetTVOSDLanguage("fra");
    EXPECT_TRUE(manager.GetTVOSDLanguage(language));
    EXPECT_EQ(language, "fra");
}

}  // namespace
