// DirectFB's input driver for velto-board: the remote's keys and the pointer, as the board sends them.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>

#include <cstring>
#include <memory>
#include <thread>

#include "DirectFB.h"
#include "mi/BoardLink.h"

namespace board {
namespace {

/// One device: its link to the board and the thread that dispatches what arrives on it.
struct Device {
    Device(CoreInputDevice* dev, int link) : device(dev), fd(link) {}
    ~Device() {
        if (thread.joinable()) {
            const char byte = 0;
            (void)!write(stop[1], &byte, 1);
            thread.join();
        }
        for (int f : {fd, stop[0], stop[1]}) {
            if (f >= 0) {
                close(f);
            }
        }
    }

    CoreInputDevice* device;
    int fd;
    int stop[2] = {-1, -1};  // a pipe: writing to it ends the thread
    std::thread thread;
};

void Dispatch(CoreInputDevice* device, const InputEvent& in) {
    DFBInputEvent out{};
    switch (in.kind) {
        case InputKind::KeyDown:
        case InputKind::KeyUp:
            out.type = in.kind == InputKind::KeyDown ? DIET_KEYPRESS : DIET_KEYRELEASE;
            out.flags = DIEF_KEYSYMBOL;
            out.key_symbol = DFBInputDeviceKeySymbol(in.key);
            dfb_input_dispatch(device, &out);
            return;
        case InputKind::ButtonDown:
        case InputKind::ButtonUp:
            out.type = in.kind == InputKind::ButtonDown ? DIET_BUTTONPRESS : DIET_BUTTONRELEASE;
            out.button = DFBInputDeviceButtonIdentifier(in.key);
            dfb_input_dispatch(device, &out);
            return;
        case InputKind::Motion:
            out.type = DIET_AXISMOTION;
            out.flags = DFBInputEventFlags(DIEF_AXISABS | DIEF_FOLLOW);
            out.axis = DIAI_X;
            out.axisabs = in.x;
            dfb_input_dispatch(device, &out);
            out.flags = DIEF_AXISABS;
            out.axis = DIAI_Y;
            out.axisabs = in.y;
            dfb_input_dispatch(device, &out);
            return;
        case InputKind::Wheel:
            out.type = DIET_AXISMOTION;
            out.flags = DIEF_AXISREL;
            out.axis = DIAI_Z;
            out.axisrel = in.key;
            dfb_input_dispatch(device, &out);
            return;
    }
}

void Run(Device* d) {
    pollfd fds[2] = {{d->fd, POLLIN, 0}, {d->stop[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        InputEvent event{};
        if (recv(d->fd, &event, sizeof(event), 0) != sizeof(event)) {
            return;  // the board has gone
        }
        Dispatch(d->device, event);
    }
}

int GetAvailable() {
    const int fd = BoardLink::ConnectRaw();
    if (fd < 0) {
        return 0;
    }
    close(fd);
    return 1;
}

void GetDriverInfo(InputDriverInfo* info) {
    info->version = {0, 1};
    snprintf(info->name, DFB_INPUT_DRIVER_INFO_NAME_LENGTH, "Velto board remote");
    snprintf(info->vendor, DFB_INPUT_DRIVER_INFO_VENDOR_LENGTH, "Velto");
}

DFBResult OpenDevice(CoreInputDevice* device, unsigned int, InputDeviceInfo* info, void** data) {
    const int fd = BoardLink::ConnectRaw();
    if (fd < 0) {
        return DFB_INIT;
    }
    Request request{};
    request.op = Op::Subscribe;
    Reply reply{};
    if (send(fd, &request, sizeof(request), MSG_NOSIGNAL) != sizeof(request) ||
        recv(fd, &reply, sizeof(reply), 0) != sizeof(reply)) {
        close(fd);
        return DFB_INIT;
    }
    snprintf(info->desc.name, DFB_INPUT_DEVICE_DESC_NAME_LENGTH, "Board remote");
    snprintf(info->desc.vendor, DFB_INPUT_DEVICE_DESC_VENDOR_LENGTH, "Velto");
    info->prefered_id = DIDID_KEYBOARD;
    info->desc.type = DFBInputDeviceTypeFlags(DIDTF_KEYBOARD | DIDTF_MOUSE | DIDTF_REMOTE);
    info->desc.caps = DFBInputDeviceCapabilities(DICAPS_KEYS | DICAPS_AXES | DICAPS_BUTTONS);
    info->desc.max_axis = DIAI_Z;
    info->desc.max_button = DIBI_MIDDLE;
    auto d = std::make_unique<Device>(device, fd);
    if (pipe2(d->stop, O_CLOEXEC) != 0) {
        return DFB_INIT;
    }
    d->thread = std::thread(Run, d.get());
    *data = d.release();  // DirectFB holds it until CloseDevice
    return DFB_OK;
}

DFBResult GetKeymapEntry(CoreInputDevice*, void*, DFBInputDeviceKeymapEntry*) {
    return DFB_UNSUPPORTED;
}

void CloseDevice(void* data) {
    std::unique_ptr<Device> owned(static_cast<Device*>(data));
}

DFBResult Unsupported() {
    return DFB_UNSUPPORTED;
}
DFBResult NotCreated(int, void*) {
    return DFB_UNSUPPORTED;
}
InputDriverCapability NoCapability() {
    return IDC_NONE;
}
DFBResult NoHotplug(CoreDFB*, void*) {
    return DFB_UNSUPPORTED;
}

InputDriverFuncs MakeFuncs() {
    InputDriverFuncs f{};
    f.GetAvailable = GetAvailable;
    f.GetDriverInfo = GetDriverInfo;
    f.OpenDevice = OpenDevice;
    f.GetKeymapEntry = GetKeymapEntry;
    f.CloseDevice = CloseDevice;
    f.Suspend = Unsupported;
    f.Resume = Unsupported;
    f.IsCreated = NotCreated;
    f.GetCapability = NoCapability;
    f.LaunchHotplug = NoHotplug;
    f.StopHotplug = Unsupported;
    return f;
}

}  // namespace
}  // namespace board

__attribute__((constructor)) static void RegisterBoardInput() {
    static InputDriverFuncs funcs = board::MakeFuncs();
    direct_modules_register(&dfb_input_modules, DFB_INPUT_DRIVER_ABI_VERSION, "veltoboard_input", &funcs);
}

__attribute__((destructor)) static void UnregisterBoardInput() {
    direct_modules_unregister(&dfb_input_modules, "veltoboard_input");
}
