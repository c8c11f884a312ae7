#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/VideoResourceManager.h"

namespace {

/// A player that writes what the manager tells it into a journal shared by all, and unregisters itself
/// from its destructor as a real one does.
class Client : public VideoResourceClient {
public:
    Client(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal) {}
    ~Client() override {
        m_journal.push_back("delete " + m_name);
        if (VideoResourceManager* manager = VideoResourceManager::Instance()) {
            manager->Unregister(this);
        }
    }
    void onResourceRevoked() override { m_journal.push_back("revoke " + m_name); }
    void onResourceRequire() override { m_journal.push_back("require " + m_name); }
    bool isResourceInvoked() override { return true; }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

struct AcquireCase {
    const char* what;
    std::vector<int> registered;  // indexes of the clients A, B, C, D, in order of registration
    int requester;
    std::vector<std::string> told;
};

const AcquireCase kAcquireCases[] = {
    {"the only client", {0}, 0, {"require A"}},
    {"the middle of three", {0, 1, 2}, 1, {"revoke A", "revoke C", "require B"}},
    {"in order of registration", {2, 0, 1}, 0, {"revoke C", "revoke B", "require A"}},
    {"never registered", {0, 1}, 3, {"revoke A", "revoke B", "require D"}},
    {"on an empty list", {}, 2, {"require C"}},
};

TEST(VideoResourceManagerTest, RevokesEveryOtherClientInOrderOfRegistrationThenTellsTheRequester) {
    for (const AcquireCase& c : kAcquireCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        std::vector<std::unique_ptr<Client>> clients;
        for (const char* name : {"A", "B", "C", "D"}) {
            clients.push_back(std::make_unique<Client>(name, journal));
        }
        VideoResourceManager manager;
        for (int index : c.registered) {
            manager.Register(clients[index].get());
        }
        manager.Acquire(clients[c.requester].get());
        EXPECT_EQ(journal, c.told);

        // A requester that wasn't listed is listed now, once: the next acquisition revokes it.
        journal.clear();
        Client other("other", journal);
        manager.Acquire(&other);
        std::vector<std::string> revoked;
        for (int index : c.registered) {
            revoked.push_back(std::string("revoke ") + "ABCD"[index]);
        }
        if (std::find(c.registered.begin(), c.registered.end(), c.requester) == c.registered.end()) {
            revoked.push_back(std::string("revoke ") + "ABCD"[c.requester]);
        }
        revoked.emplace_back("require other");
        EXPECT_EQ(journal, revoked);
        for (int index : c.registered) {
            manager.Unregister(clients[index].get());
        }
        manager.Unregister(clients[c.requester].get());
        manager.Unregister(&other);
    }
}

TEST(VideoResourceManagerTest, UnregisterRemovesEveryEntryOfAClientAndIgnoresAnUnlistedOne) {
    std::vector<std::string> journal;
    Client a("A", journal);
    Client b("B", journal);
    Client unlisted("U", journal);
    VideoResourceManager manager;
    manager.Register(&a);
    manager.Register(&b);
    manager.Register(&a);
    manager.Unregister(&unlisted);
    manager.Unregister(&a);
    manager.Acquire(&b);
    EXPECT_EQ(journal, (std::vector<std::string>{"require B"}));
    manager.Unregister(&b);
}

TEST(VideoResourceManagerTest, DeletesTheClientsStillListedInOrderAndEachFindsItselfGone) {
    std::vector<std::string> journal;
    auto manager = std::make_unique<VideoResourceManager>();
    VideoResourceManager::SetInstance(manager.get());
    for (const char* name : {"A", "B", "C"}) {
        manager->Register(new Client(name, journal));  // the manager deletes what it still lists
    }
    manager.reset();
    VideoResourceManager::SetInstance(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"delete A", "delete B", "delete C"}));
}

}  // namespace
