#pragma once

#include <cstdint>
#include <utility>

#include "params/MediaParam.h"
#include "params/ParamTypes.h"

namespace gd {

// A parameter holding one value of type T.
template <class T>
class MediaParamTB : public MediaParam {
 public:
  MediaParamTB() = default;
  explicit MediaParamTB(T value) : value_(std::move(value)) {}
  // Copies the value only; the copy has its own, empty control list.
  MediaParamTB(const MediaParamTB& other) : MediaParam(), value_(other.value_) {}
  MediaParamTB& operator=(const MediaParamTB&) = delete;

  const T& Value() const { return value_; }

  // Changes the value and tells every control; an equal value tells nobody.
  void Set(const T& value) {
    if (value_ == value) return;
    value_ = value;
    Notify(nullptr);
  }

  // Overwrites the value without telling anyone. Derived state stays stale
  // until the next change or until the owner copies the parameter.
  void Store(const T& value) { value_ = value; }

 private:
  T value_{};
};

template <class T>
class MediaParamT;

// Base of the undo recorders that follow a parameter's value.
class UndoCtrl : public MediaControl {};

// Keeps a snapshot of the last value its parameter reported. Interactive undo
// history is not kept: the player only ever needs the snapshot.
template <class T>
class UndoCtrlT : public UndoCtrl {
 public:
  explicit UndoCtrlT(MediaParamT<T>* parameter) : parameter_(parameter) {}
  UndoCtrlT(const UndoCtrlT&) = delete;
  UndoCtrlT& operator=(const UndoCtrlT&) = delete;

  void OnParamGone() override { parameter_ = nullptr; }
  void OnChanged(MediaControl*) override {
    if (parameter_ != nullptr) snapshot_ = parameter_->Value();
  }

  const T& Snapshot() const { return snapshot_; }

 private:
  T snapshot_{};
  MediaParamT<T>* parameter_;
};

// A parameter with an embedded undo recorder, always its first control.
template <class T>
class MediaParamT : public MediaParamTB<T> {
 public:
  MediaParamT() : MediaParamT(T{}) {}
  explicit MediaParamT(T value) : MediaParamTB<T>(std::move(value)) { RegisterRecorder(); }
  // Copies the value; the copy gets a fresh recorder of its own.
  MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other) { RegisterRecorder(); }
  MediaParamT& operator=(const MediaParamT&) = delete;

  // The recorder is a member and dies before the MediaParam base tells its
  // controls the parameter is gone, so it must leave the list first.
  ~MediaParamT() override { this->RemoveControl(&recorder_); }

  const UndoCtrlT<T>& Recorder() const { return recorder_; }

 private:
  void RegisterRecorder() {
    this->AddControl(&recorder_);
    recorder_.OnChanged(nullptr);
  }

  UndoCtrlT<T> recorder_{this};
};

// A colour in 0x00BBGGRR order. Channels are read as byte 0, 1 and 2.
class MediaColor : public MediaParamT<uint32_t> {
 public:
  MediaColor() = default;
  explicit MediaColor(COLORREF colour) : MediaParamT<uint32_t>(colour) {}

  float Red() const { return Channel(0); }
  float Green() const { return Channel(8); }
  float Blue() const { return Channel(16); }

 private:
  float Channel(int shift) const { return static_cast<float>((Value() >> shift) & 0xFFu) / 255.0f; }
};

}  // namespace gd
