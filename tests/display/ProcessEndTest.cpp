#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "display/DFBContext.h"

namespace {

struct SaysGoodbye {
    ~SaysGoodbye() { fprintf(stderr, "destroyed at exit\n"); }
};

// The process keeps its exit status, still destroys at exit what it made after the call and writes out what
// its streams hold; only what follows (the libraries' own destructors) is cut off.
TEST(ProcessEndTest, KeepsTheExitStatusAndWhatIsDestroyedAtExit) {
    EXPECT_EXIT(
        {
            EndDirectFBWithProcess();
            static SaysGoodbye goodbye;
            static char held[256];
            setvbuf(stderr, held, _IOFBF, sizeof(held));
            exit(5);
        },
        testing::ExitedWithCode(5), "destroyed at exit");
}

}  // namespace
