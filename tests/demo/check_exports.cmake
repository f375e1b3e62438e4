# Checks that the demonstration executable exports the four SDL-named
# functions in its dynamic symbol table.  -DNM=<nm> -DDEMO=<path>
execute_process(COMMAND "${NM}" -D --defined-only "${DEMO}"
    OUTPUT_VARIABLE symbols
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${DEMO}")
endif()
foreach(name SDL_CreateMutex SDL_DestroyMutex SDL_mutexP SDL_mutexV)
    if(NOT symbols MATCHES " T ${name}\n")
        message(FATAL_ERROR "${name} is not exported:\n${symbols}")
    endif()
endforeach()
