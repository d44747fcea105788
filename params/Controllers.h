#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "params/MediaParam.h"
#include "params/MediaParamT.h"

namespace gd {

// Calls an owner's operation with the parameter's value on every change.
template <class T, class Owner>
class DS_FunLightCtrl : public MediaControlT<MediaParamTB<T>> {
 public:
  using Operation = void (Owner::*)(T);

  DS_FunLightCtrl(Operation operation, Owner* owner) : operation_(operation), owner_(owner) {}

  void OnChanged(MediaControl*) override {
    if (const MediaParamTB<T>* parameter = this->Parameter()) {
      (owner_->*operation_)(parameter->Value());
    }
  }

 private:
  Operation operation_;
  Owner* owner_;
};

// Calls an owner's operation, without arguments, on every change of a
// parameter of any kind.
template <class Owner>
class DS_FunLightCtrl2 : public MediaControl {
 public:
  using Operation = void (Owner::*)();

  DS_FunLightCtrl2(Operation operation, Owner* owner, MediaParam* parameter)
      : operation_(operation), owner_(owner), parameter_(parameter) {}
  DS_FunLightCtrl2(const DS_FunLightCtrl2&) = delete;
  DS_FunLightCtrl2& operator=(const DS_FunLightCtrl2&) = delete;
  ~DS_FunLightCtrl2() override {
    if (parameter_ != nullptr) parameter_->RemoveControl(this);
  }

  void OnParamGone() override { parameter_ = nullptr; }
  void OnChanged(MediaControl*) override {
    if (parameter_ != nullptr) (owner_->*operation_)();
  }

  MediaParam* Parameter() const { return parameter_; }

 private:
  Operation operation_;
  Owner* owner_;
  MediaParam* parameter_;
};

// The controllers one owner has bound, owned and deleted with the owner.
// An owner holds its set by value, declared after every parameter it binds,
// and binds fresh controllers in its copy constructor: controllers are never
// copied.
template <class Owner>
class ControlSet {
 public:
  explicit ControlSet(Owner* owner) : owner_(owner) {}
  ControlSet(const ControlSet&) = delete;
  ControlSet& operator=(const ControlSet&) = delete;

  // Deletes the controllers in binding order; each leaves its parameter if
  // that parameter still exists.
  ~ControlSet() {
    for (auto& controller : controllers_) controller.reset();
  }

  // Calls `operation` with the value now and on every later change.
  template <class T>
  void BindValue(MediaParamTB<T>& parameter, void (Owner::*operation)(std::type_identity_t<T>)) {
    auto controller = std::make_unique<DS_FunLightCtrl<T, Owner>>(operation, owner_);
    controller->Attach(&parameter);
    controllers_.push_back(std::move(controller));
  }

  // Calls `operation` on every later change, not now: the owner calls it
  // itself once it is fully built.
  void BindNotify(MediaParam& parameter, void (Owner::*operation)()) {
    auto controller = std::make_unique<DS_FunLightCtrl2<Owner>>(operation, owner_, &parameter);
    parameter.AddControl(controller.get());
    controllers_.push_back(std::move(controller));
  }

 private:
  Owner* owner_;
  std::vector<std::unique_ptr<MediaControl>> controllers_;
};

}  // namespace gd
