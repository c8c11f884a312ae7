# Turns a script file into a C++ header holding it as a string constant.
file(READ ${INPUT} script)
file(WRITE ${OUTPUT} "#pragma once\nstatic const char kBridgeScript[] = R\"velto_script(${script})velto_script\";\n")
