#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <list>
#include <string>

#include "base/Env.h"
#include "base/JsonGetters.h"
#include "base/Log.h"
#include "base/ObjectTracer.h"
#include "base/Paths.h"
#include "base/PosixHandles.h"

namespace {

TEST(SplitTest, CutsAtAnyDelimiterAndDropsEmptyItems) {
    std::list<std::string> items;
    EXPECT_TRUE(SplitToList(",,a,b;;c,", ",;", items));
    EXPECT_EQ(items, (std::list<std::string>{"a", "b", "c"}));
    items.clear();
    EXPECT_TRUE(SplitToList("whole text", nullptr, items));
    EXPECT_EQ(items, std::list<std::string>{"whole text"});
    EXPECT_FALSE(SplitToList("", ",", items));
    EXPECT_FALSE(SplitToList(nullptr, ",", items));
}

TEST(ParseIntTest, AcceptsOnlyAWholeDecimalNumber) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {{"12", true, 12},  {" 7", true, 7},  {"+3", true, 3}, {"-4", true, -4},
                          {"0x3", false, 0}, {"3 ", false, 0}, {"", false, 0},  {"99999999999", false, 0}};
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(ParseInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(PathsTest, JoinsNamesToTheDirectoriesAndTellsNamesThatClimbOut) {
    unsetenv("VELTO_HOME");
    setenv("VELTO_RSRC", "", 1);
    EXPECT_EQ(HomeFilePath("hist.dat"), "./hist.dat");
    EXPECT_EQ(ResourceFileURL("lan/home.html"), "file://./lan/home.html");
    EXPECT_EQ(ResourceFilePath("/abs"), ".//abs");
    struct Case {
        const char* name;
        bool contained;
    };
    const Case cases[] = {{"lan/home.html", true},
                          {"a/..b/c", true},
                          {"../etc/passwd", false},
                          {"lan/../../x", false},
                          {"/etc/passwd", false},
                          {"", false},
                          {"..", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsContainedName(c.name), c.contained) << c.name;
    }
}

TEST(EnvTest, ReadsSizesAndNumbers) {
    struct SizeCase {
        const char* value;
        bool ok;
        int width;
        int height;
    };
    const SizeCase sizes[] = {
        {"1920x1080", true, 1920, 1080},  {"1024X600", true, 1024, 600}, {"1280", false, 0, 0},
        {"1280x", false, 0, 0},           {"0x720", false, 0, 0},        {"-5x5", false, 0, 0},
        {" 800x 600junk", true, 800, 600}};
    for (const SizeCase& c : sizes) {
        setenv("VELTO_TEST_SIZE", c.value, 1);
        int width = -1;
        int height = -1;
        EXPECT_EQ(get_size_from_env("VELTO_TEST_SIZE", width, height), c.ok) << c.value;
        EXPECT_EQ(width, c.ok ? c.width : -1) << c.value;
        EXPECT_EQ(height, c.ok ? c.height : -1) << c.value;
    }
    unsetenv("VELTO_TEST_SIZE");
    int width = 1;
    int height = 1;
    EXPECT_FALSE(get_size_from_env("VELTO_TEST_SIZE", width, height));

    struct NumberCase {
        const char* value;
        int number;
    };
    const NumberCase numbers[] = {{"0x0", 0}, {"12", 12}, {"010", 8}, {"", 0}, {"1z", 5}};
    for (const NumberCase& c : numbers) {
        setenv("VELTO_TEST_NUMBER", c.value, 1);
        EXPECT_EQ(get_number_from_env("VELTO_TEST_NUMBER", 5), c.number) << c.value;
    }
    unsetenv("VELTO_TEST_NUMBER");
    EXPECT_EQ(get_number_from_env("VELTO_TEST_NUMBER", 5), 5);

    setenv("VELTO_TEST_U32", "ff00", 1);
    EXPECT_EQ(GetU32FromEnv("VELTO_TEST_U32", 0x4400, "limit"), 0xff00u);
    setenv("VELTO_TEST_U32", "12zz", 1);
    EXPECT_EQ(GetU32FromEnv("VELTO_TEST_U32", 0x4400, "limit"), 0x4400u);
}

TEST(JsonGettersTest, AnswerMembersOfTheirTypeAndDefaultsOtherwise) {
    const CJsonPtr json(cJSON_Parse(R"({"s":"text","e":"","b":true,"i":7,"d":2.5,"wrong":"7"})"));
    ASSERT_TRUE(json);
    std::string text;
    EXPECT_TRUE(JsonGetString(json.get(), "s", text, "def", false));
    EXPECT_EQ(text, "text");
    EXPECT_FALSE(JsonGetString(json.get(), "e", text, "def", false));
    EXPECT_EQ(text, "def");
    EXPECT_TRUE(JsonGetString(json.get(), "missing", text, nullptr, true));
    EXPECT_EQ(text, "def");
    EXPECT_TRUE(JsonCheckString(json.get(), "s", "text", false));
    EXPECT_FALSE(JsonCheckString(json.get(), "s", "other", false));
    bool flag = false;
    EXPECT_TRUE(JsonGetBool(json.get(), "b", flag, false, false));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(JsonGetBool(json.get(), "i", flag, false, false));
    EXPECT_FALSE(flag);
    int32_t number = -1;
    EXPECT_FALSE(JsonGetInt(json.get(), "wrong", number, false));
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(JsonGetInt(json.get(), "i", number, false));
    EXPECT_EQ(number, 7);
    double real = 0;
    EXPECT_TRUE(JsonGetDouble(json.get(), "d", real, false));
    EXPECT_DOUBLE_EQ(real, 2.5);
}

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFdTest, ClosesWhatItHoldsOnceAndNothingItGaveUp) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        UniqueFd read(ends[0]);
        UniqueFd moved(std::move(read));
        EXPECT_FALSE(read.IsValid());  // NOLINT(bugprone-use-after-move): what a move leaves is the point
        EXPECT_EQ(moved.Get(), ends[0]);
        UniqueFd write(ends[1]);
        EXPECT_EQ(write.Release(), ends[1]);
        EXPECT_TRUE(write.Reset());  // holds nothing: nothing to close
    }
    EXPECT_FALSE(IsOpen(ends[0]));
    EXPECT_TRUE(IsOpen(ends[1]));
    UniqueFd again(ends[1]);
    EXPECT_TRUE(again.Reset());
    EXPECT_FALSE(IsOpen(ends[1]));
}

TEST(ObjectTracerTest, CountsLiveObjectsByName) {
    ObjectTracer& tracer = ObjectTracer::Instance();
    tracer.TraceNew("Thing");
    tracer.TraceNew("Thing");
    tracer.TraceDelete("Thing");
    EXPECT_EQ(tracer.Count("Thing"), 1);
    testing::internal::CaptureStdout();
    tracer.Dump();
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        dump.find("=== OBJECT TRACE RESULT BEGIN ===\n\t LEAK[Thing]:1\n=== OBJECT TRACE RESULT END   ===\n"),
        std::string::npos)
        << dump;
}

}  // namespace
