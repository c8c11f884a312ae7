// VDEC and DIVP reach MI SYS from the moment this library is loaded until it is unloaded.
#include "MiVideo.h"
#include "MiSys.h"

namespace {

constexpr board::VideoModules kModules = {board::VdecTakePicture, board::VdecSetDepth,
                                          board::DivpAcceptsInput, board::DivpProcess};

struct Provider {
    Provider() { board::ProvideVideoModules(&kModules); }
    ~Provider() { board::ProvideVideoModules(nullptr); }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
} g_provider;

}  // namespace
