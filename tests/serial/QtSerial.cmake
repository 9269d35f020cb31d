# The serial component's Qt adapter: hand-off to the GUI thread and the QSettings store.
tovik_qt_test(tst_qtserial SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qtserial.cpp
              LIBS tovik_serial_qt tovik_test_support_qt)
