#include "device/LinkWatch.h"

#include <errno.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("netmon");

LinkWatch::LinkWatch() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!m_wake.IsValid()) {
        VLOG_ERR("No event counter for the link watch: %s\n", strerror(errno));
    }
    UniqueFd route(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (!route.IsValid()) {
        VLOG_WRN("No route socket, the links are looked at on every tick: %s\n", strerror(errno));
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(route.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        VLOG_WRN("No link announcements, the links are looked at on every tick: %s\n", strerror(errno));
        return;
    }
    m_route = std::move(route);
}

LinkWatch::Event LinkWatch::Wait(int milliseconds) {
    pollfd fds[2] = {{m_wake.Get(), POLLIN, 0}, {m_route.Get(), POLLIN, 0}};
    const nfds_t count = m_route.IsValid() ? 2 : 1;
    const int ready = poll(fds, count, milliseconds < 0 ? 0 : milliseconds);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        return Event::Woken;
    }
    if (!m_route.IsValid()) {
        return Event::Changed;
    }
    if (ready == 0) {
        return Event::TimedOut;
    }
    return Drain() ? Event::Changed : Event::TimedOut;
}

bool LinkWatch::Drain() {
    // What the messages say doesn't matter, only that the links or their addresses changed; an overrun
    // socket (ENOBUFS) lost some of them, which is a change too.
    char buffer[8192];
    bool changed = false;
    for (;;) {
        const ssize_t got = recv(m_route.Get(), buffer, sizeof(buffer), 0);
        if (got > 0 || (got < 0 && errno == ENOBUFS)) {
            changed = true;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return changed;
    }
}

void LinkWatch::Wake() {
    const uint64_t one = 1;
    if (write(m_wake.Get(), &one, sizeof(one)) < 0 && errno != EAGAIN) {
        VLOG_ERR("Can't wake the link watch: %s\n", strerror(errno));
    }
}
