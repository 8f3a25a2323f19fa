# Every dependency is a Debian package installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS url)
find_package(OpenSSL REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
if(KIV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KIV_BUILD_UI AND NOT KIV_ENGINE_ONLY_TESTS)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg Test LinguistTools)
  find_package(SQLite3 REQUIRED)
endif()

# Boost.Asio is used header-only with coroutines; keep its deprecated names out.
# Each loop thread keeps more freed coroutine frames and operations for reuse
# than Asio's default of two: a proxied connection nests about a dozen frames
# while it is made, and every one missing the cache costs a malloc and a free.
# (It changes a type's layout, so every user of Asio must see the same value:
# hence here, on the one target they all link.)
add_library(kiv_boost INTERFACE)
target_link_libraries(kiv_boost INTERFACE Boost::headers Boost::url Threads::Threads)
target_compile_definitions(kiv_boost INTERFACE
  BOOST_ASIO_NO_DEPRECATED
  BOOST_ASIO_DISABLE_BOOST_COROUTINE
  BOOST_ASIO_RECYCLING_ALLOCATOR_CACHE_SIZE=16)
