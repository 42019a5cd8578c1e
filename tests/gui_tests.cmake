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
talumo_add_ui_test(tst_display_scales)
if(NOT WIN32)
    talumo_add_ui_test(tst_startup)
endif()
list(JOIN TALUMO_DISPLAY_SCALES "," scales)
target_compile_definitions(tst_display_scales PRIVATE TALUMO_DISPLAY_SCALES=${scales})

# The look at every display scale from 125 % to 300 % (100 % is tst_look itself), and at 150 %
# reached by the font resolution, as a laptop sets it: lines and bevels must be whole at each.
# The offscreen screen is large enough for the maximized windows at 300 %.
set(large_screen ${CMAKE_CURRENT_BINARY_DIR}/large_screen.json)
file(WRITE ${large_screen}
    "{\"screens\":[{\"name\":\"large\",\"x\":0,\"y\":0,\"width\":4096,\"height\":3072}]}\n")
foreach(scale 125 150 175 200 225 250 275 300)
    math(EXPR whole "${scale} / 100")
    math(EXPR part "${scale} % 100")
    add_test(NAME tst_look_scale_${scale} COMMAND tst_look)
    set_tests_properties(tst_look_scale_${scale} PROPERTIES LABELS ui)
    talumo_test_environment(tst_look_scale_${scale}
        QT_QPA_PLATFORM=offscreen:configfile=${large_screen} LC_ALL=C.UTF-8
        QT_SCALE_FACTOR=${whole}.${part} QT_ASSUME_STDERR_HAS_CONSOLE=1)
endforeach()
add_test(NAME tst_look_font_dpi_144 COMMAND tst_look)
set_tests_properties(tst_look_font_dpi_144 PROPERTIES LABELS ui)
talumo_test_environment(tst_look_font_dpi_144
    QT_QPA_PLATFORM=offscreen:configfile=${large_screen} LC_ALL=C.UTF-8 QT_FONT_DPI=144
    QT_ASSUME_STDERR_HAS_CONSOLE=1)

# The results under Brazilian regional settings: decimal commas.
add_test(NAME tst_frm_resultados_pt_BR COMMAND tst_frm_resultados)
set_tests_properties(tst_frm_resultados_pt_BR PROPERTIES LABELS ui)
talumo_test_environment(tst_frm_resultados_pt_BR QT_QPA_PLATFORM=offscreen LC_ALL=pt_BR.UTF-8
                        LANG=pt_BR.UTF-8 QT_ASSUME_STDERR_HAS_CONSOLE=1)
if(WIN32)
    # Under wine the Windows programs that run at the same time share one user locale, that of
    # the first: the one with Brazilian settings runs alone.
    set_tests_properties(tst_frm_resultados_pt_BR PROPERTIES RUN_SERIAL ON)
    # The rest need the SVG renderer, which the Windows build has not (tst_figures compares the
    # stored drawings, the same on both, with the SVG drawn afresh; tst_faces draws the figures
    # from the SVG), or an X server of their own.
    return()
endif()
talumo_add_ui_test(tst_figures)
talumo_add_ui_test(tst_faces)

# Under an X server with no window manager, typing through XTEST.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb xcb-xtest)
talumo_add_test(tst_no_window_manager SOURCES tst_no_window_manager.cpp
    LIBS talumo_app PkgConfig::XCB_XTEST LABELS ui xserver
    RUNNER ${CMAKE_CURRENT_SOURCE_DIR}/run_bare_x)
target_include_directories(tst_no_window_manager PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
