#include "browser/ZPNPromptInfo.h"

namespace {

ZPNPromptInfo* g_receiver = nullptr;  // main loop thread only

}  // namespace

ZPNPromptInfo* ZPNPromptInfo::Receiver() {
    return g_receiver;
}

void ZPNPromptInfo::SetReceiver(ZPNPromptInfo* receiver) {
    g_receiver = receiver;
}
