#pragma once

#include <string_view>

// Where packet records go: header and dump lines are appended one at a time, in order.
class LineList {
 public:
  virtual ~LineList() = default;
  virtual void Add(std::string_view line) = 0;
};
