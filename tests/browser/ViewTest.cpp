#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QueueTask.h"
#include "base/FileUtils.h"
#include "browser/ViewStack.h"
#include "browser/ZPNDialog.h"
#include "display/VTScreen.h"

namespace {

class NoSurface : public VTSurface {
public:
    int GetWidth() override { return 1280; }
    int GetHeight() override { return 720; }
    IDirectFBSurface* GetNativeSurface() override { return nullptr; }
};

/// The application as the views see it, over a real view stack and layout.
class App : public ZPNAppBase {
public:
    explicit App(const std::string& layout) {
        char pattern[] = "/tmp/zpnview.XXXXXX";
        m_dir = mkdtemp(pattern);
        std::ofstream(m_dir + "/zpncfg.json") << layout;
        EXPECT_TRUE(m_config.LoadConfig(m_dir + "/zpncfg.json"));
    }
    ~App() override { RemoveFileOrDir(m_dir); }

    ZPNToolbar* GetToolbar() override { return nullptr; }
    ZPNPageView* GetPageView() override { return nullptr; }
    ZPNHisBookView* GetHisBookView() override { return nullptr; }
    VTIMEMethod* GetIMEMethod() override { return nullptr; }
    const ZPNViewConfig* GetViewConfig(const std::string& name) override {
        return m_config.GetViewConfig(name);
    }
    void QuitApp() override { ++quits; }
    void StackViewTop(StackedView* view) override { stack.Push(view); }
    StackedView* StackViewPop(StackedView* view) override {
        StackedView* top = stack.Top();
        if (top == view) {
            stack.Pop();
        }
        return top;
    }
    void StackShowExitDialog() override { ++exitQuestions; }
    void StackShowBookmarkDialog(const std::string&, const std::string&, const std::string&) override {}
    void StackShowDialog(ZPNDialogClient*, int, const std::string&, const std::string&) override {}

    ViewStack stack;
    int quits = 0;
    int exitQuestions = 0;

private:
    std::string m_dir;
    ZPNConfig m_config;
};

class Client : public ZPNDialogClient {
public:
    void OnDialogResponse(const std::string& text) override { answers.push_back(text); }
    std::vector<std::string> answers;
};

constexpr const char* kLayout = R"({"views": [
    {"name": "dialog", "bounds": {"l": 0, "t": 0, "r": 1280, "b": 720}, "ps": [{"active": "Answer"}]}]})";

class ViewTest : public ::testing::Test {
protected:
    ViewTest() : m_app(kLayout), m_screen(&m_surface) {}

    std::unique_ptr<ZPNDialog> MakeDialog() {
        auto dialog = std::make_unique<ZPNDialog>(&m_app, &m_loop, &m_screen, nullptr,
                                                  VTRect(0, 0, 1280, 720), std::make_unique<NoSurface>());
        dialog->InstallHotKey();
        return dialog;
    }
    /// What the page would send: a command of the view, run as the view runs it.
    static bool Answer(VTAppView& view, const std::string& command, std::string value = "") {
        auto handler = view.FindCommand(command);
        if (!handler) {
            return false;
        }
        (*handler)(value);
        return true;
    }

    QueueTask m_loop;
    App m_app;
    NoSurface m_surface;
    VTScreen m_screen;
};

TEST_F(ViewTest, AGenericAnswerReachesItsClientOnceAndNeverAClientThatIsGone) {
    auto dialog = MakeDialog();
    Client client;
    dialog->PopupGenericDialog(&client, 2, "title", "message");
    EXPECT_EQ(m_app.stack.Top(), dialog.get());
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_FALSE(Answer(*dialog, "dialog:yes")) << "the exit and bookmark answers are not armed";
    ASSERT_TRUE(Answer(*dialog, "dialogresponse", "yes"));
    EXPECT_EQ(client.answers, std::vector<std::string>{"yes"});
    EXPECT_EQ(m_app.stack.Top(), nullptr);
    EXPECT_FALSE(dialog->IsVisible());
    ASSERT_TRUE(Answer(*dialog, "dialogresponse", "again"));
    EXPECT_EQ(client.answers.size(), 1u) << "the client is forgotten after its answer";

    auto gone = std::make_unique<Client>();
    dialog->PopupGenericDialog(gone.get(), 0, "t", "m");
    gone.reset();
    EXPECT_TRUE(Answer(*dialog, "dialogresponse", "ok"));
    EXPECT_EQ(m_app.stack.Top(), nullptr);
}

