#include "display/DFBContext.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dfb");

DFBContext::DFBContext(int argc, char** argv) {
    int count = argc;
    char** args = argv;
    if (DirectFBInit(&count, &args) != DFB_OK) {
        VLOG_ERR("Failed to init DirectFB\n");
    }
    if (DirectFBCreate(m_dfb.Out()) != DFB_OK) {
        VLOG_ERR("Failed to create DFB instance\n");
        m_dfb.release();
    }
}

DFBContext::~DFBContext() {
    if (m_dfb) {
        VLOG_DBG("Destroy DFB instance: %p\n", static_cast<void*>(m_dfb.get()));
    }
}

std::unique_ptr<DFBContext> CreateDFBContext(int argc, char** argv) {
    auto context = std::make_unique<DFBContext>(argc, argv);
    return context->Get() != nullptr ? std::move(context) : nullptr;
}
