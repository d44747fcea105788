#pragma once

#include <vector>

namespace gd {

// An observer of a parameter. A parameter tells each of its controls when its
// value changes; controls keep derived state (a snapshot, a converted value,
// an owner's cached vectors) in step with the value.
class MediaControl {
 public:
  virtual ~MediaControl() = default;

  // The watched parameter is being destroyed: forget it, do not touch it.
  virtual void OnParamGone() {}
  virtual bool Query() const { return false; }
  // The parameter's value changed. `source` is the control that caused the
  // change and is never told itself; null when nobody in particular did.
  virtual void OnChanged(MediaControl* source) = 0;
};

// A value with an ordered list of controls, not owned, in registration order.
// The same control may be registered more than once.
class MediaParam {
 public:
  MediaParam() = default;
  // Controls watch one particular parameter: a copy starts with an empty
  // list, and assignment keeps the target's own list.
  MediaParam(const MediaParam&) {}
  MediaParam& operator=(const MediaParam&) { return *this; }
  // Tells every control that the parameter is gone; never deletes one.
  virtual ~MediaParam();

  void AddControl(MediaControl* control);
  // Removes every occurrence of `control`; does nothing if it is absent.
  void RemoveControl(MediaControl* control);
  // Calls OnChanged(source) on every control except `source`, in order.
  void Notify(MediaControl* source);

  const std::vector<MediaControl*>& Controls() const { return controls_; }

 private:
  std::vector<MediaControl*> controls_;
};

// A control that watches one parameter of type P and stays registered with it
// while attached.
template <class P>
class MediaControlT : public MediaControl {
 public:
  MediaControlT() = default;
  MediaControlT(const MediaControlT&) = delete;
  MediaControlT& operator=(const MediaControlT&) = delete;
  ~MediaControlT() override { Detach(); }

  void OnParamGone() override { parameter_ = nullptr; }

  P* Parameter() const { return parameter_; }

  // Moves this control to `parameter` and acts on its current value at once.
  // Attaching to null only detaches.
  void Attach(P* parameter) {
    Detach();
    if (parameter == nullptr) return;
    parameter_ = parameter;
    parameter_->AddControl(this);
    OnChanged(nullptr);
  }

  void Detach() {
    if (parameter_ != nullptr) parameter_->RemoveControl(this);
    parameter_ = nullptr;
  }

 private:
  P* parameter_ = nullptr;
};

}  // namespace gd
