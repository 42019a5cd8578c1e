# Window tests: real widgets on the offscreen platform, driven as a user would.
function(talumo_add_ui_test name)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
        return() # a test still being written in a shared tree
    endif()
    talumo_add_test(${name} SOURCES ${name}.cpp LIBS talumo_gui LABELS ui)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

talumo_add_ui_test(tst_frm_talumo)
talumo_add_ui_test(tst_frm_resultados)
talumo_add_ui_test(tst_frm_entrada)
talumo_add_ui_test(tst_shell)
