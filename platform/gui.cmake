# The platform's window-side services: application title, error box, show command.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_library(quelt_platform_gui STATIC UApplication.cpp UShowCommand.cpp UApplicationWindow.cpp
            UNotifyIcon.cpp UNotifyIconViews.cpp UX11.cpp UMemo.cpp UMemoLayout.cpp UMemoAccessible.cpp
            UAnnouncer.cpp)
target_include_directories(quelt_platform_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quelt_platform_gui PUBLIC Qt6::Widgets quelt_platform_core PRIVATE PkgConfig::XCB)
set_target_properties(quelt_platform_gui PROPERTIES AUTOMOC ON)
