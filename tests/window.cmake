find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(quelt_window_tests window/UMainTest.cpp window/UMainTrayTest.cpp
               window/UFramePlacementTest.cpp window/UCaretBlinkTest.cpp
               window/USecretEntryTest.cpp
               platform/UNotifyIconTest.cpp platform/UMemoTest.cpp)
target_link_libraries(quelt_window_tests PRIVATE quelt_window quelt_test_support quelt_fixture
                      Qt6::Test GTest::gtest)
gtest_discover_tests(quelt_window_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
