// veltoapp: the supervisor with -s, an application process without.
#include <unistd.h>

#include "base/Log.h"
#include "base/OptionMap.h"
#include "display/DFBContext.h"
#include "velto/VeltoEntry.h"

VELTO_LOG_MODULE("vltsvc");

int main(int argc, char** argv) {
    EndDirectFBWithProcess();
    OptionMap options;
    Parse(options, argc, argv);
    const bool supervisor = GetOption(options, "s");
    const char* product = supervisor ? "VeltoSVC" : "VeltoApp";
    PrintBanner(product);
    const int status = supervisor ? SupervisorMain(argc, argv) : ApplicationMain(argc, argv);
    VLOG_OUT("Exit %s[%d] with code:%d\n", product, getpid(), status);
    return status;
}
