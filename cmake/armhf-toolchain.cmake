# Cross-builds for the TV's chip, a 32-bit ARM with hardware floating point, against Debian's multiarch
# armhf libraries. Programs built for the chip run on the build machine under user-mode emulation, which is
# how test discovery lists their cases.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/armhf-emulator)

# Libraries and packages come from the armhf side of the machine (the multiarch folders that the library
# architecture names, and the web engine's stand-in in the build folder); programs (ffmpeg, git) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the armhf folders, and before them the web engine's stand-in, whose development
# package can't be installed beside the host's: scripts/armhf-webkit makes it in the build folder, or where
# VELTO_ARMHF_WEBKIT says. The checks that CMake compiles read this file again with folders of their own as the
# build folder: the first reading decides.
if(NOT DEFINED ENV{VELTO_ARMHF_WEBKIT})
    set(ENV{VELTO_ARMHF_WEBKIT} "${CMAKE_BINARY_DIR}/webkit-standin")
endif()
set(ENV{PKG_CONFIG_LIBDIR}
    "$ENV{VELTO_ARMHF_WEBKIT}/pkgconfig:/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# GCC notes every function that passes a std:: iterator or pair, since its ARM calling convention changed in
# GCC 7.1; nothing here links code built before that.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
