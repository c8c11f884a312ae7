#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QueueTask.h"
#include "base/FileUtils.h"
#include "browser/ZPNPluginWrapper.h"
#include "browser/ZPNStatusPlugin.h"
#include "browser/ZPNStoragePlugin.h"
#include "browser/ZPNToolbarPlugin.h"

namespace {

class Delegate : public ZPNPluginDelegate {
public:
    bool Load(const std::string& url, bool home) override { return Note((home ? "home " : "load ") + url); }
    bool Reload() override { return Note("reload"); }
    bool Forward() override { return Note("forward"); }
    bool Backward() override { return Note("backward"); }
    bool RequestQuit() override { return Note("quit"); }
    bool ShowHistory() override { return Note("history"); }
    bool ShowBookmark() override { return Note("bookmark"); }
    bool ShowDialog(ZPNDialogClient* client, int type, std::string title, std::string message) override {
        lastClient = client;
        return Note("dialog " + std::to_string(type) + " " + title + " " + message);
    }

    std::vector<std::string> calls;
    ZPNDialogClient* lastClient = nullptr;

private:
    bool Note(const std::string& call) {
        calls.push_back(call);
        return true;
    }
};

VJSValue Text(const std::string& text) {
    VJSValue value;
    value.SetString(text);
    return value;
}

VJSValue Number(double number) {
    VJSValue value;
    value.SetNumber(number);
    return value;
}

bool Call(VJSObject& object, const char* name, std::vector<VJSValue> args, VJSValue* result = nullptr) {
    VJSValue ignored;
    return object.CallMethod(name, args, result != nullptr ? *result : ignored, nullptr);
}

TEST(NavigatorTest, CarriesOutItsRequestsLaterOnTheMainLoop) {
    QueueTask loop;
    Delegate delegate;
    ZPNToolbarPlugin navigator(&loop);
    EXPECT_FALSE(Call(navigator, "Load", {Text("http://a/")})) << "no delegate yet";
    navigator.SetDelegate(&delegate);

    EXPECT_TRUE(Call(navigator, "Home", {Text("lan/start.html")}));
    EXPECT_TRUE(Call(navigator, "Load", {Number(3)}));  // not a text: the empty one
    EXPECT_TRUE(Call(navigator, "Reload", {Number(1), Number(2)}));
    EXPECT_TRUE(Call(navigator, "ShowHistory", {}));
    EXPECT_TRUE(Call(navigator, "ShowDialog", {Number(2), Text("t"), Text("m")}));
    EXPECT_TRUE(Call(navigator, "RequestQuit", {}));
    EXPECT_FALSE(Call(navigator, "Load", {Text("a"), Text("b")}));
    EXPECT_FALSE(Call(navigator, "ShowDialog", {Text("2"), Text("t"), Text("m")}));
    EXPECT_FALSE(Call(navigator, "Nothing", {}));
    EXPECT_TRUE(delegate.calls.empty());

    loop.Run();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"home lan/start.html", "load ", "reload", "history",
                                                        "dialog 2 t m", "quit"}));
    EXPECT_EQ(delegate.lastClient, static_cast<ZPNDialogClient*>(&navigator));
}

TEST(NavigatorTest, AQueuedRequestReachesNeitherAGoneObjectNorAGoneDelegate) {
    QueueTask loop;
    Delegate delegate;
    {
        ZPNToolbarPlugin navigator(&loop);
        navigator.SetDelegate(&delegate);
        Call(navigator, "Forward", {});
    }
    ZPNToolbarPlugin navigator(&loop);
    navigator.SetDelegate(&delegate);
    Call(navigator, "Backward", {});
    navigator.SetDelegate(nullptr);
    EXPECT_EQ(loop.Pending(), 2u);
    loop.Run();
    EXPECT_TRUE(delegate.calls.empty());
}

TEST(WrapperTest, TheObjectFiresThroughItsNewestWrapperAndOutlivesNone) {
    auto status = std::make_unique<ZPNStatusPlugin>();
    auto older = std::make_unique<ZPNPluginWrapper>(status.get());
    auto newer = std::make_unique<ZPNPluginWrapper>(status.get());
    EXPECT_EQ(status->GetWrapper(), newer.get());
    EXPECT_TRUE(newer->hasAttrEvent("onLoadingFailed"));
    EXPECT_FALSE(newer->hasMethod("onLoadingFailed"));

    older.reset();  // an older wrapper going leaves the newer one attached
    EXPECT_EQ(status->GetWrapper(), newer.get());
    newer.reset();
    EXPECT_EQ(status->GetWrapper(), nullptr);
    status->OnLoadingFailed(1, "dropped");  // no wrapper: nothing to fire through

    auto held = std::make_unique<ZPNPluginWrapper>(status.get());
    status.reset();  // the engine still holds its wrapper
    EXPECT_EQ(held->GetObject(), nullptr);
    EXPECT_FALSE(held->hasAttrEvent("onLoadingFailed"));
    held.reset();
}

class StoragePluginTest : public ::testing::Test {
protected:
    StoragePluginTest() {
        char pattern[] = "/tmp/storageplugin.XXXXXX";
        m_dir = mkdtemp(pattern);
        m_path = m_dir + "/book.dat";
    }
    ~StoragePluginTest() override { RemoveFileOrDir(m_dir); }

