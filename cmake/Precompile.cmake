# Precompiled headers. Most of this project's compile time is parsing the same
# Boost.Asio/Beast, Qt and GoogleTest headers in every file; a target that
# precompiles them parses them once.
#
#   kiv_precompile(<target>... HEADERS <set>...)
#
# The first target precompiles the named header sets; every further target
# reuses that one precompiled header instead of building its own, which is what
# makes it pay off for many small test executables. Targets that reuse one must
# be of the same kind (executables with executables, libraries with libraries:
# the compilers reject a header precompiled for -fPIC in a -fPIE build) and be
# compiled with the same flags and definitions, such as the tests of one folder.
#
# Sets: asio (Asio, Beast, JSON, fmt), gtest, json, qt_core, qt_network (for
# targets that link Qt Network), qt_widgets (qt_core and Qt Widgets), qt_test
# (qt_widgets, Qt Test, gtest). Each set also holds the common standard headers.
# Only headers of installed libraries belong here: a project header would make
# every file of the target rebuild when it changes.
#
# Set KIV_PRECOMPILE=OFF to build without them (to check that every file
# includes what it uses).

option(KIV_PRECOMPILE "Precompile the heavy library headers" ON)

set(_kiv_pch_std
  <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <string> <string_view> <thread> <utility> <vector>)
set(_kiv_pch_asio ${_kiv_pch_std}
  <boost/asio/as_tuple.hpp> <boost/asio/awaitable.hpp> <boost/asio/co_spawn.hpp>
  <boost/asio/detached.hpp> <boost/asio/experimental/awaitable_operators.hpp>
  <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp> <boost/asio/post.hpp> <boost/asio/read.hpp>
  <boost/asio/steady_timer.hpp> <boost/asio/this_coro.hpp> <boost/asio/use_awaitable.hpp>
  <boost/asio/write.hpp> <boost/beast/core.hpp> <boost/beast/http.hpp>
  <nlohmann/json.hpp> <fmt/format.h>)
set(_kiv_pch_gtest ${_kiv_pch_std} <gtest/gtest.h>)
set(_kiv_pch_json <nlohmann/json.hpp>)
set(_kiv_pch_qt_core ${_kiv_pch_std}
  <QByteArray> <QCoreApplication> <QDebug> <QList> <QObject> <QPointer> <QProperty> <QString>
  <QStringList> <QTimer> <QUrl> <QVariant>)
set(_kiv_pch_qt_network <QHostAddress> <QNetworkAccessManager> <QNetworkReply>)
set(_kiv_pch_qt_widgets ${_kiv_pch_qt_core}
  <QApplication> <QBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QWidget>)
set(_kiv_pch_qt_test ${_kiv_pch_qt_widgets}
  <QSignalSpy> <QTemporaryDir> <QTest> <gtest/gtest.h>)

function(kiv_precompile)
  cmake_parse_arguments(PARSE_ARGV 0 _pch "" "" "HEADERS")
  if(NOT KIV_PRECOMPILE OR NOT _pch_UNPARSED_ARGUMENTS)
    return()
  endif()
  set(_headers)
  foreach(_set IN LISTS _pch_HEADERS)
    if(NOT DEFINED _kiv_pch_${_set})
      message(FATAL_ERROR "kiv_precompile: no header set named ${_set}")
    endif()
    list(APPEND _headers ${_kiv_pch_${_set}})
  endforeach()
  list(REMOVE_DUPLICATES _headers)
  list(POP_FRONT _pch_UNPARSED_ARGUMENTS _first)
  target_precompile_headers(${_first} PRIVATE ${_headers})
  foreach(_target IN LISTS _pch_UNPARSED_ARGUMENTS)
    target_precompile_headers(${_target} REUSE_FROM ${_first})
  endforeach()
endfunction()
