#include "velto/VeltoSVCAppAPM.h"

VeltoSVCAppAPM::VeltoSVCAppAPM(VeltoSVC* supervisor, const std::string& name, const std::string& commandLine)
    : VeltoSVCAppBase(supervisor, name), m_commandLine(commandLine) {}

VeltoSVCAppAPM::~VeltoSVCAppAPM() {
    StopTimer();
    SaveCommand(m_commandLine);
}
