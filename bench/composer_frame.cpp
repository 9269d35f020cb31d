// Speed of the send path's pure work, as ratios against a reference run in the same go:
// frame assembly and escape decoding against copying the same text, and the code page 1250
// encoding of the data field against Qt's Latin-1 conversion of the same text.
#include "common/QtText.h"
#include "protocol/Frame.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using protocol::DecodeEscapes;
using protocol::FrameFields;
using protocol::FrameText;

namespace {

volatile size_t sink;

// Best of several rounds, in nanoseconds per call.
template <class F>
double Time(F&& work, int calls) {
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) sink = sink + work();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / calls);
  }
  return best;
}

void Report(const char* what, double subject, double reference) {
  std::printf("%-44s %8.1f ns  reference %8.1f ns  ratio %.2f\n", what, subject, reference,
              subject / reference);
}

}  // namespace

int main() {
  std::string data;
  for (int i = 0; i < 250; ++i) data += "ab$0dxy$G";
  FrameFields fields;
  fields.data = data;
  const double frame = Time([&] { return DecodeEscapes(FrameText(fields)).size(); }, 20000);
  const double copy = Time([&] { return std::string(FrameText(fields)).size(); }, 20000);
  Report("frame text + DecodeEscapes (2.2 KB)", frame, copy);

  const FrameFields defaults;
  const double small = Time([&] { return DecodeEscapes(FrameText(defaults)).size(); }, 200000);
  const double smallCopy = Time([&] { return std::string(FrameText(defaults)).size(); }, 200000);
  Report("default frame + DecodeEscapes", small, smallCopy);

  const QString text = QString::fromUtf8("Zażółć gęślą jaźń 1234 ").repeated(40);
  const double cp1250 = Time([&] { return ToCp1250(text).size(); }, 20000);
  const double latin1 = Time([&] { return size_t(text.toLatin1().size()); }, 20000);
  Report("ToCp1250 of 920 characters", cp1250, latin1);
  return 0;
}
