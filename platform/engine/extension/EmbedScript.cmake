# Turns script files into a C++ header holding them, joined in order, as a string constant named NAME.
# INPUTS is the list of files, separated by "+".
string(REPLACE "+" ";" inputs "${INPUTS}")
set(script "")
foreach(input ${inputs})
    file(READ ${input} part)
    string(APPEND script "${part}\n")
endforeach()
file(WRITE ${OUTPUT} "#pragma once\nstatic const char ${NAME}[] = R\"velto_script(${script})velto_script\";\n")
