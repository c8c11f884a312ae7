#include "drm/DrmPlayReady.h"

#include <libxml/parser.h>
#include <strings.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "base/Log.h"

VELTO_LOG_MODULE("drmplrd");

namespace {

const std::string kName = "PlayReady2.5";
constexpr size_t kResponseSize = 1024;

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

bool NameIs(const xmlNode* node, const char* name) {
    return node->name != nullptr && strcasecmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string Response(int result) {
    char text[kResponseSize];
    snprintf(text, sizeof(text),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><PlayreadyResponse "
             "xmlns=\"http://schemas.velto.example/DRM/2007/03/protocols/\"><DRM_RESULT>%d</DRM_RESULT>"
             "</PlayreadyResponse>",
             result);
    return text;
}

}  // namespace

DrmPlayReady::DrmPlayReady() {
    VLOG_OUT("DrmPlayReady[%p]:%s\n", static_cast<void*>(this), "DrmPlayReady");
}

DrmPlayReady::~DrmPlayReady() {
    VLOG_OUT("DrmPlayReady[%p]:%s\n", static_cast<void*>(this), "~DrmPlayReady");
}

const std::string& DrmPlayReady::GetName() {
    return kName;
}

bool DrmPlayReady::OIPF_SendDRMMessage(const std::string& msgType, const std::string& msg,
                                       std::string& result) {
    VLOG_DBG("msgType: \"%s\" msg: \"%s\"\n", msgType.c_str(), msg.c_str());
    if (msgType != kInitiatorType || msg.size() > INT_MAX) {
        return false;
    }
    // The document comes from a page: no network access and no entity expansion.
    std::unique_ptr<xmlDoc, XmlDocDeleter> doc(
        xmlReadMemory(msg.data(), static_cast<int>(msg.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        VLOG_ERR("Failed to parse xml msg\n");
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !NameIs(root, "PlayReadyInitiator")) {
        return false;
    }
    const bool ok = ProcessNode("PlayReadyInitiator", root);
    result = Response(ok ? 0 : 1);
    return ok;
}

bool DrmPlayReady::ProcessNode(const std::string& name, xmlNode* node) {
    if (node == nullptr) {
        return true;
    }
    if (name == "PlayReadyInitiator") {
        return ProcessChild("LicenseServerUriOverride", node, true);
    }
    if (name == "LicenseServerUriOverride") {
        return ProcessChild("LA_URL", node, true);
    }
    if (name == "LA_URL") {
        std::unique_ptr<xmlChar, XmlCharDeleter> content(xmlNodeGetContent(node));
        m_laUrl = content ? reinterpret_cast<const char*>(content.get()) : "";
        VLOG_OUT("DrmPlayReady[%p]:LA_URL: %s\n", static_cast<void*>(this), m_laUrl.c_str());
    }
    return true;
}

bool DrmPlayReady::ProcessChild(const std::string& name, xmlNode* parent, bool missing) {
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && NameIs(child, name.c_str())) {
            return ProcessNode(name, child);
        }
    }
    printf("Failed to get child node %s.%s\n", reinterpret_cast<const char*>(parent->name), name.c_str());
    return missing;
}

std::string DrmPlayReady::GetProp(xmlNode* node, const char* name) {
    std::unique_ptr<xmlChar, XmlCharDeleter> value(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
    if (!value) {
        printf("Failed to get prop %s.%s\n", reinterpret_cast<const char*>(node->name), name);
        return std::string();
    }
    return reinterpret_cast<const char*>(value.get());
}

bool DrmPlayReady::GetSystemProperty(const std::string& key, std::string& out) {
    if (key != kUrlProperty || m_laUrl.empty()) {
        return false;
    }
    out = m_laUrl;
    return true;
}
