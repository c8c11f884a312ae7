#pragma once

// One message of the script bridge travels as one or more SOCK_SEQPACKET packets. The first byte of each
// packet says whether more of the message follows, so that a message needs no socket buffer of its size.
// Shared by the engine and its web extension.

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace bridge {

constexpr size_t kPacketPayload = 60 * 1024;
constexpr size_t kMaxMessage = 32 * 1024 * 1024;
constexpr uint8_t kLastPacket = 0;
constexpr uint8_t kMorePackets = 1;

/// Message kinds, the first byte of a message's text.
constexpr char kRequest = 'Q';  // waits for one reply
constexpr char kNotice = 'N';   // gets none

/// Waits until `fd` takes more, or `deadline` passed (false).
inline bool WaitWritable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd writable{fd, POLLOUT, 0};
        const int ready = poll(&writable, 1, static_cast<int>(left.count()));
        if (ready != 0 && !(ready < 0 && errno == EINTR)) {
            return ready > 0;
        }
    }
}

/// Sends all of `text`. With `waitMs` of 0 or more, a peer that makes no room for it within that many
/// milliseconds in all fails the send instead of holding the sender.
inline bool SendMessage(int fd, const std::string& text, int waitMs = -1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    const int flags = MSG_NOSIGNAL | (waitMs >= 0 ? MSG_DONTWAIT : 0);
    size_t offset = 0;
    do {
        size_t chunk = std::min(kPacketPayload, text.size() - offset);
        std::string packet;
        packet.reserve(chunk + 1);
        packet.push_back(static_cast<char>(offset + chunk < text.size() ? kMorePackets : kLastPacket));
        packet.append(text, offset, chunk);
        ssize_t sent;
        do {
            sent = send(fd, packet.data(), packet.size(), flags);
        } while (sent < 0 && (errno == EINTR || (waitMs >= 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                                                 WaitWritable(fd, deadline))));
        if (sent != static_cast<ssize_t>(packet.size())) {
            return false;
        }
        offset += chunk;
    } while (offset < text.size());
    return true;
}

enum class Received {
    Message,  // the packet ended a message
    More,     // more of its message is to come
    Nothing,  // no packet is there yet
    Failed,   // end of stream, an error, or a message grown too large
};

/// Adds to `text` the next packet: with `flags` MSG_DONTWAIT, only one that is there already.
inline Received ReceivePacket(int fd, std::string& text, int flags = MSG_DONTWAIT) {
    std::string packet(kPacketPayload + 1, '\0');
    ssize_t got;
    do {
        got = recv(fd, packet.data(), packet.size(), flags);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Received::Nothing;
    }
    if (got <= 0 || text.size() + static_cast<size_t>(got) > kMaxMessage) {
        return Received::Failed;
    }
    text.append(packet, 1, static_cast<size_t>(got) - 1);
    return static_cast<uint8_t>(packet[0]) == kLastPacket ? Received::Message : Received::More;
}

/// Blocks until a whole message arrived; false on end of stream, error or an oversized message.
inline bool ReceiveMessage(int fd, std::string& text) {
    text.clear();
    Received received;
    do {
        received = ReceivePacket(fd, text, 0);
    } while (received == Received::More);
    return received == Received::Message;
}

}  // namespace bridge
