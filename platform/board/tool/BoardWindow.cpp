#include "BoardWindow.h"

#include <SDL.h>
#include <directfb.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Board.h"

namespace board {
namespace {

struct KeyMapping {
    SDL_Keycode key;
    DFBInputDeviceKeySymbol symbol;
};

// The remote's keys on a keyboard; characters arrive as text.
constexpr KeyMapping kKeys[] = {
    {SDLK_UP, DIKS_CURSOR_UP},
    {SDLK_DOWN, DIKS_CURSOR_DOWN},
    {SDLK_LEFT, DIKS_CURSOR_LEFT},
    {SDLK_RIGHT, DIKS_CURSOR_RIGHT},
    {SDLK_RETURN, DIKS_OK},
    {SDLK_KP_ENTER, DIKS_OK},
    {SDLK_ESCAPE, DIKS_BACK},
    {SDLK_BACKSPACE, DIKS_BACKSPACE},
    {SDLK_HOME, DIKS_HOME},
    {SDLK_END, DIKS_EXIT},
    {SDLK_F1, DIKS_RED},
    {SDLK_F2, DIKS_GREEN},
    {SDLK_F3, DIKS_YELLOW},
    {SDLK_F4, DIKS_BLUE},
    {SDLK_F5, DIKS_PLAY},
    {SDLK_F6, DIKS_PAUSE},
    {SDLK_F7, DIKS_STOP},
    {SDLK_F8, DIKS_INFO},
    {SDLK_PAGEUP, DIKS_CHANNEL_UP},
    {SDLK_PAGEDOWN, DIKS_CHANNEL_DOWN},
    {SDLK_DELETE, DIKS_DELETE},
};

constexpr int kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};  // as DIBI_ counts them

bool SendKey(Board& board, SDL_Keycode key, bool down) {
    for (const KeyMapping& m : kKeys) {
        if (m.key == key) {
            board.SendInput({down ? InputKind::KeyDown : InputKind::KeyUp, m.symbol, 0, 0});
            return true;
        }
    }
    return false;
}

void SendText(Board& board, const char* text) {
    // Each character of the text is one press of its key; non-ASCII characters are passed as UTF-32.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        int32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra > 0) {
            c &= 0x3F >> extra;
        }
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) {
            c = (c << 6) | (*p++ & 0x3F);
        }
        board.SendInput({InputKind::KeyDown, c, 0, 0});
        board.SendInput({InputKind::KeyUp, c, 0, 0});
    }
}

void SendButton(Board& board, const SDL_MouseButtonEvent& e) {
    for (int i = 0; i < 3; ++i) {
        if (kButtons[i] == e.button) {
            board.SendInput(
                {e.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp, i, e.x, e.y});
        }
    }
}

template <typename T, void (*Destroy)(T*)>
struct SdlDeleter {
    void operator()(T* handle) const { Destroy(handle); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_Renderer, SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_Texture, SDL_DestroyTexture>>;

/// SDL's video, up for as long as it lives.
class SdlVideo {
public:
    SdlVideo() : m_up(SDL_Init(SDL_INIT_VIDEO) == 0) {}
    ~SdlVideo() {
        if (m_up) {
            SDL_Quit();
        }
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool up() const { return m_up; }

private:
    bool m_up;
};

class Screen {
public:
    Screen(SDL_Window* window, SDL_Renderer* renderer) : m_window(window), m_renderer(renderer) {}

    void Draw(const Board& board) {
        uint32_t width = 0, height = 0;
        if (!Compositor(board.memory()).Compose(board.Layer(), &m_pixels, &width, &height)) {
            return;
        }
        if (width != m_width || height != m_height) {
            m_texture.reset(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                              int(width), int(height)));
            SDL_SetWindowSize(m_window, int(width), int(height));
            SDL_RenderSetLogicalSize(m_renderer, int(width), int(height));
            m_width = width;
            m_height = height;
        }
        SDL_UpdateTexture(m_texture.get(), nullptr, m_pixels.data(), int(width * 4));
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture.get(), nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }

private:
    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    TexturePtr m_texture;
    std::vector<uint32_t> m_pixels;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

void HandleEvent(Board& board, Screen& screen, const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        screen.Draw(board);
    } else if (e.type == SDL_QUIT) {
        board.Terminate();
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        SendKey(board, e.key.keysym.sym, e.type == SDL_KEYDOWN);
    } else if (e.type == SDL_TEXTINPUT) {
        SendText(board, e.text.text);
    } else if (e.type == SDL_MOUSEMOTION) {
        board.SendInput({InputKind::Motion, 0, e.motion.x, e.motion.y});
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        SendButton(board, e.button);
    } else if (e.type == SDL_MOUSEWHEEL) {
        board.SendInput({InputKind::Wheel, -e.wheel.y, 0, 0});
    }
}

}  // namespace

int BoardWindow::Run(Board& board, char* const* argv, std::string* error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const SdlVideo video;
    if (!video.up()) {
        *error = std::string("cannot open a window (") + SDL_GetError() + "); use run --headless";
        return -1;
    }
    const WindowPtr window(
        SDL_CreateWindow("Velto board", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, 0));
    const RendererPtr renderer(window ? SDL_CreateRenderer(window.get(), -1, 0) : nullptr);
    if (!renderer) {
        *error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return -1;
    }
    board.SetAudible(true);
    const Uint32 redraw = SDL_RegisterEvents(2);
    const Uint32 ended = redraw + 1;
    std::atomic<bool> pending{false};
    board.SetOnChange([&] {
        // One redraw in the queue at a time: a burst of flips draws once.
        if (!pending.exchange(true)) {
            SDL_Event e{};
            e.type = redraw;
            SDL_PushEvent(&e);
        }
    });
    std::atomic<int> status{0};
    std::thread server([&] {
        status = board.Run(argv);
        SDL_Event e{};
        e.type = ended;
        SDL_PushEvent(&e);
    });
    Screen screen(window.get(), renderer.get());
    screen.Draw(board);
    SDL_StartTextInput();
    for (SDL_Event e; SDL_WaitEvent(&e) && e.type != ended;) {
        if (e.type == redraw) {
            pending = false;
            screen.Draw(board);
        } else {
            HandleEvent(board, screen, e);
        }
    }
    server.join();
    board.SetOnChange(nullptr);
    board.SetAudible(false);
    return status;
}

}  // namespace board
