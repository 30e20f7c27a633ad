// A flag of the editor's (255 up, 0 down) raised for the length of a scope,
// so that it is lowered again however the scope ends.
#pragma once

#include <cstdint>

namespace wex::timeline {

class RaisedFlag {
  public:
    explicit RaisedFlag(uint8_t& flag) : flag_(flag) { flag_ = 255; }
    ~RaisedFlag() { flag_ = 0; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

  private:
    uint8_t& flag_;
};

}  // namespace wex::timeline
