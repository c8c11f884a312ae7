#include "device/VideoPlaneMapper.h"

#include "base/Env.h"
#include "base/Log.h"
#include "device/APMAgent.h"

VELTO_LOG_MODULE("tvdev");

VideoPlaneMapper& VideoPlaneMapper::Instance() {
    static VideoPlaneMapper mapper;
    return mapper;
}

VideoPlaneMapper::VideoPlaneMapper() {
    int width = 0;
    int height = 0;
    if (get_size_from_env("VELTO_PAGE_SIZE", width, height)) {
        m_osdWidth = width;
        m_osdHeight = height;
    }
    if (get_size_from_env("VELTO_VIDEO_RES", width, height) ||
        APMAgent::Instance().GetPanelSize(width, height)) {
        m_videoWidth = width;
        m_videoHeight = height;
    }
    VLOG_OUT("osd w %d h %d \n", m_osdWidth, m_osdHeight);
    VLOG_OUT("vid w %d h %d \n", m_videoWidth, m_videoHeight);
    m_xRatio = static_cast<float>(m_videoWidth) / static_cast<float>(m_osdWidth);
    m_yRatio = static_cast<float>(m_videoHeight) / static_cast<float>(m_osdHeight);
}
