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

# wine_platform, when set to "windows" around a test's registration, runs it on Qt's Windows platform: real Wine
# windows in a Wine desktop on a private X server, measured with the fonts Wine gives Windows programs (Qt's
# offscreen platform has no fonts of its own on Windows).
# The tests take the prefix one at a time, each with a Wine server of its own: a server keeps the display (or the
# lack of one) of the program that started it, and a window test joining another test's server would draw nowhere.
function(tapestrel_add_wine_test name)
    set(isolate)
    set(platform offscreen)
    if(wine_platform STREQUAL "windows")
        set(isolate --x)
        set(platform windows)
    endif()
    add_test(NAME ${name} COMMAND ${TAPESTREL_ISOLATE} ${isolate} -- ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../support/wine_qtest.sh
             $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "TAPESTREL_WINE_PREFIX=${wine_prefix};TAPESTREL_WINE_DLL_PATH=${TAPESTREL_WINE_DLL_PATH};TAPESTREL_WINE_QPA=${platform}"
        FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 300 RESOURCE_LOCK wine_prefix)
endfunction()

set(tests ${CMAKE_CURRENT_LIST_DIR}/..)
tapestrel_add_test(NAME tst_Scheduler SOURCES ${tests}/scheduler/tst_Scheduler.cpp)
tapestrel_add_test(NAME tst_LibraryNames SOURCES ${tests}/library/tst_LibraryNames.cpp)
tapestrel_add_test(NAME tst_LibraryCopy SOURCES ${tests}/library/tst_LibraryCopy.cpp)
tapestrel_add_test(NAME tst_ListFile SOURCES ${tests}/main_window/tst_ListFile.cpp)
tapestrel_add_test(NAME tst_SingleInstance SOURCES ${tests}/tray/tst_SingleInstance.cpp LINK Qt6::Network)
tapestrel_add_test(NAME tst_AppCore SOURCES ${tests}/app/tst_AppCore.cpp)
tapestrel_add_test(NAME tst_Protocol SOURCES ${tests}/remote/tst_Protocol.cpp)
tapestrel_add_test(NAME tst_CommandLine SOURCES ${tests}/remote/tst_CommandLine.cpp)
find_package(JPEG REQUIRED)
tapestrel_add_test(NAME tst_WallpaperBitmap SOURCES ${tests}/wallpaper/tst_WallpaperBitmap.cpp
                   ${tests}/wallpaper/BitmapReader.h LINK JPEG::JPEG)
set(wine_platform windows)
tapestrel_add_test(NAME tst_MainForm SOURCES ${tests}/main_window/tst_MainForm.cpp)
tapestrel_add_test(NAME tst_frmTimer SOURCES ${tests}/scheduler/tst_frmTimer.cpp)
tapestrel_add_test(NAME tst_About SOURCES ${tests}/about/tst_About.cpp)
unset(wine_platform)
