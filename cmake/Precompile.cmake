# Precompiled headers. Most of this project's compile time is parsing the same
# Boost.Asio/Beast and Qt headers in every file; a target that
# precompiles them parses them once.
#
#   kiv_precompile(<target>... HEADERS <set>... [NAME <name>])
#   kiv_precompile(<target>... REUSE <name>)
#
# The first target precompiles the named header sets; every further target
# reuses that one precompiled header instead of building its own. NAME lets the
# targets of another folder reuse it too (REUSE). Targets that share one must
# be of the same kind (executables with executables, libraries with libraries:
# the compilers reject a header precompiled for -fPIC in a -fPIE build) and be
# compiled with the same flags and definitions, such as the engine and the
# stand-in library.
#
# Sets: asio (Asio, Beast, JSON, fmt), json, qt_core, qt_network (for targets
# that link Qt Network), qt_widgets (qt_core and Qt Widgets). Each set also
# holds the common standard headers.
# Only headers of installed libraries belong in the sets: a project header would
# make every file of the target rebuild when it changes.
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
set(_kiv_pch_json <nlohmann/json.hpp>)
set(_kiv_pch_qt_core ${_kiv_pch_std}
  <QByteArray> <QCoreApplication> <QDebug> <QList> <QObject> <QPointer> <QProperty> <QString>
  <QStringList> <QTimer> <QUrl> <QVariant>)
set(_kiv_pch_qt_network <QHostAddress> <QNetworkAccessManager> <QNetworkReply>)
set(_kiv_pch_qt_widgets ${_kiv_pch_qt_core}
  <QApplication> <QBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QWidget>)

function(kiv_precompile)
  cmake_parse_arguments(PARSE_ARGV 0 _pch "" "NAME;REUSE" "HEADERS")
  set(_targets ${_pch_UNPARSED_ARGUMENTS})
  if(NOT KIV_PRECOMPILE OR NOT _targets)
    return()
  endif()
  if(_pch_REUSE)
    get_property(_holder GLOBAL PROPERTY KIV_PCH_${_pch_REUSE})
    if(NOT _holder)
      message(FATAL_ERROR "kiv_precompile: no precompiled header named ${_pch_REUSE}")
    endif()
  else()
    set(_headers)
    foreach(_set IN LISTS _pch_HEADERS)
      if(NOT DEFINED _kiv_pch_${_set})
        message(FATAL_ERROR "kiv_precompile: no header set named ${_set}")
      endif()
      list(APPEND _headers ${_kiv_pch_${_set}})
    endforeach()
    list(REMOVE_DUPLICATES _headers)
    list(POP_FRONT _targets _holder)
    target_precompile_headers(${_holder} PRIVATE ${_headers})
    if(_pch_NAME)
      set_property(GLOBAL PROPERTY KIV_PCH_${_pch_NAME} ${_holder})
    endif()
  endif()
  foreach(_target IN LISTS _targets)
    target_precompile_headers(${_target} REUSE_FROM ${_holder})
  endforeach()
endfunction()
