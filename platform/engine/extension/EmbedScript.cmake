# Turns a script file into a C++ header holding it as a string constant named NAME.
file(READ ${INPUT} script)
file(WRITE ${OUTPUT} "#pragma once\nstatic const char ${NAME}[] = R\"velto_script(${script})velto_script\";\n")
