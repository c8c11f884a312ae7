#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "downloader/DLDHttpResponse.h"

namespace {

void Feed(DLDHttpResponse& response, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        response.OnHeadReceived(line.c_str(), static_cast<int>(line.size()));
    }
}

struct HeadCase {
    const char* name;
    std::vector<std::string> lines;
    int code;
    bool seekable;
    int64_t rangeStart;
    int64_t rangeEnd;
    int64_t contentSize;
    bool faulty = false;  // the head can't be trusted
};

void PrintTo(const HeadCase& c, std::ostream* os) {
    *os << c.name;
}

class ResponseHeads : public testing::TestWithParam<HeadCase> {};

TEST_P(ResponseHeads, ParseIntoTheFieldsTheReaderUses) {
    const HeadCase& c = GetParam();
    DLDHttpResponse response;
    Feed(response, c.lines);
    EXPECT_TRUE(response.IsHeadComplete());
    EXPECT_EQ(response.GetHttpCode(), c.code);
    EXPECT_EQ(!response.IsNotSeekable(), c.seekable);
    EXPECT_EQ(response.GetRangeStart(), c.rangeStart);
    EXPECT_EQ(response.GetRangeEnd(), c.rangeEnd);
    EXPECT_EQ(response.GetContentSize(), c.contentSize);
    EXPECT_EQ(response.GetFault() != nullptr, c.faulty);
}

