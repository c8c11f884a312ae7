#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/FixedStatck.h"
#include "browser/ViewStack.h"

namespace {

/// Writes every call it receives into a shared journal as "name:call".
class Recorder : public StackedView {
public:
    Recorder(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal) {}
    void OnStackChange(bool top) override { Note(top ? "top" : "below"); }
    void OnStackAppend() override { Note("append"); }
    void OnStackRemove() override { Note("remove"); }
    void OnIMEChanged(bool shown) override { Note(shown ? "ime" : "noime"); }
    bool OnHotKeyEvent(const VTEvent&) override {
        Note("hotkey");
        return true;
    }
    bool OnPreKeyEvent(VTEvent&) override {
        Note("prekey");
        return true;
    }

private:
    void Note(const char* call) { m_journal.push_back(m_name + ":" + call); }

    std::string m_name;
    std::vector<std::string>& m_journal;
};

using Journal = std::vector<std::string>;

TEST(ViewStackTest, PushingAnElementAlreadyOnTheStackPopsOnlyWhatLiesAboveIt) {
    Journal journal;
    Recorder a("a", journal), b("b", journal), c("c", journal);
    ViewStack stack;
    stack.Push(&a);
    stack.Push(&b);
    stack.Push(&c);
    EXPECT_EQ(journal, (Journal{"a:append", "a:below", "b:append", "b:below", "c:append"}));

    journal.clear();
    stack.Push(&a);
    EXPECT_EQ(journal, (Journal{"c:remove", "b:remove", "a:top"}));
    EXPECT_EQ(stack.Top(), &a);

    journal.clear();
    stack.Push(&a);  // already the top: nothing popped, nothing told
    stack.Push(nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST(ViewStackTest, PopTellsTheRemovedElementAndThenTheNewTop) {
    Journal journal;
    Recorder a("a", journal), b("b", journal);
    ViewStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    stack.Push(&a);
    stack.Push(&b);
    journal.clear();
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(journal, (Journal{"b:remove", "a:top"}));
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.Top(), nullptr);

    stack.Push(&a);
    journal.clear();
    stack.Clear();
    EXPECT_EQ(stack.Top(), nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST(FixedStatckTest, OnlyTheCurrentMemberTakesKeysAndTopChanges) {
    Journal journal;
    Recorder toolbar("toolbar", journal), page("page", journal);
    FixedStatck fixed;
    VTEvent event{};
    EXPECT_FALSE(fixed.OnHotKeyEvent(event));  // no member yet
    fixed.Append(&toolbar);
    fixed.Append(&page);
    EXPECT_EQ(fixed.GetCurrent(), &page);
    EXPECT_EQ(journal, (Journal{"toolbar:append", "page:append"}));

    journal.clear();
    fixed.SetCurrent(&toolbar);  // inactive: the old member hears nothing
    EXPECT_EQ(journal, (Journal{"toolbar:below"}));

    ViewStack stack;
    journal.clear();
    stack.Push(&fixed);
    EXPECT_EQ(journal, (Journal{"toolbar:append", "page:append"}));

    journal.clear();
    fixed.SetCurrent(&toolbar);  // already current
    fixed.SetCurrent(&page);
    EXPECT_TRUE(fixed.OnHotKeyEvent(event));
    EXPECT_TRUE(fixed.OnPreKeyEvent(event));
    fixed.OnIMEChanged(true);
    EXPECT_EQ(journal, (Journal{"toolbar:below", "page:top", "page:hotkey", "page:prekey", "page:ime"}));

    journal.clear();
    fixed.Forget();
    EXPECT_EQ(fixed.GetCurrent(), nullptr);
    fixed.OnStackRemove();
    EXPECT_TRUE(journal.empty());
}

}  // namespace
