// veltoapp: the supervisor with -s, an application process without.
#include <glib.h>
#include <unistd.h>

#include "base/Log.h"
#include "base/MallocArenas.h"
#include "base/OptionMap.h"
#include "display/DFBContext.h"
#include "velto/VeltoEntry.h"

VELTO_LOG_MODULE("vltsvc");

int main(int argc, char** argv) {
    UseOneMallocArena();
    EndDirectFBWithProcess();
    OptionMap options;
    Parse(options, argc, argv);
    // A no-op in this GLib, whose threads need no set-up.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_thread_init(nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const bool supervisor = GetOption(options, "s");
    const char* product = supervisor ? "VeltoSVC" : "VeltoApp";
    PrintBanner(product);
    const int status = supervisor ? SupervisorMain(argc, argv) : ApplicationMain(argc, argv);
    VLOG_OUT("Exit %s[%d] with code:%d\n", product, getpid(), status);
    return status;
}
