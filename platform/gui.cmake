# The platform's window-side services: application title, error box, show command.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(quelt_platform_gui STATIC UApplication.cpp UShowCommand.cpp)
target_include_directories(quelt_platform_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quelt_platform_gui PUBLIC Qt6::Widgets quelt_platform_core)
set_target_properties(quelt_platform_gui PROPERTIES AUTOMOC ON)