TEST_F(ViewTest, TheExitQuestionClosesBeforeItQuitsAndDisarmsTheGenericAnswer) {
    auto dialog = MakeDialog();
    Client client;
    dialog->PopupGenericDialog(&client, 1, "t", "m");
    dialog->ShowExitDialog();
    EXPECT_FALSE(Answer(*dialog, "dialogresponse", "ok"));
    ASSERT_TRUE(Answer(*dialog, "dialog:no"));
    EXPECT_EQ(m_app.stack.Top(), nullptr);
    EXPECT_EQ(m_app.quits, 0);
    dialog->ShowExitDialog();
    ASSERT_TRUE(Answer(*dialog, "dialog:yes"));
    EXPECT_EQ(m_app.stack.Top(), nullptr);
    EXPECT_EQ(m_app.quits, 1);
    EXPECT_TRUE(client.answers.empty());
}

// Another view on the stack: it only records what reaches it.
class OtherView : public StackedView {
public:
    void OnStackChange(bool) override {}
    void OnStackAppend() override {}
    void OnStackRemove() override {}
    void OnIMEChanged(bool) override {}
    bool OnHotKeyEvent(const VTEvent&) override { return false; }
    bool OnPreKeyEvent(VTEvent&) override { return false; }
};

TEST_F(ViewTest, BackClosesTheDialogOnlyWhileItIsTheTop) {
    auto dialog = MakeDialog();
    dialog->ShowExitDialog();
    ASSERT_EQ(m_app.stack.Top(), dialog.get());
    OtherView above;
    m_app.stack.Push(&above);

    VTEvent back{};
    back.type = static_cast<int32_t>(VTEventType::KeyDown);
    for (const int key : {0xF048, 0x0008}) {  // BACK, BACKSPACE
        SCOPED_TRACE(key);
        back.key = key;
        dialog->OnHotKeyEvent(back);
        EXPECT_EQ(m_app.stack.Top(), &above) << "a key for a dialog under another view closes nothing";
        EXPECT_TRUE(m_app.stack.Contains(dialog.get()));
        EXPECT_TRUE(dialog->IsVisible());
    }

    m_app.stack.Pop();
    ASSERT_EQ(m_app.stack.Top(), dialog.get());
    back.key = 0xF048;
    EXPECT_TRUE(dialog->OnHotKeyEvent(back));
    EXPECT_EQ(m_app.stack.Top(), nullptr);
    EXPECT_FALSE(m_app.stack.Contains(dialog.get()));
    VTEvent exit = back;
    exit.key = 0xF062;
    EXPECT_FALSE(dialog->OnHotKeyEvent(exit)) << "EXIT reaches the dialog's page";
}

TEST_F(ViewTest, ConfiguredKeysAndPromptsComeFromTheViewsLayoutEntry) {
    auto dialog = MakeDialog();
    std::string prompt = "stale";
    dialog->GetPrompt("active", prompt);
    EXPECT_EQ(prompt, "Answer");
    dialog->GetPrompt("none", prompt);
    EXPECT_EQ(prompt, "");
    EXPECT_EQ(dialog->GetHotKey("hotkey.back"), 0);
    VTRegion opaque;
    dialog->OpaqueRegion(opaque);
    EXPECT_TRUE(opaque.IsEmpty()) << "a transparent view lets the views below it paint";
}

}  // namespace
