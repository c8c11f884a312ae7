#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VeltoCacheStorage.h"

namespace test {

/// What a cache client received, in order.
class RecordingClient : public VeltoCacheClient {
public:
    void OnLoadStart() override { calls.push_back("start"); }
    void OnLoadFinish() override { calls.push_back("finish"); }
    void OnLoadHead(const char* data, int len) override {
        heads.emplace_back(data, static_cast<size_t>(len));
        head.append(data, static_cast<size_t>(len));
    }
    void OnLoadBody(const char* data, int len) override {
        chunks.push_back(len);
        body.append(data, static_cast<size_t>(len));
    }

    std::vector<std::string> calls;
    std::vector<std::string> heads;
    std::vector<int> chunks;
    std::string head;
    std::string body;
};

/// A fresh cache root per test, and the persist policy over a white list of "http://".
class CacheDirTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return m_root + "/" + name; }
    std::vector<std::string> Subdirectories() const;

    std::string m_root;
};

}  // namespace test
