// One main for the Qt tests: the saved settings go to a scratch folder of the run's own, fixed
// before anything reads settings (QSettings fixes its folder at first use).
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace support::qt {

// Runs the test class Test; beforeTests runs once the application exists.
template <class Test>
int RunTests(int argc, char** argv, void (*beforeTests)() = nullptr) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication application(argc, argv);
  if (beforeTests) beforeTests();
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace support::qt

#define TOVIK_TEST_MAIN(Test)                       \
  int main(int argc, char** argv) {                 \
    return support::qt::RunTests<Test>(argc, argv); \
  }
