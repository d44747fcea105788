#pragma once

#include <string>
#include <utility>
#include <vector>

#include "params/MediaParam.h"

namespace gd::test {

// A control that writes its name to a shared log each time it is told of a
// change, and "<name> gone" when its parameter is destroyed. It does not
// leave its parameters by itself: declare it before them.
class ProbeControl : public MediaControl {
 public:
  ProbeControl(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}

  void OnChanged(MediaControl* source) override {
    log_->push_back(name_);
    sources.push_back(source);
  }
  void OnParamGone() override { log_->push_back(name_ + " gone"); }

  std::vector<MediaControl*> sources;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

}  // namespace gd::test
