// The requests of the board's socket, from the processes on the board and from the verbs.
#include <directfb.h>

#include <cerrno>
#include <cstring>

#include "Board.h"

namespace board {

Reply Board::Handle(int fd, const Request& request) {
    Reply reply{};
    const int32_t* a = request.a;
    switch (request.op) {
        case Op::Hello:
            break;
        case Op::Allocate:
            if (auto offset = m_allocator.Allocate(uint64_t(uint32_t(a[0])), fd)) {
                reply.v[0] = int64_t(*offset);
            } else {
                reply.status = -ENOMEM;
            }
            break;
        case Op::Release:
            reply.status = m_allocator.Release(uint64_t(uint32_t(a[0])), fd) ? 0 : -EINVAL;
            break;
        case Op::ShowLayer: {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_layer = {true,           uint64_t(uint32_t(a[0])), uint32_t(a[1]), uint32_t(a[2]),
                       uint32_t(a[3]), uint32_t(a[4]),           a[5] != 0};
            m_layerOwner = fd;
            if (a[6] != 0) {
                shared().counters[size_t(Counter::Flips)].fetch_add(1);
            }
            break;
        }
        case Op::HideLayer: {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_layerOwner == fd) {
                m_layer = LayerView{};
                m_layerOwner = -1;
            }
            break;
        }
        case Op::Subscribe: {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_clients[fd].subscriber = true;
            break;
        }
        case Op::Key:
            reply.status = SendInputs({{InputKind::KeyDown, a[0], 0, 0}, {InputKind::KeyUp, a[0], 0, 0}});
            break;
        case Op::Move:
            reply.status = SendInput({InputKind::Motion, 0, a[0], a[1]});
            break;
        case Op::Click:
            reply.status = SendInputs({{InputKind::Motion, 0, a[0], a[1]},
                                       {InputKind::ButtonDown, DIBI_LEFT, a[0], a[1]},
                                       {InputKind::ButtonUp, DIBI_LEFT, a[0], a[1]}});
            break;
        case Op::Home: {
            char url[sizeof(request.text) + 1] = {};
            memcpy(url, request.text, sizeof(request.text));
            reply.status = SendHome(url);
            break;
        }
        case Op::QueryLayer: {
            const LayerView layer = Layer();
            reply.flag = layer.shown;
            reply.v[0] = int64_t(layer.offset);
            reply.v[1] = layer.width;
            reply.v[2] = layer.height;
            reply.v[3] = layer.pitch;
            reply.v[4] = layer.format;
            reply.v[5] = layer.premultiplied;
            break;
        }
        case Op::SoundStart:
            if (m_soundOwner >= 0 && m_soundOwner != fd) {
                reply.status = -EBUSY;
            } else if (m_sound.Start(uint32_t(a[0]), uint32_t(a[1]))) {
                m_soundOwner = fd;
            } else {
                m_soundOwner = -1;
                reply.status = -EINVAL;
            }
            break;
        case Op::SoundStop:
            if (m_soundOwner == fd) {
                m_sound.Stop();
                m_soundOwner = -1;
            } else {
                reply.status = -EPERM;
            }
            break;
        default:
            reply.status = -EINVAL;
    }
    const bool visible = request.op == Op::ShowLayer || request.op == Op::HideLayer;
    if (visible && m_onChange) {
        m_onChange();
    }
    return reply;
}

}  // namespace board
