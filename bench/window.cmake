find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(quelt_pane_bench UPaneBench.cpp)
target_link_libraries(quelt_pane_bench PRIVATE quelt_bench_support quelt_window quelt_fixture)

add_executable(quelt_bare_window bare_window.cpp)
target_link_libraries(quelt_bare_window PRIVATE Qt6::Widgets)