const HeadCase kHeads[] = {
    {"Partial",
     {"HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 100-199/1000\r\n", "Content-Length: 100\r\n",
      "\r\n"},
     206,
     true,
     100,
     199,
     1000},
    {"WholeWithoutRanges",
     {"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n", "\r\n"},
     200,
     false,
     0,
     0,
     1000},
    {"WholeWithRanges", {"HTTP/1.1 200 OK\r\n", "Accept-Ranges: bytes\r\n", "\r\n"}, 200, true, 0, 0, -1},
    {"RangesRefused", {"HTTP/1.1 200 OK\r\n", "Accept-Ranges: none\r\n", "\r\n"}, 200, false, 0, 0, -1},
    // HTTP/2 sends every name in lower case.
    {"LowerCaseNames",
     {"HTTP/2 206\r\n", "content-range: bytes 5-9/10\r\n", "content-length: 5\r\n", "\r\n"},
     206,
     true,
     5,
     9,
     10},
    {"UnknownTotal",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 0-99/*\r\n", "\r\n"},
     206,
     true,
     0,
     99,
     -1},
    // A range that isn't "first-last/total" with first <= last (< total) is no range.
    {"OpenRangeEnd",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 5-\r\n", "\r\n"},
     206,
     false,
     0,
     0,
     -1,
     true},
    {"NegativeRangeStart",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes -4096-10/100\r\n", "\r\n"},
     206,
     false,
     0,
     0,
     -1,
     true},
    {"RangeStartTooLarge",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 9223372036854775000-9223372036854775806/*\r\n",
      "\r\n"},
     206,
     false,
     0,
     0,
     -1,
     true},
    {"RangeStartOverflows",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 99999999999999999999-1/*\r\n", "\r\n"},
     206,
     false,
     0,
     0,
     -1,
     true},
    {"RangeLastBeforeFirst",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 50-10/100\r\n", "\r\n"},
     206,
     false,
     0,
     0,
     -1,
     true},
    {"RangeBeyondItsTotal",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 0-100/100\r\n", "\r\n"},
     206,
     false,
     0,
     0,
     -1,
     true},
    {"RangeWithTrailingJunk",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 0-9/100x\r\n", "\r\n"},
     206,
     false,
     0,
     0,
     -1,
     true},
    {"PartialWithoutRange",
     {"HTTP/1.1 206 Partial\r\n", "Content-Length: 10\r\n", "\r\n"},
     206,
     true,
     0,
     0,
     -1,
     true},
    {"PartialLengthNotItsRange",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 0-99/1000\r\n", "Content-Length: 50\r\n", "\r\n"},
     206,
     true,
     0,
     99,
     1000,
     true},
    {"NegativeLength", {"HTTP/1.1 200 OK\r\n", "Content-Length: -5\r\n", "\r\n"}, 200, false, 0, 0, -1, true},
    {"LengthTooLarge",
     {"HTTP/1.1 200 OK\r\n", "Content-Length: 9223372036854775807\r\n", "\r\n"},
     200,
     false,
     0,
     0,
     -1,
     true},
    {"LengthNotANumber",
     {"HTTP/1.1 200 OK\r\n", "Content-Length: 12ab\r\n", "\r\n"},
     200,
     false,
     0,
     0,
     -1,
     true},
    {"TwoDifferingLengths",
     {"HTTP/1.1 200 OK\r\n", "Content-Length: 10\r\n", "Content-Length: 20\r\n", "\r\n"},
     200,
     false,
     0,
     0,
     20,
     true},
    {"TwoEqualLengths",
     {"HTTP/1.1 200 OK\r\n", "Content-Length: 20\r\n", "Content-Length: 20 \r\n", "\r\n"},
     200,
     false,
     0,
     0,
     20},
    {"BeyondFourGiB",
     {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 5368709120-5368709219/5368709220\r\n", "\r\n"},
     206,
     true,
     5368709120LL,
     5368709219LL,
     5368709220LL},
    {"RangeOutsideA206",
     {"HTTP/1.1 200 OK\r\n", "Content-Range: bytes 100-199/1000\r\n", "\r\n"},
     200,
     false,
     0,
     0,
     -1},
    {"SpaceBeforeTheColon", {"HTTP/1.1 200 OK\r\n", "Content-Length : 10\r\n", "\r\n"}, 200, false, 0, 0, -1},
    {"SecondHeadAfterARedirect",
     {"HTTP/1.1 302 Found\r\n", "Content-Length: 7\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
      "Content-Length: 50\r\n", "\r\n"},
     200,
     false,
     0,
     0,
     50},
};

INSTANTIATE_TEST_SUITE_P(Heads, ResponseHeads, testing::ValuesIn(kHeads),
                         [](const testing::TestParamInfo<HeadCase>& param) { return param.param.name; });

TEST(DLDHttpResponse, KeepsEveryLineByKeyAndOnlyTheLastHeadAfterARedirect) {
    DLDHttpResponse response;
    Feed(response, {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "X-Flag\r\n",
                    "content-length: 3\r\n", "\r\n"});
    const auto& headers = response.GetHeaders();
    EXPECT_EQ(headers.count("Location"), 0u);
    ASSERT_EQ(headers.count("X-Flag"), 1u);
    EXPECT_EQ(headers.at("X-Flag"), "");
    EXPECT_EQ(headers.at("content-length"), "3");
}

TEST(DLDHttpResponse, IsIncompleteUntilTheBlankLineAndResetsWhole) {
    DLDHttpResponse response;
    Feed(response, {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 1-2/3\r\n"});
    EXPECT_FALSE(response.IsHeadComplete());
    EXPECT_EQ(response.GetHttpCode(), 206);
    response.Reset();
    EXPECT_EQ(response.GetHttpCode(), 0);
    EXPECT_EQ(response.GetContentSize(), -1);
    EXPECT_TRUE(response.IsNotSeekable());
    EXPECT_TRUE(response.GetHeaders().empty());
}

// Lines come as the transfer hands them over, without a NUL after them.
TEST(DLDHttpResponse, ReadsNoByteBeyondTheLengthOfALine) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody";
    std::vector<std::unique_ptr<char[]>> lines;
    DLDHttpResponse response;
    size_t begin = 0;
    for (size_t end = 0; (end = head.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        const size_t size = end + 2 - begin;
        lines.push_back(std::make_unique<char[]>(size));  // exactly the line: asan sees a byte more
        memcpy(lines.back().get(), head.data() + begin, size);
        response.OnHeadReceived(lines.back().get(), static_cast<int>(size));
    }
    EXPECT_TRUE(response.IsHeadComplete());
    EXPECT_EQ(response.GetHttpCode(), 200);
    EXPECT_EQ(response.GetContentSize(), 12);
}

TEST(DLDHttpResponse, PromisesTheEndOfItsRangeOrLengthButNotOfAnEncodedBody) {
    struct Case {
        std::vector<std::string> lines;
        int64_t end;
    } const kCases[] = {
        {{"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 100-199/1000\r\n", "\r\n"}, 200},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n", "\r\n"}, 1000},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n", "Content-Encoding: identity\r\n", "\r\n"}, 1000},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n", "Content-Encoding: gzip\r\n", "\r\n"}, -1},
        {{"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n", "\r\n"}, -1},
    };
    for (const Case& c : kCases) {
        DLDHttpResponse response;
        Feed(response, c.lines);
        EXPECT_EQ(response.GetPromisedEnd(), c.end) << c.lines[1];
    }
}

}  // namespace
