#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "BoardProtocol.h"
#include "Compositor.h"
#include "Handles.h"
#include "SoundOutput.h"
#include "VideoAllocator.h"

namespace board {

/// The running board: its memory, its socket, the platform's pipe and the command it runs.
///
/// Run() serves the socket on the calling thread until the command ends. SendInput(), Layer() and
/// memory() may be called from another thread (the window's).
class Board {
public:
    /// Makes the memory, the socket and the platform's pipe; null with `error` set when another board
    /// runs or a part cannot be made.
    static std::unique_ptr<Board> Create(std::string* error);
    ~Board();

    /// Starts `argv` on the board and serves until it ends; answers its exit status.
    int Run(char* const* argv);

    /// Called after each change the viewer can see, on the serving thread.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    /// Set by the window around Run: the sound output then plays through the sound card.
    void SetAudible(bool audible) { m_sound.SetAudible(audible); }
    /// Sends SIGTERM to the command, as the window's close button does.
    void Terminate();

    /// Answers 0 when a process took the event, -ENOTCONN when no process takes input and -EAGAIN when
    /// those that do have more waiting than they can hold (the event is then lost).
    int SendInput(const InputEvent& event);
    LayerView Layer() const;
    const uint8_t* memory() const { return m_memory.get(); }

    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

private:
    struct Client {
        UniqueFd fd;
        pid_t pid = 0;
        bool subscriber = false;
    };

    Board(UniqueFd memfd, Mapping memory, UniqueFd listener, UniqueFd platformPipe);
    Shared& shared() const { return *reinterpret_cast<Shared*>(m_memory.get()); }
    pid_t Start(char* const* argv);
    void Accept();
    bool Serve(int fd);
    Reply Handle(int fd, const Request& request);
    /// Sends the events in turn, up to the first that no process took; answers as SendInput().
    int SendInputs(std::initializer_list<InputEvent> events);
    void Drop(int fd);
    void ReadPlatformPipe();
    int SendHome(const char* url);

    UniqueFd m_memfd;
    Mapping m_memory;
    UniqueFd m_listener;
    UniqueFd m_platformPipe;
    pid_t m_child = -1;
    std::function<void()> m_onChange;
    VideoAllocator m_allocator{kVideoMemorySize, kAllocationAlignment};
    SoundOutput m_sound;
    int m_soundOwner = -1;  // descriptor of the connection that opened the sound output

    mutable std::mutex m_mutex;       // guards the fields below
    std::map<int, Client> m_clients;  // by descriptor
    LayerView m_layer;
    int m_layerOwner = -1;  // descriptor of the connection that showed the layer
};

}  // namespace board