    std::unique_ptr<ZPNStoragePlugin> Open(uint32_t capacity) {
        auto list = std::make_unique<ZPNStoragePlugin>(&m_loop, "bookmark", m_path, capacity);
        EXPECT_TRUE(list->Init());
        return list;
    }
    static double Size(ZPNStoragePlugin& list) {
        VJSValue size;
        EXPECT_TRUE(list.GetProperty("size", size));
        return size.GetNumber();
    }
    /// The title of the entry, through the page's template.
    static std::string Item(ZPNStoragePlugin& list, double index) {
        VJSValue result;
        EXPECT_TRUE(Call(list, "item", {Number(index), Text("%u|%s|")}, &result));
        const std::string text = result.GetString();
        const size_t bar = text.find('|');
        return bar == std::string::npos ? text : text.substr(bar + 1, text.size() - bar - 2);
    }

    QueueTask m_loop;
    std::string m_dir;
    std::string m_path;
};

TEST_F(StoragePluginTest, AWrapperAnswersForItsListOnlyWhileTheListLives) {
    auto list = Open(8);
    list->SaveEntry("a", "", "http://a/");
    ASSERT_TRUE(Call(*list, "refresh", {}));
    ZPNPluginWrapper wrapper(list.get());
    VJSValue size;
    ASSERT_TRUE(wrapper.GetProperty("size", size));
    EXPECT_EQ(size.GetNumber(), 1);
    EXPECT_TRUE(wrapper.hasProperty("size"));
    EXPECT_TRUE(Call(wrapper, "refresh", {}));

    list.reset();  // the engine still holds the wrapper
    EXPECT_FALSE(wrapper.GetProperty("size", size));
    EXPECT_FALSE(wrapper.hasProperty("size"));
    EXPECT_FALSE(wrapper.hasMethod("refresh"));
    EXPECT_FALSE(Call(wrapper, "refresh", {}));
    VJSValue value;
    value.SetNumber(3);
    EXPECT_FALSE(wrapper.SetProperty("size", value));
}

TEST_F(StoragePluginTest, RemovalsAreMarkedOnTheSnapshotAndTakeEffectAtRefresh) {
    auto list = Open(8);
    for (const char* name : {"a", "b", "c", "d"}) {
        list->SaveEntry(name, "", std::string("http://") + name + "/");
    }
    EXPECT_EQ(Size(*list), 0) << "no snapshot before the first refresh";
    ASSERT_TRUE(Call(*list, "refresh", {}));
    ASSERT_EQ(Size(*list), 4);
    VJSValue json;
    ASSERT_TRUE(Call(*list, "item_json", {Number(0)}, &json));
    EXPECT_NE(json.GetString().find("\"url\":\"http://a/\""), std::string::npos) << json.GetString();
    VJSValue fields;
    ASSERT_TRUE(Call(*list, "item", {Number(3), Text("%u %s %s %s")}, &fields));
    EXPECT_NE(fields.GetString().find(" d  http://d/"), std::string::npos) << fields.GetString();

    VJSValue removed;
    ASSERT_TRUE(Call(*list, "remove", {Number(0)}, &removed));
    EXPECT_TRUE(removed.GetBoolean());
    ASSERT_TRUE(Call(*list, "remove", {Number(0)}));
    EXPECT_EQ(Size(*list), 2);
    EXPECT_EQ(Item(*list, 0), "c");
    EXPECT_EQ(list->GetCount(), 4u) << "nothing is deleted before the refresh";
    Call(*list, "refresh", {});
    EXPECT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(Item(*list, 0), "c");

    ASSERT_TRUE(Call(*list, "removeall", {}));
    EXPECT_EQ(Item(*list, 0), "c") << "still readable until the refresh";
    VJSValue outside;
    EXPECT_TRUE(Call(*list, "item", {Number(7), Text("%s")}, &outside));
    EXPECT_TRUE(outside.IsUndefined());
    EXPECT_FALSE(Call(*list, "remove", {Text("0")})) << "not a number: an unknown call";
    Call(*list, "refresh", {});
    EXPECT_EQ(Size(*list), 0);
    EXPECT_EQ(list->GetCount(), 0u);
}

TEST_F(StoragePluginTest, AMarkOnASlotReusedMeanwhileDeletesNothing) {
    auto list = Open(2);
    list->SaveEntry("old", "", "http://old/");
    list->SaveEntry("kept", "", "http://kept/");
    Call(*list, "refresh", {});
    Call(*list, "remove", {Number(0)});         // "old"
    list->SaveEntry("new", "", "http://new/");  // full: takes the slot of "old"
    Call(*list, "refresh", {});
    EXPECT_EQ(list->GetCount(), 2u);
    ASSERT_EQ(Size(*list), 2);
    EXPECT_EQ(Item(*list, 0) + " " + Item(*list, 1), "kept new");
}

TEST_F(StoragePluginTest, MarksStillPendingReachTheFileWhenTheListGoes) {
    {
        auto list = Open(4);
        list->SaveEntry("a", "", "http://a/");
        list->SaveEntry("b", "", "http://b/");
        Call(*list, "refresh", {});
        Call(*list, "remove", {Number(1)});
    }
    auto again = Open(4);
    Call(*again, "refresh", {});
    ASSERT_EQ(Size(*again), 1);
    EXPECT_EQ(Item(*again, 0), "a");
}

}  // namespace
