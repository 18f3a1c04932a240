# The Qt Test programs that need no Linux desktop component, built for Windows and run under Wine with the label
# "windows". They share one Wine prefix per test run (making one takes 12-25 s and 1.3 GB).
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
add_test(NAME wine_prefix_setup COMMAND ${TAPESTREL_ISOLATE} -- ${CMAKE_CURRENT_LIST_DIR}/../support/wine_prefix.sh setup ${wine_prefix})
add_test(NAME wine_prefix_cleanup COMMAND ${TAPESTREL_ISOLATE} -- ${CMAKE_CURRENT_LIST_DIR}/../support/wine_prefix.sh cleanup ${wine_prefix})
set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows TIMEOUT 180)
set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS windows TIMEOUT 60)

# The DLLs the programs load come from Qt's bin folder and the mingw runtime's folders.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_runtime ${libgcc} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll OUTPUT_VARIABLE winpthread
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(pthread_runtime ${winpthread} DIRECTORY)
set(TAPESTREL_WINE_DLL_PATH "$<TARGET_FILE_DIR:Qt6::Core>:${gcc_runtime}:${pthread_runtime}")

function(tapestrel_add_wine_test name)
    add_test(NAME ${name} COMMAND ${TAPESTREL_ISOLATE} -- ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../support/wine_qtest.sh
             $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "TAPESTREL_WINE_PREFIX=${wine_prefix};TAPESTREL_WINE_DLL_PATH=${TAPESTREL_WINE_DLL_PATH}"
        FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 300)
endfunction()

set(tests ${CMAKE_CURRENT_LIST_DIR}/..)
tapestrel_add_test(NAME tst_Scheduler SOURCES ${tests}/scheduler/tst_Scheduler.cpp)
tapestrel_add_test(NAME tst_LibraryNames SOURCES ${tests}/library/tst_LibraryNames.cpp)
# Not yet for Windows: tst_MainForm, tst_frmTimer and tst_About check that captions fit, which Qt's offscreen
# platform cannot tell on Windows (it has no fonts of its own there), and on Qt's Windows platform under Wine their
# windows do not always become active; tst_ListFile, tst_LibraryCopy and tst_SingleInstance use Linux mounts and
# sockets.
find_package(JPEG REQUIRED)
tapestrel_add_test(NAME tst_WallpaperBitmap SOURCES ${tests}/wallpaper/tst_WallpaperBitmap.cpp
                   ${tests}/wallpaper/BitmapReader.h LINK JPEG::JPEG)
