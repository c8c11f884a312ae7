#include "display/DFBContext.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/Log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

VELTO_LOG_MODULE("dfb");

namespace {

bool g_coreEndsWithProcess = false;  // set before any context exists

// The last of the process's exit handlers that run: registered before anything that is destroyed at exit.
void EndProcess(int status, void*) {
    fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    _exit(status);
}

}  // namespace

DFBContext::DFBContext(int argc, char** argv) {
    int count = argc;
    char** args = argv;
    if (DirectFBInit(&count, &args) != DFB_OK) {
        VLOG_ERR("Failed to init DirectFB\n");
    }
    // Its check at exit would shut the core down after all.
    if (g_coreEndsWithProcess) {
        DirectFBSetOption("no-deinit-check", nullptr);
    }
    if (DirectFBCreate(m_dfb.Out()) != DFB_OK) {
        VLOG_ERR("Failed to create DFB instance\n");
        m_dfb.release();
    }
}

DFBContext::~DFBContext() {
    if (!m_dfb) {
        return;
    }
    VLOG_DBG("Destroy DFB instance: %p\n", static_cast<void*>(m_dfb.get()));
    if (g_coreEndsWithProcess) {
        (void)m_dfb.release();
    }
}

std::unique_ptr<DFBContext> CreateDFBContext(int argc, char** argv) {
    auto context = std::make_unique<DFBContext>(argc, argv);
    return context->Get() != nullptr ? std::move(context) : nullptr;
}

void EndDirectFBWithProcess() {
    if (!g_coreEndsWithProcess && on_exit(&EndProcess, nullptr) == 0) {
        g_coreEndsWithProcess = true;
    }
}
