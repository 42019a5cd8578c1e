# Window tests: real widgets on the offscreen platform, driven as a user would.
function(talumo_add_ui_test name)
    talumo_add_test(${name} SOURCES ${name}.cpp LIBS talumo_app LABELS ui)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

talumo_add_ui_test(tst_layout)
talumo_add_ui_test(tst_frm_talumo)
talumo_add_ui_test(tst_frm_resultados)
talumo_add_ui_test(tst_frm_entrada)
talumo_add_ui_test(tst_frm_ajuda)
talumo_add_ui_test(tst_shell)
talumo_add_ui_test(tst_operations)
talumo_add_ui_test(tst_accessibility)
talumo_add_ui_test(tst_translations)
talumo_add_ui_test(tst_look)
talumo_add_ui_test(tst_typing)
talumo_add_ui_test(tst_figures)
talumo_add_ui_test(tst_faces)

# The results under Brazilian regional settings: decimal commas.
add_test(NAME tst_frm_resultados_pt_BR COMMAND tst_frm_resultados)
set_tests_properties(tst_frm_resultados_pt_BR PROPERTIES LABELS ui
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=pt_BR.UTF-8;LANG=pt_BR.UTF-8")

# Under an X server with no window manager, typing through XTEST.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb xcb-xtest)
talumo_add_test(tst_no_window_manager SOURCES tst_no_window_manager.cpp
    LIBS talumo_app PkgConfig::XCB_XTEST LABELS ui xserver
    RUNNER ${CMAKE_CURRENT_SOURCE_DIR}/run_bare_x)
target_include_directories(tst_no_window_manager PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
