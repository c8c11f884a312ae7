#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/DeviceConfig.h"
#include "display/VTCursorSurface.h"

namespace {

// Answers no surface, and remembers which one was asked for.
class RecordingProvider : public DFBSurfaceProvider {
public:
    DFBContext* GetContext() override { return nullptr; }
    DFBHandle<IDirectFBEventBuffer> GetInput() override { return {}; }
    std::unique_ptr<VTSurface> GetDisplaySurface(int width, int height) override {
        asked = "primary " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    std::unique_ptr<VTSurface> GetDisplaySurface(int id, int width, int height, bool) override {
        asked = "layer " + std::to_string(id) + " " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    std::unique_ptr<VTSurface> GetDisplaySurface(int id, int x, int y, int width, int height, bool) override {
        asked = "window " + std::to_string(id) + " " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    std::unique_ptr<VTSurface> CreateMemorySurface(int, int) override { return nullptr; }
    std::unique_ptr<VTSurface> LoadBitmap(const Bitmap&) override { return nullptr; }
    void CleanDisplaySurfaceContext() override {}
    std::string asked;
};

void SetOrUnset(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

TEST(DeviceConfigTest, ReadsTheScreenFromTheEnvironmentWithSaneDefaults) {
    const struct {
        const char* size;
        const char* layer;
        const char* window;
        const char* surface;
        int imeTop;
    } cases[] = {
        {"1920x1080", nullptr, nullptr, "window 0 1920x1080", 904},
        {"1024X600", nullptr, nullptr, "window 0 1024x600", 424},
        {"1280", nullptr, nullptr, "window 0 1280x720", 544},
        {"1280x", nullptr, nullptr, "window 0 1280x720", 544},
        {"639x480", nullptr, nullptr, "window 0 1280x720", 544},
        {"800x359", nullptr, nullptr, "window 0 1280x720", 544},
        {"0x0", nullptr, nullptr, "window 0 1280x720", 544},
        {nullptr, "-1", "0", "primary 1280x720", 544},
        {nullptr, "1", nullptr, "window 1 1280x720", 544},
        {nullptr, "2", "0x0", "layer 2 1280x720", 544},
        {nullptr, "-1", "1", "", 544},  // a window needs a layer
    };
    for (const auto& c : cases) {
        SetOrUnset("VELTO_DFB_SIZE", c.size);
        SetOrUnset("VELTO_DFB_LAYER", c.layer);
        SetOrUnset("VELTO_DFB_WINDOW", c.window);
        const DeviceConfig config;
        RecordingProvider provider;
        EXPECT_EQ(config.GetScreenSurface(&provider), nullptr);
        EXPECT_EQ(provider.asked, c.surface) << (c.size ? c.size : "") << " " << (c.layer ? c.layer : "");
        EXPECT_EQ(config.GetImeArea(), VTRect(0, c.imeTop, config.GetWidth(), 176));
    }
    unsetenv("VELTO_DFB_SIZE");
    unsetenv("VELTO_DFB_LAYER");
    unsetenv("VELTO_DFB_WINDOW");
    EXPECT_EQ(DeviceConfig::Instance()->GetHomeKey(), 0xF005);
}

TEST(CursorTypeTest, NamesAndTypesMatchExactly) {
    EXPECT_EQ(CursorTypeFromName("hand"), 2);
    EXPECT_EQ(CursorTypeFromName("help"), 5);
    EXPECT_EQ(CursorTypeFromName("Hand"), 0);
    EXPECT_EQ(CursorTypeFromName("pointer"), 0);
    EXPECT_EQ(CursorTypeFromName(nullptr), 0);
    EXPECT_STREQ(CursorNameFromType(3), "beam");
    EXPECT_STREQ(CursorNameFromType(7), "arrow");
    EXPECT_STREQ(CursorNameFromType(-1), "arrow");
}

}  // namespace
