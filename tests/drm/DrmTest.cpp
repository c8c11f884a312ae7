#include <gtest/gtest.h>

#include "drm/DrmContext.h"
#include "drm/DrmPlayReady.h"

#include <libxml/parser.h>

namespace {

constexpr const char* kInitiator =
    "<?xml version=\"1.0\"?><PlayReadyInitiator><LicenseServerUriOverride><LA_URL>http://127.0.0.1/licence"
    "</LA_URL></LicenseServerUriOverride></PlayReadyInitiator>";

TEST(DrmPlayReadyTest, TakesTheLicenceServerOverrideAndAnswersWithAResult) {
    auto context = CreateDrmContext(nullptr);
    std::string result;
    ASSERT_TRUE(
        context->SendDRMMessage(DrmPlayReady::kSystemId, DrmPlayReady::kInitiatorType, kInitiator, result));
    EXPECT_NE(result.find("<DRM_RESULT>0</DRM_RESULT></PlayreadyResponse>"), std::string::npos) << result;
    EXPECT_EQ(result.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><PlayreadyResponse xmlns=", 0), 0u);
    std::string url;
    EXPECT_TRUE(context->GetSystemProperty("PlayReady2.5", DrmPlayReady::kUrlProperty, url));
    EXPECT_EQ(url, "http://127.0.0.1/licence");

    // Without an override, in lower case: accepted, and the earlier URL stays.
    result.clear();
    EXPECT_TRUE(context->SendDRMMessage(DrmPlayReady::kSystemId, DrmPlayReady::kInitiatorType,
                                        "<playreadyinitiator/>", result));
    EXPECT_FALSE(result.empty());
    EXPECT_TRUE(context->GetSystemProperty("PlayReady2.5", DrmPlayReady::kUrlProperty, url));
    EXPECT_EQ(url, "http://127.0.0.1/licence");
}

TEST(DrmPlayReadyTest, RefusesOtherSystemsTypesAndDocuments) {
    auto context = CreateDrmContext(nullptr);
    const struct {
        const char* system;
        const char* type;
        const char* message;
    } cases[] = {
        {"URN:dvb:casystemid:19219", DrmPlayReady::kInitiatorType, kInitiator},
        {DrmPlayReady::kSystemId, "text/xml", kInitiator},
        {DrmPlayReady::kSystemId, DrmPlayReady::kInitiatorType, "not xml"},
        {DrmPlayReady::kSystemId, DrmPlayReady::kInitiatorType, "<Other/>"},
    };
    for (const auto& c : cases) {
        std::string result;
        EXPECT_FALSE(context->SendDRMMessage(c.system, c.type, c.message, result)) << c.message;
        EXPECT_TRUE(result.empty());
    }
    EXPECT_EQ(context->GetStatus("nothing"), 1);
}

// A page's document may name outside entities: they are never fetched or expanded.
TEST(DrmPlayReadyTest, ExpandsNoEntityOfThePage) {
    auto context = CreateDrmContext(nullptr);
    const std::string message =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
        "<PlayReadyInitiator><LicenseServerUriOverride><LA_URL>&secret;</LA_URL></LicenseServerUriOverride>"
        "</PlayReadyInitiator>";
    std::string result;
    context->SendDRMMessage(DrmPlayReady::kSystemId, DrmPlayReady::kInitiatorType, message, result);
    std::string url;
    context->GetSystemProperty("PlayReady2.5", DrmPlayReady::kUrlProperty, url);
    EXPECT_EQ(url, "");
}

TEST(DrmPlayReadyTest, ReadsAnAttributeOrGivesTheEmptyText) {
    const std::string text = "<LA_URL kind=\"override\" empty=\"\">x</LA_URL>";
    xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlNode* root = xmlDocGetRootElement(doc);
    EXPECT_EQ(DrmPlayReady::GetProp(root, "kind"), "override");
    EXPECT_EQ(DrmPlayReady::GetProp(root, "empty"), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(DrmPlayReady::GetProp(root, "missing"), "");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to get prop LA_URL.missing\n"),
              std::string::npos);
    xmlFreeDoc(doc);
}

// A system that says when it is gone.
class NamedSystem : public DrmSystem {
public:
    NamedSystem(std::string name, bool* gone) : m_name(std::move(name)), m_gone(gone) {}
    ~NamedSystem() override { *m_gone = true; }
    const std::string& GetName() override { return m_name; }

private:
    const std::string m_name;
    bool* m_gone;
};

TEST(DrmContextTest, ReplacesASystemOfTheSameNameAndNumbersMessages) {
    auto context = CreateDrmContext(nullptr);
    ASSERT_NE(context->FindDrmSystem("PlayReady2.5"), nullptr);
    bool firstGone = false, secondGone = false, otherGone = false;
    auto first = std::make_unique<NamedSystem>("PlayReady2.5", &firstGone);
    context->InstallDrmSystem(std::move(first));
    EXPECT_TRUE(context->FindDrmSystem("PlayReady2.5") != nullptr);
    auto second = std::make_unique<NamedSystem>("PlayReady2.5", &secondGone);
    DrmSystem* kept = second.get();
    context->InstallDrmSystem(std::move(second));
    context->InstallDrmSystem(std::make_unique<NamedSystem>("Other", &otherGone));
    EXPECT_TRUE(firstGone) << "the system it replaced is deleted";
    EXPECT_FALSE(secondGone || otherGone);
    EXPECT_EQ(context->FindDrmSystem("PlayReady2.5"), kept);
    EXPECT_NE(context->FindDrmSystem("Other"), nullptr);
    EXPECT_EQ(context->NextMessageId(), 0);
    EXPECT_EQ(context->NextMessageId(), 1);
    context.reset();
    EXPECT_TRUE(secondGone && otherGone);
}

}  // namespace
